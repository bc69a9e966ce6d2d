/*
 * Runs the printer search on a worker thread while a modal dialog keeps the GUI thread's event
 * loop going. Progress travels one way through a mutex-guarded snapshot, which the worker
 * overwrites and the dialog reads on a timer; a cancel travels the other way through a shared stop
 * state. When the search returns, the worker queues the call that closes the dialog, and search()
 * joins the thread before it hands the result back.
 */
#include "search_dialog.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>
#include <stop_token>
#include <string>
#include <vector>
#include <thread>

#include "language_setup.h"
#include "plain_text.h"
#include "session/connection.h"
#include "session/messages.h"

using lomvara::MessageId;

namespace {

// The worker's latest progress. The worker only stores here and the dialog polls it, so no
// widget is ever touched from the worker and a flood of attempts cannot flood the event queue.
class ProgressSnapshot {
public:
    // Runs on the worker. The port name and the patient ports are copied into strings the snapshot
    // owns, and their members in latest_ are emptied, so what load() hands out later does not
    // depend on the caller's storage.
    void store(const lomvara::SearchProgress& progress) {
        std::lock_guard lock(mutex_);
        latest_ = progress;
        port_.assign(progress.port);
        latest_.port = {};
        // The list is copied once, at the first progress that carries it; later attempts skip the
        // copy.
        if (!progress.patientPorts.empty() && patientPorts_.empty())
            patientPorts_.assign(progress.patientPorts.begin(), progress.patientPorts.end());
        latest_.patientPorts = {};
        seen_ = true;
    }
    // The ports of the patient pass stay empty until it starts.
    bool load(lomvara::SearchProgress& progress, std::string& port,
              std::vector<std::string>& patientPorts) const {
        std::lock_guard lock(mutex_);
        // Until the first store() the arguments are left untouched and the dialog keeps its
        // opening texts.
        if (!seen_) return false;
        progress = latest_;
        port = port_;
        patientPorts = patientPorts_;
        return true;
    }

private:
    mutable std::mutex mutex_;
    lomvara::SearchProgress latest_{};
    std::string port_;
    std::vector<std::string> patientPorts_;
    bool seen_ = false;
};


// Closes only when the search has ended: Cancel, Esc and the close box ask the search to
// stop, and the dialog stays (and keeps the window modal) until every port is closed.
class SearchDialog final : public QDialog {
public:
    // The snapshot is held by reference and must outlive the dialog. The stop source is a copy,
    // but copies share one stop state, so a request made here reaches the worker's token.
    SearchDialog(QWidget* parent, const ProgressSnapshot& snapshot, std::stop_source stop)
        : QDialog(parent), snapshot_(snapshot), stop_(std::move(stop)) {
        setWindowTitle(Text(MessageId::SearchTitle));
        setModal(true);
        pass_ = new QLabel(this);
        pass_->setObjectName(QStringLiteral("LabelSearchPass"));
        pass_->setTextFormat(Qt::PlainText);
        pass_->setWordWrap(true);
        pass_->hide();
        port_ = MakePlain(new QLabel(Text(MessageId::SearchListingPorts), this));
        settings_ = MakePlain(new QLabel(this));
        bar_ = new QProgressBar(this);
        // QProgressBar fills in %v and %m itself.
        bar_->setFormat(Text({MessageId::SearchAttempts, {{"done", "%v"}, {"total", "%m"}}}));
        // A range of 0 to 0 would make the bar a busy indicator; 0 to 1 shows it empty until
        // progress arrives.
        bar_->setRange(0, 1);
        bar_->setValue(0);
        elapsed_ = new QLabel(this);
        cancel_ = new QPushButton(Text(MessageId::Cancel), this);
        cancel_->setObjectName(QStringLiteral("ButtonCancelSearch"));
        connect(cancel_, &QPushButton::clicked, this, &SearchDialog::reject);

        auto* layout = new QVBoxLayout(this);
        for (QWidget* widget : {static_cast<QWidget*>(pass_), static_cast<QWidget*>(port_),
                                static_cast<QWidget*>(settings_),
                                static_cast<QWidget*>(bar_), static_cast<QWidget*>(elapsed_)})
            layout->addWidget(widget);
        layout->addWidget(cancel_, 0, Qt::AlignRight);
        setMinimumWidth(380);

        clock_.start();
        connect(&poll_, &QTimer::timeout, this, &SearchDialog::showProgress);
        poll_.start(50);
        showProgress();
    }

    // Leaves out QDialog::reject(), which would close the dialog at once; closing is left to the
    // done() that the worker queues when the search returns.
    void reject() override {
        stop_.request_stop();
        cancel_->setEnabled(false);
        port_->setText(Text(MessageId::SearchStopping));
    }

private:
    void showProgress() {
        // One decimal: 12345 ms gives 12.345 and is shown as 12.3.
        const QString seconds = QString::number(clock_.elapsed() / 1000.0, 'f', 1);
        elapsed_->setText(Text({MessageId::SearchElapsed, {{"seconds", seconds.toStdString()}}}));
        lomvara::SearchProgress progress{};
        std::string port;
        std::vector<std::string> patientPorts;
        // The elapsed time above is updated first, so it runs on before the first attempt and
        // after a cancel. Returning once a stop is requested keeps the stopping text from being
        // overwritten.
        if (stop_.stop_requested() || !snapshot_.load(progress, port, patientPorts)) return;
        // The hidden label doubles as the flag that the patient pass has not been announced yet,
        // so its text is set once.
        if (!patientPorts.empty() && pass_->isHidden()) {
            pass_->setText(Text(lomvara::SearchPatientPassMessage(patientPorts)));
            pass_->show();
        }
        port_->setText(Text({MessageId::SearchPort, {{"port", port}}}));
        settings_->setText(Text({MessageId::SearchSettings,
                                 {{"speed", progress.settings.baudRate},
                                  {"parity", lomvara::ParityText(progress.settings.parity)},
                                  {"bits", progress.settings.dataBits}}}));
        bar_->setRange(0, static_cast<int>(progress.attemptsTotal));
        bar_->setValue(static_cast<int>(progress.attemptsDone));
    }

    const ProgressSnapshot& snapshot_;
    std::stop_source stop_;
    QLabel* pass_;
    QLabel* port_;
    QLabel* settings_;
    QProgressBar* bar_;
    QLabel* elapsed_;
    QPushButton* cancel_;
    QElapsedTimer clock_;
    QTimer poll_;
};

}  // namespace

QtSearchRunner::QtSearchRunner(QWidget* parent, PortLister listPorts,
                               lomvara::SearchOptions options)
    : parent_(parent), listPorts_(std::move(listPorts)), options_(options) {}

lomvara::Result<std::vector<std::string>> QtSearchRunner::listPorts() {
    auto ports = listPorts_();
    if (!ports.ok()) return ports.error();
    std::vector<std::string> paths;
    for (const lomvara::PortInfo& port : *ports) paths.push_back(port.path);
    return paths;
}

lomvara::SearchResult QtSearchRunner::search(std::vector<std::string> ports,
                                             lomvara::PortOpener& opener) {
    // The worker uses these locals by reference, so they are declared before it and outlive it.
    ProgressSnapshot snapshot;
    std::stop_source stop;
    SearchDialog dialog(parent_, snapshot, stop);
    // The worker writes this without a lock; that holds because it is read again only after the
    // join.
    lomvara::SearchResult result = lomvara::SearchCancelled{};

    std::jthread worker([&] {
        result = lomvara::SearchPrinter(
            std::move(ports), opener, options_,
            [&](const lomvara::SearchProgress& progress) { snapshot.store(progress); },
            stop.get_token());
        // Widgets belong to the GUI thread, so done() is queued to run there. Being queued, it
        // also waits for exec() if the search ends before the dialog's loop has started.
        QMetaObject::invokeMethod(&dialog, [&dialog] { dialog.done(QDialog::Accepted); },
                                  Qt::QueuedConnection);
    });
    dialog.exec();
    // The dialog's loop can also end because the application is quitting.
    stop.request_stop();
    // Left to the jthread's destructor, the join would come after the return had already read the
    // result.
    worker.join();
    return result;
}
