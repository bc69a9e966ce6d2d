// Starts the window and a minimal Qt Widgets program alternately, each as a fresh process,
// and prints the median time from start to the first painted window and the median resident
// memory at that moment, with the ratios of the window to the minimal program.
//
//   bench_startup [runs]      (default 15; the platform is whatever QT_QPA_PLATFORM says)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Sample {
    double milliseconds;
    long residentKilobytes;
};

struct Figures {
    std::vector<double> times;
    std::vector<double> memory;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool runOnce(const QString& program, Sample& sample) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(30000)) {
            std::fprintf(stderr, "%s did not show its window\n", qPrintable(program));
            process.kill();
            process.waitForFinished();
            return false;
        }
    }
    sample.milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    sample.residentKilobytes = process.readLine().trimmed().toLong();
    process.waitForFinished(30000);
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QDir here(QCoreApplication::applicationDirPath());
    const QString programs[] = {here.filePath(QStringLiteral("bench_startup_minimal")),
                                here.filePath(QStringLiteral("bench_startup_lomvara"))};
    Figures figures[2];

    // One warm-up each, so that neither pays alone for a cold file cache.
    for (const QString& program : programs) {
        Sample ignored{};
        if (!runOnce(program, ignored)) return 1;
    }
    for (int run = 0; run < runs; ++run) {
        for (int which = 0; which < 2; ++which) {
            Sample sample{};
            if (!runOnce(programs[which], sample)) return 1;
            figures[which].times.push_back(sample.milliseconds);
            figures[which].memory.push_back(static_cast<double>(sample.residentKilobytes));
        }
    }

    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("platform %s, %d runs each, medians\n", platform ? platform : "(default)", runs);
    std::printf("%-28s %12s %12s\n", "", "minimal", "lomvara");
    const double minimalTime = median(figures[0].times), windowTime = median(figures[1].times);
    const double minimalMemory = median(figures[0].memory), windowMemory = median(figures[1].memory);
    std::printf("%-28s %12.1f %12.1f   ratio %.2f\n", "start to first paint, ms", minimalTime,
                windowTime, windowTime / minimalTime);
    std::printf("%-28s %12.0f %12.0f   ratio %.2f\n", "resident memory, KiB", minimalMemory,
                windowMemory, windowMemory / minimalMemory);
    return 0;
}
