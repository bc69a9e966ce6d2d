#include "commands.h"

#include <iostream>
#include <string>
#include <vector>

#include "connection.h"
#include "exit_status.h"
#include "json.h"
#include "protocol/command_set.h"
#include "system_ports/system_ports.h"
#include "session/messages.h"
#include "terminal_text.h"

namespace lomvara::cli {

namespace {

// A command's words form one hex text, so `send 1B 69` and `send "1B 69"` send the same.
std::string JoinedWords(const Arguments& arguments) {
    std::string text;
    for (const std::string& word : arguments.words()) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

int SendToPrinter(const Arguments& arguments, const Bytes& bytes, const char* name) {
    auto link = ConnectPrinter(arguments);
    if (!link.ok()) return Fail(StatusFor(link.error()), link.error().message);
    if (auto written = (*link)->write(bytes); !written.ok())
        return Fail(kExitDeviceFailure, CommandNotSentMessage(name, written.error()));
    std::cout << name << " отправлена: " << FormatHex(bytes) << '\n';
    return kExitSuccess;
}

}  // namespace

int RunCommand(const Arguments& arguments) {
    switch (arguments.command) {
    case Command::Ports: return RunPorts(arguments);
    case Command::Detect: return RunDetect(arguments);
    case Command::Probe: return RunProbe(arguments);
    case Command::Write: return RunWrite(arguments);
    case Command::Cut: return RunCut(arguments);
    case Command::Send: return RunSend(arguments);
    case Command::IniShow: return RunIniShow(arguments);
    case Command::IniSave: return RunIniSave(arguments);
    case Command::None:
    case Command::Ini: break;
    }
    return kExitBadInput;
}

int RunPorts(const Arguments& arguments) {
    const auto ports = ListSystemPorts();
    if (!ports.ok()) return Fail(kExitDeviceFailure, ports.error().message);
    if (arguments.json) {
        Json document;
        document["ports"] = Json::array();
        for (const PortInfo& port : *ports)
            document["ports"].push_back({{"path", port.path}, {"description", port.description}});
        std::cout << JsonText(document) << '\n';
    } else {
        for (const PortInfo& port : *ports)
            std::cout << ForTerminal(port.path) << '\t' << ForTerminal(port.description) << '\n';
    }
    return kExitSuccess;
}

int RunProbe(const Arguments& arguments) {
    auto link = ConnectPrinter(arguments);
    if (!link.ok()) return Fail(StatusFor(link.error()), link.error().message);
    std::cout << "Принтер ответил.\n";
    return kExitSuccess;
}

int RunCut(const Arguments& arguments) { return SendToPrinter(arguments, FullCutFrame(), kCutCommandName); }

int RunSend(const Arguments& arguments) {
    const std::string text = JoinedWords(arguments);
    // The bytes are checked before the port is touched: a typo never reaches the printer.
    const auto bytes = ParseHexCommand(text);
    if (!bytes.ok()) return Fail(kExitBadInput, CommandRefusedMessage(text, bytes.error()));
    if (bytes->empty()) return Fail(kExitBadInput, kEmptyCommandMessage);
    if (arguments.dryRun) {
        if (auto checked = CheckGivenConnectionOptions(arguments); !checked.ok())
            return Fail(kExitBadInput, checked.error().message);
        std::cout << FormatHex(*bytes) << '\n';
        return kExitSuccess;
    }
    return SendToPrinter(arguments, *bytes, kRawCommandName);
}

}  // namespace lomvara::cli
