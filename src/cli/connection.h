#pragma once
// Reaching the printer as the window's connect does, for every command that sends to it.

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "arguments.h"
#include "base/clock.h"
#include "base/result.h"
#include "serial/link.h"
#include "serial/serial_port.h"
#include "trace/exchange_log.h"
#include "trace/recording_link.h"
#include "trace.h"

namespace lomvara::cli {

// Where the commands open ports and pause: straight on the system, or, with --trace, through
// the exchange log, whose every line goes out to the trace as it happens. Once the stop is
// requested, the ports stop exchanging and the search ends.
class PortAccess {
public:
    // The trace, if any, must outlive this.
    PortAccess(TraceWriter* trace, bool traceOnStandardError, std::stop_token stop);
    PortAccess(const PortAccess&) = delete;
    PortAccess& operator=(const PortAccess&) = delete;

    PortOpener& opener() { return trace_ ? static_cast<PortOpener&>(recordingOpener_) : serial_; }
    Clock& clock() { return trace_ ? static_cast<Clock&>(recordingClock_) : clock_; }
    bool tracesToStandardError() const { return traceOnStandardError_; }
    const std::stop_token& stop() const { return stop_; }

private:
    std::stop_token stop_;
    SerialPortOpener serial_{stop_};
    SystemClock clock_;
    // The lines leave at once, so the log itself need keep none of them.
    ExchangeLog log_{clock_, 1};
    RecordingPortOpener recordingOpener_{serial_, log_};
    RecordingClock recordingClock_{clock_, log_};
    TraceWriter* trace_;
    bool traceOnStandardError_;
};

// Prints the message on standard error and gives the status back, for `return Fail(...)`.
int Fail(int status, const Message& message);
// The same; with --json, standard output also gets {"result":"error","kind":…,"error":…}, so
// a script reading the document learns why there is no other.
int Fail(int status, const Error& error, bool json);

// Bad input is the user's to correct; any other failure is the device's.
int StatusFor(const Error& error);

// All four options given and recognised; the error names what is missing or wrong, by the
// option `givenAs` when one option carried them all (--first).
Result<LineSettings> CheckConnectionOptions(const Arguments& arguments, std::string_view givenAs = {});

// With --dry-run the options may be left out, all or some; those given are checked all the
// same, so a dry run catches the typo the real run would meet.
Status CheckGivenConnectionOptions(const Arguments& arguments);

// Opens the port at the options, without a probe.
Result<std::unique_ptr<Link>> OpenConnection(const Arguments& arguments, PortAccess& access);
// A printer that answered the probe: its port, and the byte it answered with.
struct ConnectedPrinter {
    std::unique_ptr<Link> link;
    std::uint8_t answer = 0;
};

// Sends the status probe: the link once the printer answered, else the window's message for
// the same situation.
Result<ConnectedPrinter> ProbeConnection(std::unique_ptr<Link> link);
// Both: a connect as the window's.
Result<ConnectedPrinter> ConnectPrinter(const Arguments& arguments, PortAccess& access);

}  // namespace lomvara::cli
