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
#include "session/connection.h"
#include "session/search.h"
#include "system_ports/system_ports.h"
#include "session/messages.h"
#include "terminal_text.h"

namespace lomvara::cli {

namespace {

// One line on the terminal, rewritten in place; the search calls it from several threads.
class ProgressLine {
public:
    void show(const SearchProgress& progress) {
        const std::string text = "\r" +
                                 Render({MessageId::SearchProgressLine,
                                         {{"port", ForTerminal(progress.port)},
                                          {"speed", progress.settings.baudRate},
                                          {"parity", ParityText(progress.settings.parity)},
                                          {"bits", progress.settings.dataBits},
                                          {"done", static_cast<long long>(progress.attemptsDone)},
                                          {"total", static_cast<long long>(progress.attemptsTotal)}}}) +
                                 "\x1b[K";
        std::lock_guard lock(mutex_);
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        shown_ = true;
    }
    ~ProgressLine() {
        if (shown_) std::fputs("\r\x1b[K", stderr);
    }

private:
    std::mutex mutex_;
    bool shown_ = false;
};

SearchResult Search(std::vector<std::string> ports, PortAccess& access) {
    PortOpener& opener = access.opener();
    // A line rewritten in place would tear the trace's lines apart.
    if (!StandardErrorIsTerminal() || access.tracesToStandardError())
        return SearchPrinter(std::move(ports), opener, {}, {}, access.stop());
    ProgressLine line;
    return SearchPrinter(std::move(ports), opener, {},
                         [&line](const SearchProgress& progress) { line.show(progress); },
                         access.stop());
}

std::string FoundJson(const SearchFound& found) {
    Json document;
    document["result"] = "found";
    document["port"] = found.port;
    document["speed"] = found.settings.baudRate;
    document["parity"] = ParityText(found.settings.parity);
    document["bits"] = found.settings.dataBits;
    document["attempt"] = found.attempt;
    return JsonText(document);
}

std::string NotFoundJson(const SearchNotFound& notFound) {
    Json document;
    document["result"] = "not_found";
    document["triedPorts"] = notFound.triedPorts;
    document["attemptsPerPort"] = kAttemptsPerPort;
    document["failedPorts"] = Json::array();
    for (const PortFailure& failure : notFound.failedPorts) {
        Json port = {{"port", failure.port}};
        port.update(ErrorJson(failure.error));
        document["failedPorts"].push_back(std::move(port));
    }
    document["untriedPorts"] = notFound.untriedPorts;
    return JsonText(document);
}

}  // namespace

Result<std::vector<std::string>> PortsToSearch(const Arguments& arguments) {
    if (!arguments.words().empty()) return arguments.words();
    auto ports = ListSystemPorts();
    if (!ports.ok()) return ports.error();
    std::vector<std::string> paths;
    for (const PortInfo& port : *ports) paths.push_back(port.path);
    return paths;
}

int RunDetect(const Arguments& arguments, PortAccess& access) {
    auto ports = PortsToSearch(arguments);
    if (!ports.ok()) return Fail(kExitDeviceFailure, ports.error().message);
    const SearchResult result = Search(std::move(*ports), access);

    if (const auto* found = std::get_if<SearchFound>(&result)) {
        if (arguments.json)
            std::cout << FoundJson(*found) << '\n';
        else
            std::cout << ForTerminal(found->port) << ' ' << found->settings.baudRate << ' '
                      << ParityText(found->settings.parity) << ' ' << found->settings.dataBits << '\n';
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
