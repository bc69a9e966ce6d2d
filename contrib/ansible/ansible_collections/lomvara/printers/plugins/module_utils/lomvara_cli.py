# -*- coding: utf-8 -*-
# Copyright: The Lomvara developers
# MIT License (see LICENSE in Lomvara's source)
"""What the modules share: finding lomvara-cli on the managed host and reading its JSON."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

# The options every module takes, merged into its argument_spec.
CLI_ARGUMENT_SPEC = dict(
    executable=dict(type="path", default="lomvara-cli"),
)

# The CLI's exit statuses (lomvara-cli(1)).
EXIT_SUCCESS = 0
EXIT_DEVICE_FAILURE = 1
EXIT_BAD_INPUT = 2
EXIT_SOME_PRINTERS_FAILED = 3

MISSING_CLI = (
    "lomvara-cli was not found on this host ({where}). Install the Debian package "
    "lomvara-cli (apt-get install lomvara-cli), or, where no package fits, unpack "
    "lomvara-cli-<version>-linux-<arch>.tar.gz (made by scripts/cli-tarball in Lomvara's "
    "source) and give the program's path in the 'executable' option."
)


def find_cli(module):
    """The path of lomvara-cli on the host; fails the module, naming what to install, without it."""
    executable = module.params["executable"]
    if os.sep in executable:
        if os.path.isfile(executable) and os.access(executable, os.X_OK):
            return executable
        module.fail_json(msg=MISSING_CLI.format(where="no program at " + executable))
    found = module.get_bin_path(executable)
    if not found:
        module.fail_json(msg=MISSING_CLI.format(where="'%s' is not on the PATH" % executable))
    return found


def run_cli(module, cli, arguments):
    """(exit status, stdout, stderr) of one run of the CLI."""
    return module.run_command([cli] + arguments, check_rc=False)


def json_lines(module, command, rc, stdout, stderr):
    """The JSON objects the CLI printed, one a line; fails the module on a line that is not one."""
    objects = []
    for line in stdout.splitlines():
        if not line.strip():
            continue
        try:
            objects.append(json.loads(line))
        except ValueError:
            module.fail_json(msg="lomvara-cli printed a line that is not JSON: %s" % line,
                             cmd=command, rc=rc, stdout=stdout, stderr=stderr)
    return objects


def cli_failure(module, command, rc, stdout, stderr, **result):
    """Fails the module with the CLI's own message."""
    message = stderr.strip() or stdout.strip() or "lomvara-cli exited with status %d" % rc
    module.fail_json(msg=message, cmd=command, rc=rc, stdout=stdout, stderr=stderr, **result)
