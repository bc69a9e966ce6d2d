#include "commands.h"

#include <iostream>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/text.h"
#include "connection.h"
#include "exit_status.h"
#include "interrupt.h"
#include "json.h"
#include "protocol/command_set.h"
#include "protocol/hex_command.h"
#include "system_ports/system_ports.h"
#include "trace/log_header.h"
#include "session/messages.h"
#include "terminal_text.h"
#include "trace.h"
#include "trace_file.h"

namespace lomvara::cli {

namespace {

// A command's words form one hex text, so `send 1B 69` and `send "1B 69"` send the same.
std::string JoinedWords(const Arguments& arguments) { return Join(arguments.words(), " "); }

// "Ответ: 12" or "Ответа нет": what came back within the answer window after the last byte left.
Message AnswerLine(const CommandAnswer& answer) {
    if (answer.bytes.empty()) return MessageId::CliNoAnswer;
    return {MessageId::CliAnswer, {{"answer", AnswerShown(answer)}}};
}

int SendToPrinter(const Arguments& arguments, PortAccess& access, const Bytes& bytes, SentCommand command) {
    auto printer = ConnectPrinter(arguments, access);
    if (!printer.ok()) return Fail(StatusFor(printer.error()), printer.error().message);
    const std::unique_ptr<Link>& link = printer->link;
    PrintProbeAnswer(printer->answer);
    // Whatever waits unread answered the probe or an earlier command, not this one.
    if (arguments.read) {
        if (auto discarded = link->discardInput(); !discarded.ok())
            return Fail(kExitDeviceFailure, discarded.error().message);
    }
    if (auto written = link->write(bytes); !written.ok())
        return Fail(kExitDeviceFailure, CommandNotSentMessage(command, written.error()));
    const MessageId sent = command == SentCommand::Cut ? MessageId::CliCutCommandSent : MessageId::CliCommandSent;
    std::cout << Render({sent, {{"bytes", FormatHex(bytes)}}}) << '\n';
    if (!arguments.read) return kExitSuccess;
    const auto answer = ReadAnswer(*link, access.clock());
    if (!answer.ok()) return Fail(kExitDeviceFailure, answer.error().message);
    std::cout << ForTerminal(Render(AnswerLine(*answer))) << '\n';
    return kExitSuccess;
}

// The command's own settings files and ports, which a trace must never overwrite.
std::vector<std::string> OwnFiles(const Arguments& arguments) {
    std::vector<std::string> files;
    for (const Operand& operand : arguments.operands)
        if (operand.kind == Operand::Kind::SettingsFile) files.push_back(operand.text);
    return files;
}

std::vector<std::string> OwnPorts(const Arguments& arguments) {
    std::vector<std::string> ports;
    if (arguments.port) ports.push_back(*arguments.port);
    if (arguments.command == Command::Detect || arguments.command == Command::Provision)
        for (const std::string& word : arguments.words()) ports.push_back(word);
    return ports;
}

// A trace file is read later, away from the run: it starts as a log saved from the window does,
// with the program, the hour, the system and the language it came from.
Result<std::unique_ptr<TraceFile>> CreateTraceFileWithHeader(const std::string& target) {
    auto file = CreateTraceFile(target);
    if (!file.ok()) return file;
    if (auto failed = (*file)->write(ExchangeLogHeader()))
        return Error{ErrorKind::Io, {MessageId::CliTraceIncomplete, {{"reason", *failed}}}};
    return file;
}

TraceWriter::Opener TraceOpener(const std::string& target) {
    if (target.empty()) return [] { return Result<std::unique_ptr<TraceFile>>(StandardErrorTrace()); };
    return [target] { return CreateTraceFileWithHeader(target); };
}

using PortCommand = int (*)(const Arguments&, PortAccess&);

// A command that talks to the printer runs under the watch of the signals that end a program:
// they stop the exchange, and the command returns as after a failure, its ports closed. The
// trace is ended within that watch too, so that a reader who never reads cannot keep the
// program from its end.
int RunOnPorts(const Arguments& arguments, PortCommand command) {
    std::stop_source stop;
    const InterruptWatcher interrupts(stop);
    std::optional<TraceWriter> trace;
    if (arguments.trace) trace.emplace(TraceOpener(*arguments.trace), stop.get_token());
    int status = kExitSuccess;
    {
        PortAccess access(trace ? &*trace : nullptr, arguments.trace && arguments.trace->empty(), stop.get_token());
        status = command(arguments, access);
    }
    // The trace's own trouble is told, but the status stays what the printer's work gave.
    if (trace)
        for (const Message& missing : trace->finish()) std::cerr << ForTerminal(Render(missing)) << '\n';
    return interrupts.exitStatus().value_or(status);
}

}  // namespace

int RunCommand(const Arguments& arguments) {
    if (arguments.trace && !arguments.trace->empty()) {
        if (auto refusal = TraceTargetRefusal(*arguments.trace, OwnFiles(arguments), OwnPorts(arguments)))
            return Fail(kExitBadInput, *refusal);
    }
    switch (arguments.command) {
    case Command::Ports: return arguments.check ? RunOnPorts(arguments, RunPortsCheck) : RunPorts(arguments);
    case Command::Detect: return RunOnPorts(arguments, RunDetect);
    case Command::Probe: return RunOnPorts(arguments, RunProbe);
    case Command::Write: return RunOnPorts(arguments, RunWrite);
    case Command::Cut: return RunOnPorts(arguments, RunCut);
    case Command::Send: return RunOnPorts(arguments, RunSend);
    case Command::Provision: return RunOnPorts(arguments, RunProvision);
    case Command::Status: return RunOnPorts(arguments, RunStatus);
    case Command::TestPrint: return RunOnPorts(arguments, RunTestPrint);
    case Command::IniShow: return RunIniShow(arguments);
    case Command::IniSave: return RunIniSave(arguments);
    case Command::None:
    case Command::Ini: break;
    }
    return kExitBadInput;
}

namespace {

// A port as a connect finds it, opened and closed at once without a probe.
struct PortCheck {
    std::string path;
    std::string description;
    std::optional<Error> error;  // none: free
};

std::string_view StateName(const PortCheck& check) {
    if (!check.error) return "free";
    switch (check.error->kind) {
    case ErrorKind::Busy: return "busy";
    case ErrorKind::Permission: return "no_access";
    case ErrorKind::NotFound: return "missing";
    default: return "failed";
    }
}

MessageId StateText(const PortCheck& check) {
    if (!check.error) return MessageId::PortStateFree;
    switch (check.error->kind) {
    case ErrorKind::Busy: return MessageId::PortStateBusy;
    case ErrorKind::Permission: return MessageId::PortStateNoAccess;
    case ErrorKind::NotFound: return MessageId::PortStateMissing;
    default: return MessageId::PortStateFailed;
    }
}

// The holders of the busy ones are named in one walk over the processes, once all are checked.
std::vector<PortCheck> CheckPorts(PortOpener& opener, std::vector<PortCheck> ports) {
    std::vector<FailedOpen> failures;
    for (PortCheck& port : ports) {
        auto opened = opener.openLink(port.path, {});
        if (!opened.ok()) port.error = opened.error();
    }
    for (PortCheck& port : ports)
        if (port.error) failures.push_back({port.path, &*port.error});
    opener.nameHolders(failures);
    return ports;
}

Result<std::vector<PortCheck>> PortsToCheck(const Arguments& arguments) {
    std::vector<PortCheck> checks;
    if (!arguments.words().empty()) {
        for (const std::string& word : arguments.words()) checks.push_back({word, {}, {}});
        return checks;
    }
    const auto ports = ListSystemPorts();
    if (!ports.ok()) return ports.error();
    for (const PortInfo& port : *ports) checks.push_back({port.path, port.description, {}});
    return checks;
}

}  // namespace

// The JSON reads the same in every language: causes in Russian, as detect's failed ports.
int RunPortsCheck(const Arguments& arguments, PortAccess& access) {
    auto ports = PortsToCheck(arguments);
    if (!ports.ok()) return Fail(kExitDeviceFailure, ports.error().message);
    const std::vector<PortCheck> checks = CheckPorts(access.opener(), std::move(*ports));
    if (arguments.json) {
        Json document;
        document["ports"] = Json::array();
        for (const PortCheck& check : checks) {
            Json port = {{"path", check.path}, {"description", check.description}, {"state", StateName(check)}};
            if (check.error) port["message"] = Render(check.error->message, Language::Russian);
            document["ports"].push_back(std::move(port));
        }
        std::cout << JsonText(document) << '\n';
        return kExitSuccess;
    }
    for (const PortCheck& check : checks) {
        std::cout << ForTerminal(check.path) << '\t' << Render(StateText(check));
        if (check.error) std::cout << '\t' << ForTerminal(Render(check.error->message));
        std::cout << '\n';
    }
    return kExitSuccess;
}

int RunPorts(const Arguments& arguments) {
    const auto ports = ListSystemPorts();
    if (!ports.ok()) return Fail(kExitDeviceFailure, ports.error(), arguments.json);
    if (arguments.json) {
        Json document;
        document["ports"] = Json::array();
        for (const PortInfo& port : *ports)
            document["ports"].push_back({{"path", port.path}, {"description", port.description}});
        std::cout << JsonText(document) << '\n';
    } else {
        for (const PortInfo& port : *ports) {
            std::cout << ForTerminal(port.path);
            if (!port.description.empty()) std::cout << '\t' << ForTerminal(port.description);
            std::cout << '\n';
        }
    }
    return kExitSuccess;
}

// With --lines, the lines are told before the probe, so they are there when the printer is silent.
int RunProbe(const Arguments& arguments, PortAccess& access) {
    auto opened = OpenConnection(arguments, access);
    if (!opened.ok()) return Fail(StatusFor(opened.error()), opened.error().message);
    if (arguments.lines)
        std::cout << ForTerminal(Render(HandshakeLinesMessage(*arguments.port, (*opened)->handshakeLines()))) << '\n'
                  << std::flush;
    auto printer = ProbeConnection(std::move(*opened));
    if (!printer.ok()) return Fail(StatusFor(printer.error()), printer.error(), arguments.json);
    if (arguments.json) {
        Json document = {{"result", "answered"}};
        document.update(ConnectionJson(arguments));
        document.update(ProbeAnswerJson(printer->answer));
        std::cout << JsonText(document) << '\n';
        return kExitSuccess;
    }
    std::cout << Render(MessageId::CliPrinterAnswered) << '\n';
    PrintProbeAnswer(printer->answer);
    return kExitSuccess;
}

int RunCut(const Arguments& arguments, PortAccess& access) {
    return SendToPrinter(arguments, access, FullCutFrame(), SentCommand::Cut);
}

int RunSend(const Arguments& arguments, PortAccess& access) {
    const std::string text = JoinedWords(arguments);
    // The bytes are checked before the port is touched: a typo never reaches the printer.
    const auto bytes = ParseHexCommand(text);
    if (!bytes.ok()) return Fail(kExitBadInput, CommandRefusedMessage(text, bytes.error()));
    if (bytes->empty()) return Fail(kExitBadInput, MessageId::EmptyCommand);
    if (arguments.dryRun) {
        if (auto checked = CheckGivenConnectionOptions(arguments); !checked.ok())
            return Fail(kExitBadInput, checked.error().message);
        std::cout << FormatHex(*bytes) << '\n';
        return kExitSuccess;
    }
    return SendToPrinter(arguments, access, *bytes, SentCommand::Raw);
}

}  // namespace lomvara::cli
