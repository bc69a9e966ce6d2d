#include "status_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>
#include <QVBoxLayout>

#include <functional>
#include <initializer_list>
#include <utility>

#include "language_setup.h"
#include "plain_text.h"
#include "result_label.h"
#include "window/connection.h"

namespace {

// Showing a widget lays the bar out at once, hiding one only at the next turn of the event
// loop: what goes is hidden first, so that the layout made at once leaves it out.
void showOnly(std::initializer_list<std::pair<QWidget*, bool>> widgets) {
    for (const auto& [widget, shown] : widgets)
        if (!shown) widget->hide();
    for (const auto& [widget, shown] : widgets)
        if (shown) widget->show();
}

// Calls back when the watched widget changes its size.
class ResizeWatch final : public QObject {
public:
    ResizeWatch(QWidget* watched, std::function<void()> resized)
        : QObject(watched), resized_(std::move(resized)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) resized_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> resized_;
};

}  // namespace

StatusBar::StatusBar(QStatusBar* bar, ConnectAt connectAt)
    : bar_(bar),
      connectAt_(std::move(connectAt)),
      // The fixed window's edge would touch the text otherwise.
      margin_(bar->fontMetrics().averageCharWidth()) {
    bar_->setSizeGripEnabled(false);
    auto* lines = new QWidget(bar_);
    lines_ = new QVBoxLayout(lines);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(0);
    result_ = new ResultLabel(lines);
    result_->setObjectName(QStringLiteral("StatusResult"));
    result_->setContentsMargins(margin_, 0, margin_, 0);
    lines_->addWidget(result_);
    lines_->addWidget(buildStateLine(lines));
    bar_->addWidget(lines, 1);
    // The bar has its width only once the window is laid out.
    new ResizeWatch(bar_, [this] { lastPrinter_->setText(fittedLastPrinter()); });
}

// The offers and the connection below the result, so that they never take its width.
QWidget* StatusBar::buildStateLine(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("StatusStateLine"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connection_ = MakePlain(new QLabel(line));
    connection_->setObjectName(QStringLiteral("StatusConnection"));
    connection_->setContentsMargins(margin_, 0, margin_, 0);
    buildOffer(line);
    buildLastPrinter(line);
    layout->addWidget(offerBox_);
    layout->addWidget(lastPrinter_);
    layout->addStretch(1);
    layout->addWidget(connection_);
    return line;
}

void StatusBar::addLine(QWidget* line) { lines_->insertWidget(lines_->count() - 1, line); }

// In a box of its own, so that it keeps off the window's edge as the labels do.
void StatusBar::buildOffer(QWidget* parent) {
    offerBox_ = new QWidget(parent);
    auto* layout = new QHBoxLayout(offerBox_);
    layout->setContentsMargins(margin_, 0, margin_, 0);
    offerConnect_ = new QPushButton(offerBox_);
    offerConnect_->setObjectName(QStringLiteral("ButtonConnectAtOffer"));
    offerConnect_->setAutoDefault(false);
    layout->addWidget(offerConnect_);
    offerBox_->hide();
    QObject::connect(offerConnect_, &QPushButton::clicked, bar_, [this] {
        if (shown_.connectAt) connectAt_(*shown_.connectAt);
    });
}

// A button's text is never markup: the port's name shows as it is.
void StatusBar::buildLastPrinter(QWidget* parent) {
    lastPrinter_ = new QPushButton(parent);
    lastPrinter_->setObjectName(QStringLiteral("ButtonLastPrinter"));
    lastPrinter_->setFlat(true);
    // A flat button draws no focus of its own in most styles: a Tab onto it must show.
    lastPrinter_->setStyleSheet(QStringLiteral("QPushButton:focus { border: 1px solid palette(highlight); }"));
    lastPrinter_->hide();
    QObject::connect(lastPrinter_, &QPushButton::clicked, bar_, [this] {
        if (shown_.lastPrinter) connectAt_(*shown_.lastPrinter);
    });
}

void StatusBar::showResult(const QString& result) {
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    result_->setResult(time + QStringLiteral("  ") + result);
}

void StatusBar::showConnection(const lomvara::Message& status) { connection_->setText(Text(status)); }

// The offer to connect takes the place of "Не подключено", which it says as well. The printer
// last seen shares its line with the connection: a long port name is cut to the room left, the
// whole of it in the tooltip.
void StatusBar::showOffers(const lomvara::StatusOffers& offers) {
    shown_ = offers;
    const auto& connectAt = offers.connectAt;
    offerConnect_->setText(connectAt ? Text(lomvara::ConnectAtCaption(*connectAt)) : QString());
    const auto& lastPrinter = offers.lastPrinter;
    lastPrinterCaption_ = lastPrinter ? Text(lomvara::LastPrinterCaption(*lastPrinter)) : QString();
    lastPrinter_->setToolTip(PlainToolTip(lastPrinterCaption_));
    lastPrinter_->setText(fittedLastPrinter());
    showOnly({{offerBox_, connectAt.has_value()},
              {connection_, !connectAt},
              {lastPrinter_, lastPrinter.has_value()}});
}

QString StatusBar::fittedLastPrinter() const {
    const QFontMetrics metrics = lastPrinter_->fontMetrics();
    const int padding = lastPrinter_->sizeHint().width() - metrics.horizontalAdvance(lastPrinter_->text());
    const int room = bar_->contentsRect().width() - connection_->sizeHint().width() - padding - 2 * margin_;
    return metrics.elidedText(lastPrinterCaption_, Qt::ElideMiddle, room);
}
