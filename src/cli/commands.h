#pragma once
// The commands of lomvara-cli. Each prints its result on standard output and its failures on
// standard error, and returns the exit status.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "arguments.h"
#include "connection.h"
#include "json.h"
#include "protocol/settings_write_plan.h"

namespace lomvara::cli {

int RunCommand(const Arguments& arguments);

// The plan of write and provision from their files and Key=Value words, in order; only the
// keys given. Every error is the caller's input's (exit status 2).
Result<SettingsWritePlan> PlanFromOperands(std::span<const Operand> operands);

// The ports named on the command line, else every port of the system, in its order.
Result<std::vector<std::string>> PortsToSearch(const Arguments& arguments);

// The commands that touch a port reach it through `access`, which traces it on request.
int RunPorts(const Arguments& arguments);
int RunPortsCheck(const Arguments& arguments, PortAccess& access);
int RunDetect(const Arguments& arguments, PortAccess& access);
int RunProbe(const Arguments& arguments, PortAccess& access);
int RunCut(const Arguments& arguments, PortAccess& access);
int RunSend(const Arguments& arguments, PortAccess& access);
int RunWrite(const Arguments& arguments, PortAccess& access);
int RunProvision(const Arguments& arguments, PortAccess& access);
int RunStatus(const Arguments& arguments, PortAccess& access);
int RunTestPrint(const Arguments& arguments, PortAccess& access);
int RunIniShow(const Arguments& arguments);

// {"port":…,"speed":…,"parity":…,"bits":…}: the connection the options gave, all four given.
Json ConnectionJson(const Arguments& arguments);
// "Ответ принтера: 0C — …" on standard output: every command tells the probe's answer once the
// printer gave it.
void PrintProbeAnswer(std::uint8_t answer);
// {"answer":"0C","paper":"out"}: the probe's answer, and what it says of the paper when it does.
Json ProbeAnswerJson(std::uint8_t answer);
int RunIniSave(const Arguments& arguments);

}  // namespace lomvara::cli
