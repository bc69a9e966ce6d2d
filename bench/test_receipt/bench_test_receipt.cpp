// Sends the test receipt at 9600 bit/s to the pseudo-terminal printer, as lomvara-cli test-print
// does once the probe has answered, and compares the time from the start of the write to the
// last byte's arrival with the bytes' own time on the line (bytes × 10 bits / 9600). Prints the
// receipt's size per character table, one line per run and the worst ratio; the goal is at most
// 1.05. A pseudo-terminal does not pace bytes at the line speed, so there the ratio is the
// program's overhead against the line's time, well below 1. With LOMVARA_TEST_PORT naming a real
// port with a printer at 9600 8-N-1, the receipt is printed there as well and timed to the end of
// the drain, when the last byte has left the UART: that ratio is the one the goal is about.
//
//   [LOMVARA_TEST_PORT=/dev/ttyUSB0] bench_test_receipt [runs]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "protocol/test_receipt.h"
#include "serial/serial_port.h"
#include "sim/pty_printer.h"

namespace {

using namespace lomvara;
using Millis = std::chrono::duration<double, std::milli>;

constexpr int kSpeed = 9600;
constexpr double kBitsPerByte = 10.0;  // start bit, eight data bits, stop bit

TestReceiptInput SampleInput(std::uint8_t codePage) {
    return {.program = "lomvara 1.0.0", .dateTime = "2027-01-02 22:30:00 +00:00", .port = "/dev/ttyUSB0",
            .lineSettings = "9600 8-N-1", .written = {{PrinterSetting::WidthPaper, "80"}, {PrinterSetting::TypePaper, "4"}},
            .codePage = codePage, .paperColumns = std::nullopt, .language = Language::Russian};
}

bool Fail(const char* what, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", what, why.c_str());
    return false;
}

using SendStart = std::optional<std::chrono::steady_clock::time_point>;

SendStart SendFailed(const char* what, const std::string& why) {
    Fail(what, why);
    return std::nullopt;
}

// The port at 9600 8-N-1, the receipt written and drained: the time the write started, if all went.
SendStart Send(const std::string& path, const Bytes& receipt) {
    auto port = SerialPort::open(path);
    if (!port.ok()) return SendFailed("open", port.error().text());
    if (auto applied = (*port)->applyLineSettings({kSpeed, 8, Parity::None}); !applied.ok())
        return SendFailed("settings", applied.error().text());
    const auto start = std::chrono::steady_clock::now();
    if (auto written = (*port)->write(receipt); !written.ok()) return SendFailed("write", written.error().text());
    if (auto drained = (*port)->drainOutput(); !drained.ok()) return SendFailed("drain", drained.error().text());
    return start;
}

bool Run(const Bytes& receipt, double& ratio) {
    auto printer = sim::PtyPrinter::create();
    if (!printer.ok()) return Fail("printer", printer.error().text());
    const auto start = Send((*printer)->path(), receipt);
    if (!start) return false;
    if (!(*printer)->waitForBytes(receipt.size(), std::chrono::seconds(10))) return Fail("arrival", "bytes missing");
    const auto chunks = (*printer)->received();
    const Millis taken = chunks.back().at - *start;
    const Millis line(1000.0 * kBitsPerByte * static_cast<double>(receipt.size()) / kSpeed);
    ratio = taken / line;
    std::printf("%zu bytes: %.1f ms to the last byte, %.1f ms on the line at %d bit/s, ratio %.4f\n", receipt.size(),
                taken.count(), line.count(), kSpeed, ratio);
    return true;
}

// The receipt to the printer on a real port: the time until the port has sent its last byte.
bool RunOnPort(const std::string& path, const Bytes& receipt) {
    const auto start = Send(path, receipt);
    if (!start) return false;
    const Millis taken = std::chrono::steady_clock::now() - *start;
    const Millis line(1000.0 * kBitsPerByte * static_cast<double>(receipt.size()) / kSpeed);
    std::printf("%s: %zu bytes in %.1f ms, %.1f ms on the line, ratio %.4f (goal <= 1.05)\n", path.c_str(),
                receipt.size(), taken.count(), line.count(), taken / line);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (const CodePage& page : KnownCodePages()) {
        const auto receipt = BuildTestReceipt(SampleInput(page.number));
        std::printf("test receipt, table %d (%.*s): %zu bytes (at most %zu), %.0f ms at %d bit/s\n", page.number,
                    static_cast<int>(page.name.size()), page.name.data(), receipt->bytes.size(), kMaxTestReceiptBytes,
                    1000.0 * kBitsPerByte * static_cast<double>(receipt->bytes.size()) / kSpeed, kSpeed);
    }
    const Bytes receipt = BuildTestReceipt(SampleInput(kCyrillicCodePage))->bytes;
    double worst = 0;
    for (int run = 0; run < runs; ++run) {
        double ratio = 0;
        if (!Run(receipt, ratio)) return 1;
        worst = std::max(worst, ratio);
    }
    std::printf("worst ratio over %d runs: %.4f (goal <= 1.05)\n", runs, worst);
    if (const char* port = std::getenv("LOMVARA_TEST_PORT"); port && !RunOnPort(port, receipt)) return 1;
    return 0;
}
