#pragma once
// What a script sees of a lomvara-cli run.

namespace lomvara::cli {

enum ExitStatus : int {
    kExitSuccess = 0,
    kExitDeviceFailure = 1,  // the printer did not answer, a port or the disk failed, or the
                             // output could not be written
    kExitBadInput = 2,       // a wrong call, a bad value or an unreadable input file
    kExitInterrupted = 130,  // Ctrl+C: 128 + SIGINT, as the shell reports a killed program
};

}  // namespace lomvara::cli
