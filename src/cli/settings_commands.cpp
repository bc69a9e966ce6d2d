// write, ini show and ini save: the twelve settings from files and Key=Value words.

#include <iostream>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "base/text.h"
#include "commands.h"
#include "connection.h"
#include "exit_status.h"
#include "interrupt.h"
#include "json.h"
#include "protocol/hex_command.h"
#include "session/printer_status.h"
#include "protocol/settings_write_plan.h"
#include "session/connection.h"
#include "settings_file/file_io.h"
#include "settings_file/settings_file.h"
#include "session/messages.h"
#include "terminal_text.h"

namespace lomvara::cli {

namespace {

std::string AllKeys() { return Join(AllPrinterSettings(), ", ", &PrinterSettingInfo::key); }

// Sets the text of the setting a Key=Value word names; a word that names none is refused.
Status Assign(SettingTexts& texts, const std::string& word) {
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos)
        return Error{ErrorKind::InvalidInput, {MessageId::CliNeedKeyValue, {{"word", word}}}};
    const std::string key = word.substr(0, equals);
    const auto setting = SettingByKey(key);
    if (!setting) return Error{ErrorKind::InvalidInput, {MessageId::CliNoSuchKey, {{"key", key}}}};
    texts[static_cast<std::size_t>(*setting)] = word.substr(equals + 1);
    return {};
}

// Sets the texts of the keys the file holds, and no other. The window fills its missing
// fields with defaults, where the user sees them before writing; here a default port setting
// the file never named (BaudRate 115200, ControlFlow Hardware) could leave the printer
// unreachable, and a file with none of the keys is the wrong file.
Status AssignFromFile(SettingTexts& texts, const std::string& path) {
    const auto content = ReadSettingsFileContent(path);
    if (!content.ok()) return content.error();
    bool anyKey = false;
    HeldSettingTexts held = FindSettingTexts(*content);
    for (std::size_t index = 0; index < held.size(); ++index) {
        if (!held[index]) continue;
        texts[index] = std::move(*held[index]);
        anyKey = true;
    }
    if (anyKey) return {};
    return Error{ErrorKind::InvalidInput,
                 {MessageId::CliFileHasNoSetting, {{"path", path}, {"section", kSettingsSection}, {"keys", AllKeys()}}}};
}

// The operands in command-line order, so a later value wins: a --file sets the texts of the
// keys it holds; a Key=Value word sets one. Every bad word is listed.
Result<SettingTexts> CollectSettingTexts(std::span<const Operand> operands, SettingTexts texts) {
    std::vector<Message> refusals;
    for (const Operand& operand : operands) {
        if (operand.kind == Operand::Kind::SettingsFile) {
            if (auto assigned = AssignFromFile(texts, operand.text); !assigned.ok()) return assigned.error();
        } else if (auto assigned = Assign(texts, operand.text); !assigned.ok()) {
            refusals.push_back(assigned.error().message);
        }
    }
    if (!refusals.empty()) {
        refusals.push_back({MessageId::CliKeys, {{"keys", AllKeys()}}});
        return Error{ErrorKind::InvalidInput, Lines(std::move(refusals))};
    }
    return texts;
}

// Port settings first, in the order they go out, then the batch: one frame a line.
void PrintPlan(const SettingsWritePlan& plan) {
    for (const PortSettingStep& step : plan.portSteps)
        std::cout << FormatHex(step.frame) << "  " << SettingInfo(step.setting).key << '\n';
    for (const BatchFrame& frame : plan.batch)
        std::cout << FormatHex(frame.frame) << "  " << SettingInfo(frame.setting).key << '\n';
}

// How the key in a file reads to whoever loads it: a value set, an empty field, or the
// window's default for a key the file does not hold.
enum class KeyState { Set, Empty, Default };

KeyState StateOf(const std::optional<std::string>& found) {
    if (!found) return KeyState::Default;
    return found->empty() ? KeyState::Empty : KeyState::Set;
}

std::string_view JsonState(KeyState state) {
    switch (state) {
    case KeyState::Set: return "set";
    case KeyState::Empty: return "empty";
    case KeyState::Default: return "default";
    }
    return "set";
}

std::string TextMark(KeyState state) {
    switch (state) {
    case KeyState::Set: return "";
    case KeyState::Empty: return Render(MessageId::CliEmptyValue);
    case KeyState::Default: return Render(MessageId::CliDefaultValue);
    }
    return "";
}

int SaveSettingsFile(const std::string& path, const std::string& content) {
    if (auto written = WriteFileAtomically(path, content); !written.ok())
        return Fail(kExitDeviceFailure, written.error().message);
    std::cout << ForTerminal(Render({MessageId::CliSettingsFileSaved, {{"path", path}}})) << '\n';
    return kExitSuccess;
}

}  // namespace

Result<SettingsWritePlan> PlanFromOperands(std::span<const Operand> operands) {
    // Nothing the user left out is written: only the texts a file or a word gives.
    const auto texts = CollectSettingTexts(operands, SettingTexts{});
    if (!texts.ok()) return texts.error();
    auto plan = PlanSettingsWrite(*texts);
    if (!plan.ok()) return Error{ErrorKind::InvalidInput, Lines({MessageId::WriteRefused, plan.error().message})};
    if (!plan->anySetting) return Error{ErrorKind::InvalidInput, {MessageId::NothingToWrite}};
    return plan;
}

int RunWrite(const Arguments& arguments, PortAccess& access) {
    const auto plan = PlanFromOperands(arguments.operands);
    if (!plan.ok()) return Fail(kExitBadInput, plan.error().message);

    if (arguments.dryRun) {
        if (auto checked = CheckGivenConnectionOptions(arguments); !checked.ok())
            return Fail(kExitBadInput, checked.error().message);
        PrintPlan(*plan);
        return kExitSuccess;
    }

    auto printer = ConnectPrinter(arguments, access);
    if (!printer.ok()) return Fail(StatusFor(printer.error()), printer.error().message);
    std::unique_ptr<Link>& link = printer->link;
    PrintProbeAnswer(printer->answer);
    const auto connection = link->lineSettings();
    const SettingsWriteOutcome outcome = ExecuteSettingsWrite(*link, access.clock(), *plan);
    if (!outcome.ok()) {
        std::cerr << ForTerminal(Render(InterruptedWriteReport(outcome))) << '\n';
        return kExitDeviceFailure;
    }
    std::cout << Render({MessageId::CliWritten, {{"keys", JoinSettingKeys(outcome.sent)}}}) << '\n';
    // As the window does: the port is closed, then tried once where the printer went. The
    // settings are written either way, so the answer is told but does not fail the command.
    if (plan->portSetting && connection.ok()) {
        link.reset();
        const LineSettings moved = SettingsAfterWrite(*connection, *plan);
        const auto heard = ListenForPrinterAt(access.opener(), access.clock(), *arguments.port, moved);
        const Result<ProbeAnswer> check = heard.ok() ? Result<ProbeAnswer>(heard->answer) : heard.error();
        std::cout << Render(PrinterCheckResult(moved, check)) << '\n';
        if (heard.ok() && heard->answerByte) PrintProbeAnswer(*heard->answerByte);
    }
    return kExitSuccess;
}

int RunIniShow(const Arguments& arguments) {
    const std::string path = arguments.words().front();
    const auto content = ReadSettingsFileContent(path);
    if (!content.ok()) return Fail(kExitBadInput, content.error(), arguments.json);

    Json document;
    document["file"] = path;
    document["settings"] = Json::array();
    const HeldSettingTexts held = FindSettingTexts(*content);
    for (const PrinterSettingInfo& info : AllPrinterSettings()) {
        const auto& found = held[static_cast<std::size_t>(info.setting)];
        const std::string value = found.value_or(std::string(info.defaultText));
        const KeyState state = StateOf(found);
        if (arguments.json) {
            document["settings"].push_back({{"key", info.key},
                                            // JSON reads the same from any locale.
                                            {"label", Render(info.label, Language::Russian)},
                                            {"value", value},
                                            {"state", JsonState(state)},
                                            {"default", state == KeyState::Default}});
        } else {
            std::cout << info.key << '=' << ForTerminal(value) << TextMark(state) << '\n';
        }
    }
    if (arguments.json)
        std::cout << JsonText(document) << '\n';
    return kExitSuccess;
}

int RunIniSave(const Arguments& arguments) {
    // The file name comes first; the Key=Value words follow it.
    const std::span<const Operand> operands = arguments.operands;
    const std::string& path = operands.front().text;
    // A key nobody named is saved empty, as the window saves an empty field: a file made for
    // one setting must not carry others (BaudRate 115200, ControlFlow Hardware) into printers.
    const auto texts =
        CollectSettingTexts(operands.subspan(1), arguments.defaults ? DefaultSettingTexts() : SettingTexts{});
    if (!texts.ok()) return Fail(kExitBadInput, texts.error().message);
    const auto content = ComposeSettingsFile(*texts);
    if (!content.ok()) return Fail(kExitBadInput, content.error().message);
    // An ending signal waits for the save, which then either stands or is gone with its
    // temporary file; the status tells the signal all the same.
    const InterruptWatcher interrupts{std::stop_source()};
    const int status = SaveSettingsFile(path, *content);
    return interrupts.exitStatus().value_or(status);
}

}  // namespace lomvara::cli
