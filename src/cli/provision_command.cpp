// provision: every printer on the ports set up from one file, the ports side by side. A
// service shop prepares a batch of printers at once; each port's result is printed the
// moment that port is done, so a script can follow a run that takes a while.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "connection.h"
#include "exit_status.h"
#include "base/visible_text.h"
#include "json.h"
#include "protocol/command_set.h"
#include "serial/serial_port.h"
#include "serial/stable_port_name.h"
#include "session/connection.h"
#include "serial/link.h"
#include "session/messages.h"
#include "session/search.h"
#include "session/settings_write.h"
#include "terminal_text.h"

namespace lomvara::cli {

namespace {

// What became of one port, from its search to the check at the printer's new settings.
struct PortWork {
    std::string port;
    std::string stableName;  // the adapter's name that outlives a replug, where it has one
    PortSearchEnd end;
    std::optional<SettingsWriteOutcome> write{};  // once the write ran
    LineSettings checkedAt{};
    std::optional<Result<ProbeAnswer>> check{};   // once the write went through
    std::optional<std::uint8_t> checkAnswer{};    // the byte that answered the check

    bool found() const { return end.kind == PortSearchEnd::Kind::Found; }
    bool interrupted() const {
        const auto cancelled = [](const std::optional<Error>& error) {
            return error && error->kind == ErrorKind::Cancelled;
        };
        return end.kind == PortSearchEnd::Kind::Cancelled || (write && cancelled(write->error)) ||
               (check && !check->ok() && check->error().kind == ErrorKind::Cancelled);
    }
    bool answeredAtNewSettings() const { return check && check->ok() && **check == ProbeAnswer::Answered; }
    // The error that ended this port's work, if one did.
    std::optional<Error> failure() const {
        if (end.kind == PortSearchEnd::Kind::Failed) return end.error;
        if (write && !write->ok()) return write->error;
        if (check && !check->ok()) return check->error();
        if (check && !answeredAtNewSettings()) return Error{ErrorKind::Timeout, PrinterCheckResult(checkedAt, *check)};
        return std::nullopt;
    }
    // Busy, unplugged, a write or a check that failed; an interruption is told by its own status.
    bool failed() const {
        if (interrupted()) return false;
        return end.kind == PortSearchEnd::Kind::Failed || (write && !answeredAtNewSettings());
    }
};

Json SettingsJson(const LineSettings& settings) {
    return {{"speed", settings.baudRate}, {"parity", ParityText(settings.parity)}, {"bits", settings.dataBits}};
}

std::string_view ResultWord(const PortWork& work, bool dryRun) {
    if (work.interrupted()) return "cancelled";
    switch (work.end.kind) {
    case PortSearchEnd::Kind::Silent: return "not_found";
    case PortSearchEnd::Kind::Failed: return "error";
    case PortSearchEnd::Kind::Cancelled: return "cancelled";
    case PortSearchEnd::Kind::Found: break;
    }
    if (dryRun) return "found";
    return work.write->ok() ? "written" : "error";
}

Json PortJson(const PortWork& work, const SettingsWritePlan& plan, bool dryRun) {
    Json object = {{"port", work.port}, {"stableName", work.stableName}, {"result", ResultWord(work, dryRun)}};
    if (work.found()) {
        object.update(SettingsJson(work.end.settings));
        object["keys"] = Json::array();
        for (const PrinterSetting setting : plan.order()) object["keys"].push_back(SettingInfo(setting).key);
    }
    if (work.write) {
        object["written"] = Json::array();
        for (const PrinterSetting setting : work.write->sent) object["written"].push_back(SettingInfo(setting).key);
    }
    if (work.check) {
        object["checked"] = work.answeredAtNewSettings();
        object["checkedAt"] = SettingsJson(work.checkedAt);
        if (work.checkAnswer) object["checkedAt"].update(ProbeAnswerJson(*work.checkAnswer));
    }
    if (const auto failure = work.failure()) object.update(ErrorJson(*failure));
    return object;
}

Message PortLine(const PortWork& work, const SettingsWritePlan& plan) {
    const Argument port = work.stableName == work.port
                              ? Argument{"port", work.port}
                              : Argument{"port", Message(MessageId::ProvisionPortWithName,
                                                         {{"port", work.port}, {"name", work.stableName}})};
    const Argument found{"found", LineSettingsText(work.end.settings)};
    switch (work.end.kind) {
    case PortSearchEnd::Kind::Silent: return {MessageId::ProvisionNoPrinter, {port}};
    case PortSearchEnd::Kind::Failed: return {MessageId::ProvisionPortFailed, {port, {"reason", work.end.error->message}}};
    case PortSearchEnd::Kind::Cancelled: return {MessageId::ProvisionPortInterrupted, {port}};
    case PortSearchEnd::Kind::Found: break;
    }
    if (!work.write) return {MessageId::ProvisionWouldWrite, {port, found, {"keys", JoinSettingKeys(plan.order())}}};
    if (!work.write->ok()) {
        const Message sent = work.write->sent.empty() ? Message(MessageId::ProvisionNothing)
                                                      : Verbatim(JoinSettingKeys(work.write->sent));
        return {MessageId::ProvisionWriteFailed, {port, found, {"reason", work.write->error->message}, {"sent", sent}}};
    }
    const Argument keys{"keys", JoinSettingKeys(work.write->sent)};
    const Argument at{"at", LineSettingsText(work.checkedAt)};
    if (!work.check->ok())
        return {MessageId::ProvisionWrittenNotChecked, {port, found, keys, {"reason", work.check->error().message}}};
    if (**work.check == ProbeAnswer::Answered) return {MessageId::ProvisionWrittenAnswers, {port, found, keys, at}};
    return {MessageId::ProvisionWrittenSilent, {port, found, keys, at}};
}

// The ports' results as they come, from the search's threads, one whole line at a time.
class Report {
public:
    Report(const SettingsWritePlan& plan, bool json, bool dryRun) : plan_(plan), json_(json), dryRun_(dryRun) {}

    void add(const PortWork& work) {
        // One line per port, whatever a port's name holds: a line break in it cannot forge another.
        const std::string line = json_ ? JsonText(PortJson(work, plan_, dryRun_))
                                       : EscapeControlCharacters(Render(PortLine(work, plan_)), LineBreaks::Escape);
        std::lock_guard lock(mutex_);
        // Flushed at once: the reader follows the run, and a run cut short keeps what was done.
        std::cout << line << std::endl;
        ++ports_;
        found_ += work.found();
        done_ += work.answeredAtNewSettings();
        failed_ += work.failed();
    }

    void summary() const {
        const auto count = [](std::size_t n) { return static_cast<long long>(n); };
        if (json_) {
            std::cout << JsonText({{"summary", {{"ports", ports_}, {"found", found_}, {"written", done_}, {"failed", failed_}}}})
                      << '\n';
            return;
        }
        const Message text = dryRun_ ? Message(MessageId::ProvisionDryRunSummary,
                                               {{"ports", count(ports_)}, {"found", count(found_)}, {"failed", count(failed_)}})
                                     : Message(MessageId::ProvisionSummary, {{"ports", count(ports_)},
                                                                             {"found", count(found_)},
                                                                             {"done", count(done_)},
                                                                             {"failed", count(failed_)}});
        std::cout << Render(text) << '\n';
    }

    int exitStatus() const {
        if (found_ == 0) return kExitDeviceFailure;
        if (dryRun_) return kExitSuccess;
        return failed_ == 0 ? kExitSuccess : kExitSomePrintersFailed;
    }

private:
    const SettingsWritePlan& plan_;
    const bool json_;
    const bool dryRun_;
    std::mutex mutex_;
    std::size_t ports_ = 0;
    std::size_t found_ = 0;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
};

// On the port's own thread, while the other ports are still searched: the write, as `write`
// makes it, on the link the search found the printer on, then the check where it went. The
// ports' threads open their checks side by side; the system's opener and the trace's
// recording one both allow that.
void SetUp(PortWork& work, std::unique_ptr<Link> link, const SettingsWritePlan& plan, PortAccess& access) {
    work.write = ExecuteSettingsWrite(*link, access.clock(), plan);
    // A printer its port's patient pass found answers late: the check waits as long.
    const LinkOptions patience{link->readTimeout()};
    link.reset();
    if (!work.write->ok()) return;
    work.checkedAt = SettingsAfterWrite(work.end.settings, plan);
    const auto heard = ListenForPrinterAt(access.opener(), access.clock(), work.port, work.checkedAt, patience);
    work.check = heard.ok() ? Result<ProbeAnswer>(heard->answer) : heard.error();
    if (heard.ok()) work.checkAnswer = heard->answerByte;
}

}  // namespace

int RunProvision(const Arguments& arguments, PortAccess& access) {
    // The words are ports; the settings come from the files alone.
    std::vector<Operand> files;
    std::ranges::copy_if(arguments.operands, std::back_inserter(files),
                         [](const Operand& operand) { return operand.kind == Operand::Kind::SettingsFile; });
    const auto plan = PlanFromOperands(files);
    if (!plan.ok()) return Fail(kExitBadInput, plan.error().message);
    auto named = PortsToSearch(arguments);
    if (!named.ok()) return Fail(kExitDeviceFailure, named.error(), arguments.json);
    // A device named twice is searched and written once, and its result said under each name.
    const auto devices = NamesByDevice(*named);
    std::vector<std::string> ports;
    for (const auto& names : devices) ports.push_back(names.front());

    Report report(*plan, arguments.json, arguments.dryRun);
    // A port another program holds ends on the thread that opens the ports in turn; its line
    // waits for the end, where one walk over the processes names every holder.
    std::mutex heldMutex;
    std::vector<PortWork> held;
    std::vector<std::size_t> heldDevices;
    const auto reportUnderEveryName = [&](std::size_t device, PortWork work) {
        for (const std::string& name : devices[device]) {
            work.port = name;
            work.stableName = StablePortName(name);
            report.add(work);
        }
    };
    SearchEveryPort(
        ports, access.opener(),
        [&](std::size_t index, const PortSearchEnd& end, std::unique_ptr<Link> link) {
            PortWork work{ports[index], {}, end};
            if (end.error && end.error->kind == ErrorKind::Busy) {
                std::lock_guard lock(heldMutex);
                held.push_back(std::move(work));
                heldDevices.push_back(index);
                return;
            }
            if (link && !arguments.dryRun) SetUp(work, std::move(link), *plan, access);
            reportUnderEveryName(index, std::move(work));
        },
        access.stop());
    std::vector<FailedOpen> failures;
    for (PortWork& work : held) failures.push_back({work.port, &*work.end.error});
    access.opener().nameHolders(failures);
    for (std::size_t k = 0; k < held.size(); ++k) reportUnderEveryName(heldDevices[k], std::move(held[k]));
    report.summary();
    if (ports.empty()) return Fail(kExitDeviceFailure, MessageId::SearchFoundNoPorts);
    return report.exitStatus();
}

}  // namespace lomvara::cli
