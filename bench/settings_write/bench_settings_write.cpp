// Writes all twelve settings at 115200 onto the pseudo-terminal printer, with the real clock,
// and compares the time from the start of the write to the last byte's arrival with the least
// the protocol allows: its waits plus the bytes' time on the line. Prints one line per run and
// the worst ratio; the goal is at most 1.05. A pseudo-terminal hands bytes over without pacing
// them at the line speed, so a run can finish before the bytes' time on a real line has passed
// and show a ratio just below 1; the figure "beyond the waits" is the program's own overhead.
//
//   bench_settings_write [runs]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "serial/serial_port.h"
#include "protocol/settings_write_plan.h"
#include "session/settings_write.h"
#include "sim/pty_printer.h"

namespace {

using namespace lomvara;
using Millis = std::chrono::duration<double, std::milli>;

constexpr int kSpeed = 115200;
// Start bit, eight data bits, stop bit.
constexpr double kBitsPerByte = 10.0;

SettingTexts allTwelve() {
    return {"115200", "8", "No", "Hardware", "80", "3", "44", "5", "3", "24", "2550", "1"};
}

Millis lineTime(std::size_t byteCount, int speed) {
    return Millis(1000.0 * kBitsPerByte * static_cast<double>(byteCount) / speed);
}

// Every wait the sequence makes.
Millis protocolWaits(const SettingsWritePlan& plan) {
    const std::size_t waits = plan.portSteps.size() + (plan.batch.empty() ? 0 : 1);
    return Millis(kPrinterSettleTime) * static_cast<double>(waits);
}

// Every byte at the speed it goes out at: the speed setting's own frame still at the old one.
Millis bytesOnTheLine(const SettingsWritePlan& plan, int startSpeed) {
    Millis total{0};
    int speed = startSpeed;
    for (const PortSettingStep& step : plan.portSteps) {
        total += lineTime(step.frame.size(), speed);
        if (step.field == LineField::BaudRate) speed = step.value;
    }
    return total + lineTime(plan.batchBytes().size(), speed);
}

std::size_t planBytes(const SettingsWritePlan& plan) {
    std::size_t count = plan.batchBytes().size();
    for (const PortSettingStep& step : plan.portSteps) count += step.frame.size();
    return count;
}

bool fail(const char* what, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", what, why.c_str());
    return false;
}

bool runOnce(int run, double& ratio) {
    auto printer = sim::PtyPrinter::create();
    if (!printer.ok()) return fail("pty printer", printer.error().text());
    SerialPortOpener opener;
    auto link = opener.open((*printer)->path());
    if (!link.ok()) return fail("open", link.error().text());
    if (auto applied = (*link)->applyLineSettings({kSpeed, 8, Parity::None}); !applied.ok())
        return fail("line settings", applied.error().text());

    SystemClock clock;
    const auto start = clock.now();
    const auto plan = PlanSettingsWrite(allTwelve());
    if (!plan.ok()) return fail("plan", plan.error().text());
    const auto outcome = ExecuteSettingsWrite(**link, clock, *plan);
    if (!outcome.ok()) return fail("write", outcome.error->text());

    const std::size_t expected = planBytes(*plan);
    if (!(*printer)->waitForBytes(expected, std::chrono::seconds(5)))
        return fail("printer", "not every byte arrived");
    const auto chunks = (*printer)->received();
    const Millis elapsed = chunks.back().at - start;
    const Millis waits = protocolWaits(*plan);
    const Millis line = bytesOnTheLine(*plan, kSpeed);
    ratio = elapsed / (waits + line);
    std::printf(
        "run %d: %zu bytes, last byte after %.2f ms; waits %.0f ms + line %.2f ms; "
        "beyond the waits %.2f ms; ratio %.4f\n",
        run, expected, elapsed.count(), waits.count(), line.count(), (elapsed - waits).count(),
        ratio);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    double worst = 0;
    for (int run = 1; run <= runs; ++run) {
        double ratio = 0;
        if (!runOnce(run, ratio)) return 1;
        worst = std::max(worst, ratio);
    }
    std::printf("worst ratio over %d runs: %.4f (goal <= 1.05)\n", runs, worst);
    return worst <= 1.05 ? 0 : 2;
}
