#pragma once
// The main window: the widgets, and the Form adapter through which the window logic reads
// and changes them. Every handler only calls into src/window.

#include <QMainWindow>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/result.h"
#include "protocol/command_set.h"
#include "serial/link.h"
#include "serial/port_list.h"
#include "trace/exchange_log.h"
#include "trace/recording_link.h"
#include "window/form.h"
#include "window_memory.h"
#include "window/last_printer.h"
#include "window/window_context.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class CommandField;
class PortComboBox;
class SettingsFileDialogs;
class StatusBar;
class TForm2;
class ExchangeLogWindow;
class HelpWindow;

// Name, display name and version, as the message boxes and the About box show them.
void SetApplicationIdentity();

class TForm1 final : public QMainWindow, public lomvara::Form {
    Q_OBJECT

public:
    using PortLister = std::function<lomvara::Result<std::vector<lomvara::PortInfo>>()>;

    // Without a store of its own, the window remembers the printer last seen while it runs.
    explicit TForm1(lomvara::PortOpener& opener, PortLister listPorts, QWidget* parent = nullptr);
    TForm1(lomvara::PortOpener& opener, PortLister listPorts, lomvara::LastPrinterStore& lastPrinter,
           QWidget* parent = nullptr);
    // Remembers what the user asks of it, and the printer last seen, in the store between runs.
    TForm1(lomvara::PortOpener& opener, PortLister listPorts, WindowMemory& memory, QWidget* parent = nullptr);
    ~TForm1() override;

    // lomvara::Form
    std::string text(lomvara::Control control) const override;
    void setText(lomvara::Control control, const std::string& text) override;
    void setEnabled(lomvara::StateButton button, bool enabled) override;
    bool isEnabled(lomvara::StateButton button) const override;
    void showMessage(const lomvara::Message& message) override;
    bool confirm(const lomvara::Message& question, const lomvara::Message& goAhead) override;
    void showOffers(const lomvara::StatusOffers& offers) override;
    void showResult(const lomvara::Message& message) override;
    void markDefault(lomvara::Control control, bool marked) override;
    bool isMarkedDefault(lomvara::Control control) const override;
    std::optional<std::string> askOpenFileName() override;
    std::optional<std::string> askSaveFileName() override;
    void runAside(const std::function<void()>& work) override;
    void setBusy(bool busy) override;

    lomvara::WindowContext& context() { return context_; }
    lomvara::ExchangeLog& exchangeLog() { return log_; }

private:
    TForm1(lomvara::PortOpener& opener, PortLister listPorts, lomvara::LastPrinterStore& lastPrinter,
           WindowMemory& memory, QWidget* parent);

    // Handlers, bound in connectHandlers().
    void OnCreate();
    void ButtonAutoSettingsClick();
    void ButtonConnectPrinterClick();
    void ButtonConnectAtOfferClick(const lomvara::PrinterAddress& address);
    void ButtonDisconnectPrinterClick();
    void ButtonSetSettingsPrinterClick();
    void ButtonCutClick();
    void ButtonSetCmdClick();
    void N5Click();
    void N6Click();
    void N7Click();
    void N3Click();
    void N2Click();
    void N9Click();
    void PrintTestReceiptClick();
    void PrinterStatusClick();
    void openRecentFile(const QString& path);
    // Between handlers, which may hold the port in a transfer.
    void watchPort();
    void watchPortList();

    // Runs a handler so that an escaped exception becomes an error box and the window goes on.
    void runHandler(const std::function<void()>& handler);
    // The same for a handler of src/window, which works on the window's context.
    void runHandler(void (*handler)(lomvara::WindowContext&));
    void connectHandlers();
    // The connection and the offers, as they are now.
    void showStatus();

    void buildWidgets();
    QWidget* buildLeftColumn();
    QGroupBox* buildPrinterSettingsGroup();
    void buildMenu();
    void applyTabOrder();
    void fillPortList();
    void showPortList(const std::vector<lomvara::PortInfo>& ports);
    void startWatches();
    void centreOnScreen();

    // A field named after its control and listing the texts it accepts, if any.
    QComboBox* addComboBox(lomvara::Control control, lomvara::PrinterSetting accepted);
    QLineEdit* addEdit(lomvara::Control control);
    QWidget* addSettingField(lomvara::PrinterSetting setting);
    QPushButton* addButton(lomvara::StateButton button, const QString& caption);
    QLabel* addLabel(const char* name, const QString& caption);
    void addAction(QMenu* menu, const char* name, const QString& caption,
                   const QKeySequence& shortcut, void (TForm1::*slot)());
    // A check item, checked as given, that tells `set` of each change.
    void addOption(QMenu* menu, const char* name, const QString& caption, bool on,
                   const std::function<void(bool)>& set);
    QWidget* field(lomvara::Control control) const;
    QPushButton* button(lomvara::StateButton button) const;

    lomvara::SystemClock clock_;
    // Every port the window opens, and every pause of a settings write, goes into the log;
    // declared before the context so the port's close is recorded while the log still exists.
    lomvara::ExchangeLog log_{clock_};
    lomvara::RecordingPortOpener recordingOpener_;
    lomvara::RecordingClock recordingClock_{clock_, log_};
    WindowMemory ownMemory_;  // a window built without a store remembers while it runs
    WindowMemory& memory_;
    lomvara::WindowContext context_;
    PortLister listPorts_;
    std::vector<lomvara::PortInfo> listed_;  // what the port field lists
    bool handlerRunning_ = false;
    int resultsShown_ = 0;  // tells whether a handler ended with a result of its own

    std::array<QWidget*, 17> fields_{};
    std::array<QPushButton*, 6> buttons_{};
    PortComboBox* ComboBoxPorts = nullptr;
    std::unique_ptr<SettingsFileDialogs> fileDialogs_;
    CommandField* commandField_ = nullptr;  // owned by the window
    TForm2* Form2 = nullptr;
    ExchangeLogWindow* logWindow_ = nullptr;  // made on first use
    HelpWindow* helpWindow_ = nullptr;        // made on first use
    std::unique_ptr<StatusBar> statusBar_;
};
