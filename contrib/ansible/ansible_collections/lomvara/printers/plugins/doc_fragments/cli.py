# -*- coding: utf-8 -*-
# Copyright: The Lomvara developers
# MIT License (see LICENSE in Lomvara's source)

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    # What every module that runs lomvara-cli on the managed host shares.
    DOCUMENTATION = r"""
requirements:
  - lomvara-cli on the managed host (the Debian package C(lomvara-cli), or the program from
    C(lomvara-cli-<version>-linux-<arch>.tar.gz))
attributes:
  diff_mode:
    support: none
  platform:
    platforms: posix
options:
  executable:
    description:
      - The lomvara-cli program, a name looked up on the host's PATH or a path.
    type: path
    default: lomvara-cli
"""
