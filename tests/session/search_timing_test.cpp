// The search against printers on pseudo-terminals whose answers come late: timing tests, run
// under load by the engineering checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <span>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "serial/serial_port.h"
#include "session/connection.h"
#include "serial/link.h"
#include "session/search.h"
#include "sim/pty_printer.h"
#include "support/forwarding_link.h"

namespace lomvara {
namespace {

using namespace std::chrono_literals;

std::vector<std::unique_ptr<sim::PtyPrinter>> MakePrinters(std::size_t count) {
    std::vector<std::unique_ptr<sim::PtyPrinter>> printers;
    for (std::size_t i = 0; i < count; ++i) {
        auto printer = sim::PtyPrinter::create();
        if (printer.ok()) {
            printers.push_back(std::move(*printer));
        } else {
            ADD_FAILURE() << printer.error().text();
        }
    }
    return printers;
}

// Hands out real ports whose every write but the first returns only after a pause.
class SlowlyWatchedOpener final : public PortOpener {
public:
    explicit SlowlyWatchedOpener(std::chrono::milliseconds pause) : pause_(pause) {}
    Result<std::unique_ptr<Link>> openLink(const std::string& portName,
                                           const LinkOptions& options) override {
        auto port = ports_.openLink(portName, options);
        if (!port.ok()) return port.error();
        return std::unique_ptr<Link>(std::make_unique<Watched>(std::move(*port), pause_));
    }

private:
    class Watched final : public test::ForwardingLink {
    public:
        Watched(std::unique_ptr<Link> port, std::chrono::milliseconds pause)
            : ForwardingLink(std::move(port)), pause_(pause) {}
        Status write(std::span<const std::uint8_t> bytes) override {
            Status written = ForwardingLink::write(bytes);
            if (++writes_ > 1) std::this_thread::sleep_for(pause_);
            return written;
        }

    private:
        std::chrono::milliseconds pause_;
        int writes_ = 0;
    };

    SerialPortOpener ports_;
    std::chrono::milliseconds pause_;
};

std::string Described(const SearchResult& result) {
    const auto* found = std::get_if<SearchFound>(&result);
    if (!found) return "nothing found";
    return found->address.port + " at " + LineSettingsText(found->address.settings) + ", attempt " +
           std::to_string(found->attempt);
}

// Each printer answers at the first speed of the search only, a little later than the read
// time-out, so every attempt at that speed sits on the edge. A pty carries neither parity nor
// data bits: at that speed the printer answers every attempt alike, and only the first is its
// own. Each port is searched on its own, all at once, so that every port's result is seen.
//
// A watcher of the exchange that takes its time (a trace on a slow terminal) delays the read
// after a write: here every write of a port but its first, so the first attempt misses its
// answer and a later one could catch one.
TEST(SearchTimingTest, AnswerJustAfterTheReadTimeoutIsNeverCreditedToOtherSettings) {
    const LineSettings own = SearchAttemptOrder().front();
    for (const auto watcherPause : {0ms, 20ms}) {
        SCOPED_TRACE("watcher pause " + std::to_string(watcherPause.count()) + " ms");
        auto printers = MakePrinters(15);
        for (std::size_t i = 0; i < printers.size(); ++i) {
            printers[i]->answerAtSpeeds({own.baudRate});
            printers[i]->setAnswerDelay(kReadTimeout + std::chrono::milliseconds(1 + i));
        }
        SlowlyWatchedOpener opener(watcherPause);
        std::vector<SearchResult> results(printers.size());
        {
            std::vector<std::jthread> searches;
            for (std::size_t i = 0; i < printers.size(); ++i)
                searches.emplace_back([&, i] {
                    results[i] = SearchPrinter({printers[i]->path()}, opener, {}, {}, {});
                });
        }
        for (const SearchResult& result : results) {
            const auto* found = std::get_if<SearchFound>(&result);
            EXPECT_TRUE(!found || found->address.settings == own) << Described(result);
        }
    }
}

// Heard in the first pass only as late bytes, each printer is found by its port's patient
// pass, at its own settings.
TEST(SearchTimingTest, PrinterAnsweringLateIsFoundAtItsOwnSettingsByThePatientPass) {
    const LineSettings own = SearchAttemptOrder().front();
    const std::vector<std::chrono::milliseconds> delays = {300ms, 600ms, 900ms};
    auto printers = MakePrinters(delays.size());
    ASSERT_EQ(printers.size(), delays.size());
    SerialPortOpener opener;
    std::vector<SearchResult> results(printers.size());
    {
        std::vector<std::jthread> searches;
        for (std::size_t i = 0; i < printers.size(); ++i) {
            printers[i]->answerAtSpeeds({own.baudRate});
            printers[i]->setAnswerDelay(delays[i]);
            searches.emplace_back([&, i] {
                results[i] = SearchPrinter({printers[i]->path()}, opener, {}, {}, {});
            });
        }
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto* found = std::get_if<SearchFound>(&results[i]);
        EXPECT_TRUE(found && found->address.settings == own && found->attempt == 1)
            << delays[i].count() << " ms: " << Described(results[i]);
    }
}

// The patient pass tries first the attempts a late byte can have answered; it finds what a
// patient pass over the whole order finds: at each speed, the first attempt at that speed (a
// pty answers them all alike), whichever attempts come before it and however late within the
// patient read time-out. Each port is searched on its own, all at once.
TEST(SearchTimingTest, LatePrinterAtAnySpeedIsFoundAtTheFirstAttemptTheWholeOrderWouldConfirm) {
    const std::vector<int> speeds = {115200, 19200, 9600, 2400};
    const std::vector<std::chrono::milliseconds> delays = {250ms, 600ms, 900ms};
    auto printers = MakePrinters(speeds.size() * delays.size());
    ASSERT_EQ(printers.size(), speeds.size() * delays.size());
    SerialPortOpener opener;
    std::vector<SearchResult> results(printers.size());
    {
        std::vector<std::jthread> searches;
        for (std::size_t i = 0; i < printers.size(); ++i) {
            printers[i]->answerAtSpeeds({speeds[i / delays.size()]});
            printers[i]->setAnswerDelay(delays[i % delays.size()]);
            searches.emplace_back([&, i] {
                results[i] = SearchPrinter({printers[i]->path()}, opener, {}, {}, {});
            });
        }
    }
    const auto& order = SearchAttemptOrder();
    for (std::size_t i = 0; i < results.size(); ++i) {
        const int speed = speeds[i / delays.size()];
        const auto own = std::find_if(order.begin(), order.end(),
                                      [&](const LineSettings& at) { return at.baudRate == speed; });
        const auto* found = std::get_if<SearchFound>(&results[i]);
        EXPECT_TRUE(found && found->address.settings == *own &&
                    found->attempt == static_cast<std::size_t>(own - order.begin() + 1))
            << speed << " bit/s, " << delays[i % delays.size()].count()
            << " ms: " << Described(results[i]);
    }
}

// The simulator sees the settings change itself, not the other side's open.
TEST(SimulatorTimingTest, BusyPrinterLeavesProbesUnansweredForAWhileAfterALineChange) {
    auto printers = MakePrinters(1);
    ASSERT_EQ(printers.size(), 1u);
    printers[0]->setBusyAfterLineChange(500ms);
    auto port = SerialPort::open(printers[0]->path());
    ASSERT_TRUE(port.ok()) << port.error().text();
    ASSERT_TRUE((*port)->applyLineSettings({19200, 8, Parity::None}).ok());
    EXPECT_EQ(*ProbePrinter(**port), ProbeAnswer::Silent);

    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(*ProbePrinter(**port), ProbeAnswer::Answered);
}

}  // namespace
}  // namespace lomvara
