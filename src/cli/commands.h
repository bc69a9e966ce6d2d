#pragma once
// The commands of lomvara-cli. Each prints its result on standard output and its failures on
// standard error, and returns the exit status.

#include "arguments.h"
#include "connection.h"

namespace lomvara::cli {

int RunCommand(const Arguments& arguments);

// The commands that touch a port reach it through `access`, which traces it on request.
int RunPorts(const Arguments& arguments);
int RunDetect(const Arguments& arguments, PortAccess& access);
int RunProbe(const Arguments& arguments, PortAccess& access);
int RunCut(const Arguments& arguments, PortAccess& access);
int RunSend(const Arguments& arguments, PortAccess& access);
int RunWrite(const Arguments& arguments, PortAccess& access);
int RunIniShow(const Arguments& arguments);
int RunIniSave(const Arguments& arguments);

}  // namespace lomvara::cli
