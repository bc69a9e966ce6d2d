#pragma once
// The main window's status bar: the last action's result on a line of the window's width, two
// lines high when one is not enough rather than widen the fixed window; below it, on a line of
// their own, what the window offers and the live connection. It shows what it is told; a press
// on an offer hands its address back.

#include <QString>

#include <functional>

#include "i18n/message.h"
#include "window/printer_session.h"

class QLabel;
class QPushButton;
class QStatusBar;
class QVBoxLayout;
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
    // A line of its own, of the bar's width, between the result and the offers.
    void addLine(QWidget* line);

private:
    QWidget* buildStateLine(QWidget* parent);
    void buildOffer(QWidget* parent);
    void buildLastPrinter(QWidget* parent);
    // The printer last seen's caption, cut in the middle to the room its line leaves it.
    QString fittedLastPrinter() const;

    QStatusBar* bar_;
    ConnectAt connectAt_;
    lomvara::StatusOffers shown_;  // what a press connects to
    QString lastPrinterCaption_;
    int margin_;
    QVBoxLayout* lines_ = nullptr;
    ResultLabel* result_ = nullptr;
    QLabel* connection_ = nullptr;
    QWidget* offerBox_ = nullptr;
    QPushButton* offerConnect_ = nullptr;  // shown with a result that offers to connect
    QPushButton* lastPrinter_ = nullptr;   // shown while it has a printer to offer
};
