#pragma once
// The commands of lomvara-cli. Each prints its result on standard output and its failures on
// standard error, and returns the exit status.

#include "arguments.h"

namespace lomvara::cli {

int RunCommand(const Arguments& arguments);

int RunPorts(const Arguments& arguments);
int RunDetect(const Arguments& arguments);
int RunProbe(const Arguments& arguments);
int RunCut(const Arguments& arguments);
int RunSend(const Arguments& arguments);
int RunWrite(const Arguments& arguments);
int RunIniShow(const Arguments& arguments);
int RunIniSave(const Arguments& arguments);

}  // namespace lomvara::cli
