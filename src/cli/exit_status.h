#pragma once
// What a script sees of a lomvara-cli run.

namespace lomvara::cli {

enum ExitStatus : int {
    kExitSuccess = 0,
    kExitDeviceFailure = 1,  // the printer did not answer, a port or the disk failed, or the
                             // output could not be written
    kExitBadInput = 2,       // a wrong call, a bad value or an unreadable input file
    // provision found printers, but some port failed: busy, unplugged, or a printer that did
    // not take its settings or did not answer at them.
    kExitSomePrintersFailed = 3,
    // Ctrl+C: 128 + SIGINT, as the shell reports a killed program. SIGTERM and SIGHUP end a
    // command in the same way, with 143 and 129.
    kExitInterrupted = 130,
};

}  // namespace lomvara::cli
