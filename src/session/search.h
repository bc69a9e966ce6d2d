#pragma once
// Finds the port and line settings at which a printer answers the status probe.
// Pure C++: it takes port names as values and returns a result, so it can run on any thread
// and never touches the window.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/clock.h"
#include "base/result.h"
#include "serial/link.h"

namespace lomvara {

// Ports past this many are not searched; a search that finds nothing names them.
inline constexpr std::size_t kMaxSearchPorts = 254;
inline constexpr std::size_t kAttemptsPerPort = 42;
// The read time-out of the second, patient pass (see SearchPrinter); the first pass waits
// kReadTimeout.
inline constexpr std::chrono::milliseconds kPatientReadTimeout{1000};

// One port is tried in this order: speeds from the fastest down; at each speed parity none,
// odd, even; at each parity 7 then 8 data bits.
const std::array<LineSettings, kAttemptsPerPort>& SearchAttemptOrder();

struct SearchProgress {
    std::string_view port;      // valid during the call only
    LineSettings settings;      // the attempt about to be made
    std::size_t attemptsDone;   // over the pass's ports; a port that ends early counts all of its attempts
    std::size_t attemptsTotal;  // the pass's ports × 42
    // Empty in the first pass; in the patient pass, the ports it searches again, in list
    // order (valid during the call only).
    std::span<const std::string> patientPorts{};
};

// Called from the search's worker threads, several at once when ports run in parallel:
// it must be cheap and thread-safe.
using SearchProgressCallback = std::function<void(const SearchProgress&)>;

struct SearchOptions {
    // Off tries the ports one after the other, one open at a time: the baseline the
    // parallel search is measured against.
    bool parallel = true;
    // Tried first, as a printer seen there before, with the same confirmation; when it
    // answers, the search itself does not run.
    std::optional<PrinterAddress> first{};
    // Times the attempts and the late bytes that aim the patient pass; the system's clock when
    // none is given.
    const Clock* clock = nullptr;
};

// A port that could not be opened, or failed while it was tried (unplugged, say).
struct PortFailure {
    std::string port;
    Error error;
};

struct SearchFound {
    PrinterAddress address;
    // 1-based place of the answering settings in SearchAttemptOrder; 0 for SearchOptions::first
    std::size_t attempt = 0;
    // The byte that answered the confirming probe; what it says of the paper is told beside it.
    std::optional<std::uint8_t> answer{};
};
struct SearchNotFound {
    std::vector<std::string> triedPorts;   // in list order, the failed ones included
    std::vector<PortFailure> failedPorts;    // in list order
    std::vector<std::string> untriedPorts;   // past kMaxSearchPorts, in list order
};
struct SearchCancelled {};

using SearchResult = std::variant<SearchFound, SearchNotFound, SearchCancelled>;

// Tries the ports, in list order, at every attempt of SearchAttemptOrder and gives the
// answering port earliest in the list at its first answering attempt: the answer a search of
// one port after the other would give, whether the ports run in parallel or not. An answer
// counts only when a second probe at the same settings, made once the line has fallen quiet,
// is answered within the read time-out too, so a late answer is never credited to the settings
// tried after the printer's own.
//
// When no port answers, the ports on which any byte was heard that was no confirmed answer
// (a printer answering later than kReadTimeout) are searched again with kPatientReadTimeout;
// a port that stayed silent is not. Progress then names those ports. That byte can answer only
// a probe sent within kPatientReadTimeout before it came, so the patient pass tries those
// attempts first, in search order, and the others, in search order, only when none of them
// is confirmed: the answer is the first confirmed attempt in the order all the same.
//
// A port that cannot be opened is skipped and reported only when nothing is found; so is one
// that another live program is found holding, which the port's own worker looks for before
// the port's first attempt (HolderCheck::AtClaim), and which is never probed. Settings
// the port refuses skip that attempt: probing at the settings left in force would credit an
// answer to settings that are not the ones the port runs at. Every port is opened at most
// once and closed before this returns. The opener is called from the calling thread only.
//
// The search looks at the cancel token between attempts, and the links it opens end a wait
// under way when it is requested, so a cancel ends either pass as soon.
SearchResult SearchPrinter(std::vector<std::string> ports, PortOpener& opener,
                           const SearchOptions& options, const SearchProgressCallback& progress,
                           std::stop_token cancel);

// How one port's search ended when every port runs to its end.
struct PortSearchEnd {
    enum class Kind { Found, Silent, Failed, Cancelled } kind;
    LineSettings settings{};    // Found: the settings the printer answered at
    std::size_t attempt = 0;    // Found: 1-based place in SearchAttemptOrder
    std::optional<Error> error{};  // Failed: why
};

// Called on the port's own worker thread as soon as that port's search ends, several at once
// for different ports; `link` is the port, still open at the answering settings, when a
// printer was found (else empty), so the caller's work with that printer runs beside the
// other ports' search. The port closes when the caller lets the link go.
using PortSearchEndCallback =
    std::function<void(std::size_t index, const PortSearchEnd& end, std::unique_ptr<Link> link)>;

// The same search on every port (the same order, the same confirmation, all ports in
// parallel), but each port runs to its end instead of stopping once a port earlier in the
// list has answered: for setting up every printer attached. A port on which a byte came that
// was no confirmed answer is searched again with kPatientReadTimeout as soon as its own first
// pass ends, as SearchPrinter does once nothing answered anywhere. Returns once every port has
// ended and every call of `ended` has returned; a cancel ends the ports not yet ended as
// Cancelled. The opener is called from the ports' threads too (the patient pass opens the
// port again), so it must be thread-safe. `clock` as SearchOptions::clock.
void SearchEveryPort(const std::vector<std::string>& ports, PortOpener& opener,
                     const PortSearchEndCallback& ended, std::stop_token cancel,
                     const Clock* clock = nullptr);

}  // namespace lomvara
