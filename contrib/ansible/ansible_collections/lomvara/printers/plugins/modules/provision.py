#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: The Lomvara developers
# MIT License (see LICENSE in Lomvara's source)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: provision
short_description: Set up the receipt printers on a host's serial ports from one settings file
version_added: "1.0.0"
description:
  - Runs C(lomvara-cli provision --json) on the managed host. It looks for a printer on every
    serial port (or on the ports given), writes the settings file's keys into every printer found
    and checks that each printer answers at its new settings.
  - Returns one object for each port searched, as the CLI prints it.
  - Only the keys that have a value in the file are written; a file saved by
    C(lomvara-cli ini save) or by the window holds the twelve keys, the unnamed ones empty.
  - A printer cannot be read back, so without I(record) every run writes every printer found and
    reports C(changed). With I(record) the module keeps a record, on the host, of what it wrote
    to which printer, and skips a printer already written with the same settings.
author:
  - The Lomvara developers
extends_documentation_fragment:
  - ansible.builtin.action_common_attributes
  - lomvara.printers.cli
attributes:
  check_mode:
    support: full
    details:
      - Runs C(lomvara-cli provision --dry-run). The ports are searched, which sends the
        printer's status request (C(1B 76)) to each, and no setting is sent to any printer.
      - C(changed) then tells whether a run would write any printer.
options:
  file:
    description:
      - Path of a settings file on the managed host (an INI file with the section C([Lomvara]),
        in Windows-1251 or UTF-16 with a byte order mark, as the window saves it).
      - Exactly one of I(file) and I(content) is given.
    type: path
  content:
    description:
      - The text of a settings file, written to a temporary file on the host in Windows-1251.
      - Exactly one of I(file) and I(content) is given.
    type: str
  ports:
    description:
      - The ports to search, for example C(/dev/ttyUSB0). Without them, every serial port the
        host's system lists is searched.
    type: list
    elements: str
  record:
    description:
      - Path of a JSON file on the managed host in which the module records each printer it wrote,
        by the port's stable name (the adapter's C(/dev/serial/by-id) name where it has one),
        and the frames it sent.
      - A printer recorded with the same frames is not written again and is reported with
        the result C(unchanged); it is still searched for, so a printer that is gone is told.
      - This is a record of what this module wrote, not what the printer holds, which cannot be
        read back. A printer changed by hand or replaced on the same adapter is not noticed;
        delete its entry (or the file) to have it written again.
      - Created when missing; its folder must exist. Only printers written and answering at their
        new settings are recorded.
    type: path
notes:
  - The module fails when no printer was found on any port, or when any port failed (busy, no
    access, gone, the write or the check at the new settings failed); the per-port list is
    returned all the same.
  - Error texts inside the per-port objects come from lomvara-cli, in Russian, as its JSON
    always gives them; the I(kind) beside each is stable and meant for conditions.
seealso:
  - module: lomvara.printers.ports
"""

EXAMPLES = r"""
- name: Set up every till's printer from the shop's settings
  lomvara.printers.provision:
    content: |
      [Lomvara]
      WidthPaper=80
      TypePaper=4
    record: /var/lib/lomvara/provisioned.json

- name: Only the adapter on the first USB port, from a file already on the host
  lomvara.printers.provision:
    file: /etc/lomvara/kassa.ini
    ports:
      - /dev/ttyUSB0

- name: What would be written, with nothing sent but the search
  lomvara.printers.provision:
    file: /etc/lomvara/kassa.ini
  check_mode: true
  register: preview

- name: The CLI unpacked from the tarball on an older till
  lomvara.printers.provision:
    file: /etc/lomvara/kassa.ini
    executable: /opt/lomvara-cli-1.0.0-linux-x86_64/bin/lomvara-cli
"""

RETURN = r"""
ports:
  description:
    - One object for each port searched, in the order the ports finished.
  returned: always
  type: list
  elements: dict
  contains:
    port:
      description: The port's path.
      type: str
      sample: /dev/ttyUSB0
    stableName:
      description: The port's name that outlives a replug (its C(/dev/serial/by-id) link), or the path.
      type: str
      sample: /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0
    result:
      description:
        - C(written) (settings written), C(found) (check mode, would be written), C(unchanged)
          (recorded with the same settings, not written), C(not_found) (no printer answered),
          C(error) (see I(kind)), C(cancelled).
      type: str
      sample: written
    speed:
      description: The line speed the printer was found at.
      type: int
      returned: when a printer was found
      sample: 9600
    parity:
      description: The parity it was found at.
      type: str
      returned: when a printer was found
      sample: "No"
    bits:
      description: The data bits it was found at.
      type: int
      returned: when a printer was found
      sample: 8
    keys:
      description: The settings file's keys to be written, in the order they go on the line.
      type: list
      elements: str
      returned: when a printer was found
      sample: [WidthPaper, TypePaper]
    written:
      description: The keys the printer received.
      type: list
      elements: str
      returned: when a write was made
      sample: [WidthPaper, TypePaper]
    checked:
      description: Whether the printer answered at its new settings after the write.
      type: bool
      returned: when the write went through
    checkedAt:
      description:
        - The line settings it was checked at (C(speed), C(parity), C(bits)); where the printer
          answered, also its answer byte (C(answer), in hex) and what that says of the paper
          (C(paper)).
      type: dict
      returned: when the write went through
      sample: {speed: 9600, parity: "No", bits: 8, answer: "12", paper: ok}
    kind:
      description:
        - The stable kind of the port's error, such as C(busy), C(permission), C(not_found),
          C(vanished), C(timeout), C(no_answer), C(refused_settings).
      type: str
      returned: when the port failed
      sample: busy
    error:
      description: The error's text.
      type: str
      returned: when the port failed
summary:
  description: How many ports were searched, had a printer, were written, left unchanged and failed.
  returned: always
  type: dict
  sample: {ports: 2, found: 1, written: 1, unchanged: 0, failed: 0}
"""

import json
import os
import tempfile

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.lomvara.printers.plugins.module_utils.lomvara_cli import (
    CLI_ARGUMENT_SPEC,
    EXIT_BAD_INPUT,
    EXIT_DEVICE_FAILURE,
    EXIT_SOME_PRINTERS_FAILED,
    EXIT_SUCCESS,
    cli_failure,
    find_cli,
    json_lines,
    run_cli,
)

RECORD_FORMAT = 1


class Provisioning(object):
    """One run of the module: the CLI's runs and what they found, port by port."""

    def __init__(self, module, cli, settings_file):
        self.module = module
        self.cli = cli
        self.settings_file = settings_file

    def provision(self, ports, dry_run):
        """(exit status, the ports' objects) of one provision run; fails the module on bad input."""
        arguments = ["provision", "--json", "--file", self.settings_file]
        if dry_run:
            arguments.append("--dry-run")
        # "--" keeps a port named like an option a port.
        arguments += ["--"] + list(ports or [])
        rc, stdout, stderr = run_cli(self.module, self.cli, arguments)
        objects = json_lines(self.module, [self.cli] + arguments, rc, stdout, stderr)
        found_ports = [line for line in objects if "port" in line]
        if rc not in (EXIT_SUCCESS, EXIT_DEVICE_FAILURE, EXIT_SOME_PRINTERS_FAILED) or (
                rc == EXIT_DEVICE_FAILURE and not found_ports):
            # Bad usage or data, or no port to search at all: nothing per port to tell.
            cli_failure(self.module, [self.cli] + arguments, rc, stdout, stderr, ports=found_ports)
        return rc, found_ports

    def frames(self):
        """The frames the file makes, one a line with its key: what a printer is sent."""
        arguments = ["write", "--dry-run", "--file", self.settings_file]
        rc, stdout, stderr = run_cli(self.module, self.cli, arguments)
        if rc != EXIT_SUCCESS:
            cli_failure(self.module, [self.cli] + arguments, rc, stdout, stderr)
        return [line for line in stdout.splitlines() if line.strip()]


def port_failed(port):
    """As lomvara-cli counts a port failed: its search or write failed, or the check after the write."""
    return port["result"] == "error" or (port["result"] == "written" and not port.get("checked", False))


def load_record(module, path):
    if not os.path.exists(path):
        return {"format": RECORD_FORMAT, "printers": {}}
    try:
        with open(path) as stream:
            record = json.load(stream)
    except (IOError, OSError, ValueError) as error:
        module.fail_json(msg="The record %s cannot be read: %s. Move it away to start a new one." % (path, error))
    if not isinstance(record, dict) or not isinstance(record.get("printers"), dict):
        module.fail_json(msg="The record %s is not one this module wrote. Move it away to start a new one." % path)
    return record


def save_record(module, path, record):
    """Replaces the record whole, so a run cut short leaves the old one, never half of a new one."""
    folder = os.path.dirname(os.path.abspath(path))
    try:
        descriptor, temporary = tempfile.mkstemp(dir=folder, prefix=".lomvara-record-")
    except (IOError, OSError) as error:
        module.fail_json(msg="The record cannot be written in %s: %s" % (folder, error))
    with os.fdopen(descriptor, "w") as stream:
        json.dump(record, stream, indent=2, sort_keys=True)
        stream.write("\n")
    module.atomic_move(temporary, path)


def recorded_same(record, port, frames):
    entry = record["printers"].get(port.get("stableName") or port["port"])
    return isinstance(entry, dict) and entry.get("frames") == frames


def summary(ports):
    results = [port["result"] for port in ports]
    return {
        "ports": len(ports),
        # The CLI gives the settings a printer was found at, whatever came after.
        "found": sum("speed" in port for port in ports),
        "written": results.count("written"),
        "unchanged": results.count("unchanged"),
        "failed": sum(port_failed(port) for port in ports),
    }


def settings_file_from(module):
    if module.params["file"] is not None:
        return module.params["file"]
    try:
        text = module.params["content"].encode("cp1251")
    except UnicodeEncodeError as error:
        module.fail_json(msg="The settings hold a character Windows-1251 cannot hold: %s" % error)
    # The module's own temporary folder goes when the module ends.
    path = os.path.join(module.tmpdir, "settings.ini")
    with open(path, "wb") as stream:
        stream.write(text)
    return path


def provision_recorded(module, provisioning, ports, record_path):
    """(no printer found, the ports' objects): the search tells which printer is behind which
    port, and only the printers not recorded with these frames are written, then recorded."""
    record = load_record(module, record_path)
    frames = provisioning.frames()
    rc, searched = provisioning.provision(ports, dry_run=True)
    results, to_write = [], []
    for port in searched:
        if port["result"] == "found" and recorded_same(record, port, frames):
            port["result"] = "unchanged"
            results.append(port)
        elif port["result"] == "found" and not module.check_mode:
            to_write.append(port["port"])
        else:
            results.append(port)
    if to_write:
        _, written = provisioning.provision(to_write, dry_run=False)
        results += written
        for port in written:
            if port["result"] == "written" and port.get("checked"):
                record["printers"][port.get("stableName") or port["port"]] = {
                    "port": port["port"], "frames": frames, "written": port.get("written", []),
                    "checkedAt": port.get("checkedAt")}
        record["format"] = RECORD_FORMAT
        save_record(module, record_path, record)
    return rc == EXIT_DEVICE_FAILURE, results


def run_module():
    module = AnsibleModule(
        argument_spec=dict(
            file=dict(type="path"),
            content=dict(type="str"),
            ports=dict(type="list", elements="str"),
            record=dict(type="path"),
            **CLI_ARGUMENT_SPEC
        ),
        mutually_exclusive=[("file", "content")],
        required_one_of=[("file", "content")],
        supports_check_mode=True,
    )
    cli = find_cli(module)
    provisioning = Provisioning(module, cli, settings_file_from(module))
    record_path = module.params["record"]
    ports = module.params["ports"]

    if record_path is None:
        rc, results = provisioning.provision(ports, dry_run=module.check_mode)
        no_printer = rc == EXIT_DEVICE_FAILURE
    else:
        no_printer, results = provision_recorded(module, provisioning, ports, record_path)

    counts = summary(results)
    changed = counts["written"] > 0 or (module.check_mode and any(port["result"] == "found" for port in results))
    result = dict(changed=changed, ports=results, summary=counts)
    if no_printer:
        module.fail_json(msg="No printer was found on the ports searched.", **result)
    if counts["failed"]:
        failed = ", ".join("%s (%s)" % (port["port"], port.get("kind", "no_answer"))
                           for port in results if port_failed(port))
        module.fail_json(msg="Not every printer was set up: %s." % failed, **result)
    module.exit_json(**result)


def main():
    run_module()


if __name__ == "__main__":
    main()
