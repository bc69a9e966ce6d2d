#pragma once
// The main window's status bar: the last action's result on the left, on two lines when one
// is not enough rather than widen the fixed window; beside it what the window offers; the live
// connection on the right, always. It shows what it is told; a press on an offer hands its
// address back.

#include <QString>

#include <functional>

#include "i18n/message.h"
#include "window/printer_session.h"

class QLabel;
class QPushButton;
class QStatusBar;
class QWidget;
class ResultLabel;

class StatusBar final {
public:
    using ConnectAt = std::function<void(const lomvara::PrinterAddress&)>;

    // Fills the bar; a press on either offer calls connectAt with where it connects.
    StatusBar(QStatusBar* bar, ConnectAt connectAt);

    // With the time it is shown at.
    void showResult(const QString& result);
    void showConnection(const lomvara::Message& status);
    void showOffers(const lomvara::StatusOffers& offers);

private:
    void buildOffer();
    void buildLastPrinter();

    QStatusBar* bar_;
    ConnectAt connectAt_;
    lomvara::StatusOffers shown_;  // what a press connects to
    int margin_;
    ResultLabel* result_ = nullptr;
    QLabel* connection_ = nullptr;
    QWidget* offerBox_ = nullptr;
    QPushButton* offerConnect_ = nullptr;  // shown with a result that offers to connect
    QPushButton* lastPrinter_ = nullptr;   // shown while it has a printer to offer
};
