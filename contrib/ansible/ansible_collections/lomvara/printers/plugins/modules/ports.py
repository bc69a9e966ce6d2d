#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: The Lomvara developers
# MIT License (see LICENSE in Lomvara's source)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: ports
short_description: List a host's serial ports and whether each can be opened
version_added: "1.0.0"
description:
  - Runs C(lomvara-cli ports --check --json) on the managed host. The serial ports its system
    lists (or the ports given) are each opened once and closed at once; nothing is sent.
  - Tells a port that is free from one another program holds, one the user may not open (not in
    the group the device belongs to) and one that is gone, before a provision run.
author:
  - The Lomvara developers
extends_documentation_fragment:
  - ansible.builtin.action_common_attributes
  - lomvara.printers.cli
attributes:
  check_mode:
    support: full
    details: Nothing is sent to any port, so check mode runs the same.
options:
  ports:
    description:
      - The ports to check, for example C(/dev/ttyUSB0); without them, every port the system lists.
    type: list
    elements: str
seealso:
  - module: lomvara.printers.provision
"""

EXAMPLES = r"""
- name: The till's serial ports
  lomvara.printers.ports:
  register: till

- name: Stop where the printer's port is held by another program
  ansible.builtin.assert:
    that: till.ports | selectattr('state', 'equalto', 'busy') | list | length == 0
    fail_msg: "{{ till.ports | selectattr('state', 'equalto', 'busy') | map(attribute='path') | join(', ') }} busy"
"""

RETURN = r"""
ports:
  description: One object for each port.
  returned: always
  type: list
  elements: dict
  contains:
    path:
      description: The port's path.
      type: str
      sample: /dev/ttyUSB0
    description:
      description: The device's description where the system has one (the USB adapter's product and maker).
      type: str
      sample: FT232R USB UART (FTDI)
    state:
      description: C(free), C(busy), C(no_access), C(missing) or C(failed), as C(lomvara-cli ports --check --json) names them.
      type: str
      sample: free
    message:
      description: Why the port could not be opened, in Russian, as the CLI's JSON gives it.
      type: str
      returned: when the port could not be opened
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.lomvara.printers.plugins.module_utils.lomvara_cli import (
    CLI_ARGUMENT_SPEC,
    EXIT_SUCCESS,
    cli_failure,
    find_cli,
    json_lines,
    run_cli,
)


def run_module():
    module = AnsibleModule(
        argument_spec=dict(ports=dict(type="list", elements="str"), **CLI_ARGUMENT_SPEC),
        supports_check_mode=True,
    )
    cli = find_cli(module)
    arguments = ["ports", "--check", "--json", "--"] + list(module.params["ports"] or [])
    rc, stdout, stderr = run_cli(module, cli, arguments)
    if rc != EXIT_SUCCESS:
        cli_failure(module, [cli] + arguments, rc, stdout, stderr)
    documents = json_lines(module, [cli] + arguments, rc, stdout, stderr)
    if len(documents) != 1 or not isinstance(documents[0].get("ports"), list):
        module.fail_json(msg="lomvara-cli ports --check --json printed no list of ports", stdout=stdout)
    module.exit_json(changed=False, ports=documents[0]["ports"])


def main():
    run_module()


if __name__ == "__main__":
    main()
