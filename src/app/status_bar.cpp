#include "status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>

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

}  // namespace

StatusBar::StatusBar(QStatusBar* bar, ConnectAt connectAt)
    : bar_(bar),
      connectAt_(std::move(connectAt)),
      // The fixed window's edge would touch the text otherwise.
      margin_(bar->fontMetrics().averageCharWidth()) {
    bar_->setSizeGripEnabled(false);
    result_ = new ResultLabel(bar_);
    result_->setObjectName(QStringLiteral("StatusResult"));
    result_->setContentsMargins(margin_, 0, margin_, 0);
    connection_ = MakePlain(new QLabel(bar_));
    connection_->setObjectName(QStringLiteral("StatusConnection"));
    connection_->setContentsMargins(margin_, 0, margin_, 0);
    buildOffer();
    buildLastPrinter();
    bar_->addWidget(result_, 1);
    bar_->addPermanentWidget(offerBox_);
    bar_->addPermanentWidget(lastPrinter_);
    bar_->addPermanentWidget(connection_);
}

// In a box of its own, so that it keeps off the window's edge as the labels do.
void StatusBar::buildOffer() {
    offerBox_ = new QWidget(bar_);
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
void StatusBar::buildLastPrinter() {
    lastPrinter_ = new QPushButton(bar_);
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

// The offer to connect takes the place of "Не подключено", which it says as well, so the
// result beside it keeps room for two full lines.
void StatusBar::showOffers(const lomvara::StatusOffers& offers) {
    shown_ = offers;
    const auto& connectAt = offers.connectAt;
    offerConnect_->setText(connectAt ? Text(lomvara::ConnectAtCaption(*connectAt)) : QString());
    const auto& lastPrinter = offers.lastPrinter;
    lastPrinter_->setText(lastPrinter ? Text(lomvara::LastPrinterCaption(*lastPrinter)) : QString());
    showOnly({{offerBox_, connectAt.has_value()},
              {connection_, !connectAt},
              {lastPrinter_, lastPrinter.has_value()}});
}
