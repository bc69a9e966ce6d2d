// detect: the window's search for the printer, from a terminal.

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "commands.h"
#include "connection.h"
#include "console.h"
#include "exit_status.h"
#include "json.h"
#include "serial/serial_port.h"
#include "session/connection.h"
#include "session/search.h"
#include "system_ports/system_ports.h"
#include "session/messages.h"
#include "terminal_text.h"

namespace lomvara::cli {

namespace {

// The search's progress on standard error: the patient pass's start as a line of its own
// always, every attempt on one line rewritten in place when asked. The search calls it from
// several threads.
class ProgressLine {
public:
    explicit ProgressLine(bool showAttempts) : showAttempts_(showAttempts) {}

    // The lock covers the whole call, so output from two search threads cannot mix and the flags
    // match what is on the screen. showAttempt() relies on it being held.
    void show(const SearchProgress& progress) {
        std::lock_guard lock(mutex_);
        // Later progress reports may carry the patient ports again; the flag keeps the
        // announcement to one per search.
        if (!progress.patientPorts.empty() && !patientPassShown_) {
            const std::string text = ForTerminal(Render(SearchPatientPassMessage(progress.patientPorts)));
            // An attempt line on the screen is erased first, or the message would be written over
            // its remains. While attempts are not shown, shown_ stays false and no control
            // sequence reaches a file or a pipe.
            std::fputs(((shown_ ? "\r\x1b[K" : "") + text + "\n").c_str(), stderr);
            std::fflush(stderr);
            patientPassShown_ = true;
        }
        if (showAttempts_) showAttempt(progress);
    }
    // Clears the last attempt, so that whatever is printed next starts on an empty row. It takes
    // no lock: no thread may still be in show() by now.
    ~ProgressLine() {
        if (shown_) std::fputs("\r\x1b[K", stderr);
    }

private:
    // Needs mutex_ held. The text ends without a newline, so the cursor stays on the row for the
    // next "\r"; the closing erase removes the tail of a longer previous line, as when COM9
    // follows COM10.
    void showAttempt(const SearchProgress& progress) {
        const std::string text = "\r" +
                                 Render({MessageId::SearchProgressLine,
                                         {{"port", ForTerminal(progress.port)},
                                          {"speed", progress.settings.baudRate},
                                          {"parity", ParityText(progress.settings.parity)},
                                          {"bits", progress.settings.dataBits},
                                          {"done", static_cast<long long>(progress.attemptsDone)},
                                          {"total", static_cast<long long>(progress.attemptsTotal)}}}) +
                                 "\x1b[K";
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        shown_ = true;
    }

    const bool showAttempts_;
    std::mutex mutex_;
    bool shown_ = false;
    bool patientPassShown_ = false;
};

// The address --first names, its values checked as --port, --speed, --parity and --bits are.
Result<std::optional<PrinterAddress>> FirstAddress(const Arguments& arguments) {
    if (!arguments.first) return std::optional<PrinterAddress>{};
    const auto fields = SplitPrinterAddress(*arguments.first);
    if (!fields)
        return Error{ErrorKind::InvalidInput,
                     {MessageId::CliFirstMalformed, {{"value", ForTerminal(*arguments.first)}}}};
    Arguments connection;
    connection.port = fields->port;
    connection.speed = fields->speed;
    connection.parity = fields->parity;
    connection.bits = fields->bits;
    const auto settings = CheckConnectionOptions(connection, "--first");
    if (!settings.ok()) return settings.error();
    return std::optional<PrinterAddress>{PrinterAddress{fields->port, *settings}};
}

// The progress line lives exactly as long as this call, so it is gone from the terminal before the
// caller prints the result. The callback borrows it by reference and must not be kept past the
// search.
SearchResult Search(std::vector<std::string> ports, const SearchOptions& options,
                    PortAccess& access) {
    // A line rewritten in place would tear the trace's lines apart.
    ProgressLine line(StandardErrorIsTerminal() && !access.tracesToStandardError());
    return SearchPrinter(std::move(ports), access.opener(), options,
                         [&line](const SearchProgress& progress) { line.show(progress); },
                         access.stop());
}

std::string FoundJson(const SearchFound& found) {
    const auto& [port, settings] = found.address;
    Json document;
    document["result"] = "found";
    document["port"] = port;
    document["speed"] = settings.baudRate;
    document["parity"] = ParityText(settings.parity);
    document["bits"] = settings.dataBits;
    document["attempt"] = found.attempt;
    return JsonText(document);
}

std::string NotFoundJson(const SearchNotFound& notFound) {
    Json document;
    document["result"] = "not_found";
    document["triedPorts"] = notFound.triedPorts;
    document["attemptsPerPort"] = kAttemptsPerPort;
    // Set before the loop so that the member is there, as an empty list, when no port failed.
    document["failedPorts"] = Json::array();
    for (const PortFailure& failure : notFound.failedPorts) {
        Json port = {{"port", failure.port}};
        // Merges the error's members into the port's own object: {"port":…,"kind":…,"error":…}.
        port.update(ErrorJson(failure.error));
        document["failedPorts"].push_back(std::move(port));
    }
    document["untriedPorts"] = notFound.untriedPorts;
    return JsonText(document);
}

}  // namespace

// Ports named on the command line are taken as they stand, without asking the system for its list.
// An empty system list is returned as a success, so callers must cope with having no ports.
Result<std::vector<std::string>> PortsToSearch(const Arguments& arguments) {
    if (!arguments.words().empty()) return arguments.words();
    auto ports = ListSystemPorts();
    if (!ports.ok()) return ports.error();
    std::vector<std::string> paths;
    for (const PortInfo& port : *ports) paths.push_back(port.path);
    return paths;
}

int RunDetect(const Arguments& arguments, PortAccess& access) {
    const auto first = FirstAddress(arguments);
    if (!first.ok()) return Fail(kExitBadInput, first.error().message);
    auto ports = PortsToSearch(arguments);
    if (!ports.ok()) return Fail(kExitDeviceFailure, ports.error().message);
    // A device named twice (/dev/ttyUSB0 and its /dev/serial/by-id link) is searched once: a
    // second open of it would only meet the first's lock.
    std::vector<std::string> devices;
    for (const auto& names : NamesByDevice(*ports)) devices.push_back(names.front());
    const SearchResult result = Search(std::move(devices), {true, *first}, access);

    if (const auto* found = std::get_if<SearchFound>(&result)) {
        const auto& [port, settings] = found->address;
        if (arguments.json)
            std::cout << FoundJson(*found) << '\n';
        else
            std::cout << ForTerminal(port) << ' ' << settings.baudRate << ' '
                      << ParityText(settings.parity) << ' ' << settings.dataBits << '\n';
        return kExitSuccess;
    }
    if (const auto* notFound = std::get_if<SearchNotFound>(&result)) {
        if (arguments.json) std::cout << NotFoundJson(*notFound) << '\n';
        return Fail(kExitDeviceFailure, SearchNotFoundMessage(*notFound));
    }
    if (arguments.json) std::cout << JsonText({{"result", "cancelled"}, {"kind", "cancelled"}}) << '\n';
    return Fail(kExitInterrupted, MessageId::SearchInterrupted);
}

}  // namespace lomvara::cli
