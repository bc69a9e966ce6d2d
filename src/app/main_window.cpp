/*
 * Builds the main window and joins its widgets to the printer logic, which works on the window
 * through the form methods below and the shared context_. Button clicks, menu commands and the
 * findings of the two watch timers go through runHandler(), which opens and closes the action,
 * turns an exception into a message and refreshes the status bar. While it runs, handlerRunning_
 * keeps the watches from starting work of their own, even when a dialog or runAside() spins a
 * nested event loop. Fields and buttons are stored by enum value as they are built, and the rest
 * of the code finds them that way.
 */
#include "main_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "about_program.h"
#include "command_field.h"
#include "default_mark.h"
#include "base/machine.h"
#include "base/version.h"
#include "language_setup.h"
#include "exchange_log_window.h"
#include "help_document.h"
#include "help_window.h"
#include "plain_text.h"
#include "port_combo_box.h"
#include "settings_file_dialogs.h"
#include "status_bar.h"
#include "search_dialog.h"
#include "window_keys.h"
#include "window/auto_settings.h"
#include "window/connection.h"
#include "printer_menu.h"
#include "test_receipt_dialog.h"
#include "window/printer_checks.h"
#include "window/raw_command.h"
#include "window/settings_file_commands.h"
#include "window/settings_write.h"
#include "window/states.h"
#include "window/unplugged_adapter.h"

using lomvara::Control;
using lomvara::PrinterSetting;
using lomvara::StateButton;

using lomvara::MessageId;

namespace {

// The length is passed along because a string_view need not end in a null character.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A field is announced by the text of its labels, read as one sentence.
void labelField(QWidget* field, std::initializer_list<QLabel*> labels) {
    QStringList texts;
    for (QLabel* label : labels) {
        label->setBuddy(field);
        texts << label->text();
    }
    // Line breaks inside a caption become single spaces: the labels "A\nB" and "C" are announced
    // as "A B C".
    field->setAccessibleName(texts.join(QLatin1Char(' ')).simplified());
}

// Well within the second in which an unplugged adapter is to be noticed; a look costs one
// system call.
constexpr std::chrono::milliseconds kPortWatchInterval{250};
// Listing the ports costs more (sysfs, udev, or Windows' device registry).
constexpr std::chrono::milliseconds kPortListWatchInterval{1000};

// Measured in zeros of the widget's own font, so the field widths derived from it grow with the
// font.
int textWidth(const QWidget* widget, int digits) {
    return widget->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0')));
}

}  // namespace

void SetApplicationIdentity() {
    QApplication::setApplicationName(QStringLiteral("Lomvara"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lomvara"));
    QApplication::setApplicationVersion(fromUtf8(lomvara::kVersion));
}

// With no store passed in, the window's own ownMemory_ serves both as the last printer's store and
// as the window memory.
TForm1::TForm1(lomvara::PortOpener& opener, PortLister listPorts, QWidget* parent)
    : TForm1(opener, std::move(listPorts), ownMemory_, ownMemory_, parent) {}

TForm1::TForm1(lomvara::PortOpener& opener, PortLister listPorts,
               lomvara::LastPrinterStore& lastPrinter, QWidget* parent)
    : TForm1(opener, std::move(listPorts), lastPrinter, ownMemory_, parent) {}

TForm1::TForm1(lomvara::PortOpener& opener, PortLister listPorts, WindowMemory& memory, QWidget* parent)
    : TForm1(opener, std::move(listPorts), memory, memory, parent) {}

// The other constructors end here. The context gets this window as its form and recordingOpener_
// in place of the plain opener, so what the printer logic opens passes through the recorder that
// was given log_.
TForm1::TForm1(lomvara::PortOpener& opener, PortLister listPorts,
               lomvara::LastPrinterStore& lastPrinter, WindowMemory& memory, QWidget* parent)
    : QMainWindow(parent),
      recordingOpener_(opener, log_),
      memory_(memory),
      context_{*this, recordingOpener_, recordingClock_, &lastPrinter},
      listPorts_(std::move(listPorts)),
      fileDialogs_(std::make_unique<SettingsFileDialogs>(this, memory_)) {
    setObjectName(QStringLiteral("Form1"));
    log_.setWallClock(lomvara::LocalDateTime);
    setWindowTitle(Text(MessageId::MainWindowTitle));
    // The order of these steps counts. buildMenu() ties the printer entries to the cut button made
    // by buildWidgets(), showStatus() dereferences statusBar_, and applyTabOrder() looks up
    // fields, buttons and commandField_, which must all exist by then.
    buildWidgets();
    buildMenu();
    statusBar_ = std::make_unique<StatusBar>(statusBar(), [this](const lomvara::PrinterAddress& address) {
        ButtonConnectAtOfferClick(address);
    });
    showStatus();
    applyTabOrder();
    lomvara::SetDisconnectedState(*this);
    connectHandlers();
    startWatches();
    // Not resizable by dragging, yet sized by the layouts to whatever font is in use.
    setFixedSize(sizeHint());
    centreOnScreen();
    // Run from the event loop, once the window is shown, so that a failure's message stands
    // over the window instead of appearing alone before it.
    QTimer::singleShot(0, this, &TForm1::OnCreate);
}

TForm1::~TForm1() {
    // A log window still open at this point has its place stored here, while both it and memory_
    // can still be used; one never made or already hidden is skipped.
    if (logWindow_ && logWindow_->isVisible()) memory_.setLogWindowGeometry(logWindow_->saveGeometry());
}

// ---- Handlers --------------------------------------------------------------------------

// The menu's actions are bound where buildMenu() makes them.
void TForm1::connectHandlers() {
    // The ports are listed again just before the list drops down, so it opens on the current ports
    // rather than on the last tick of the list watch.
    connect(ComboBoxPorts, &PortComboBox::aboutToShowPopup, this,
            [this] { runHandler([this] { fillPortList(); }); });
    const std::pair<StateButton, void (TForm1::*)()> clickHandlers[] = {
        {StateButton::ButtonAutoSettings, &TForm1::ButtonAutoSettingsClick},
        {StateButton::ButtonConnectPrinter, &TForm1::ButtonConnectPrinterClick},
        {StateButton::ButtonDisconnectPrinter, &TForm1::ButtonDisconnectPrinterClick},
        {StateButton::ButtonSetSettingsPrinter, &TForm1::ButtonSetSettingsPrinterClick},
        {StateButton::ButtonCut, &TForm1::ButtonCutClick},
        {StateButton::ButtonSetCmd, &TForm1::ButtonSetCmdClick},
    };
    for (const auto& [stateButton, slot] : clickHandlers)
        connect(button(stateButton), &QPushButton::clicked, this, slot);
}

// Runs one action from start to end. Calls can nest: only the outermost one calls BeginAction()
// and EndAction(), while an inner one still catches its own exceptions and refreshes the status.
// The old flag is put back rather than cleared, so an inner call that ends does not let the
// watches in while the outer one is still at work.
void TForm1::runHandler(const std::function<void()>& handler) {
    const bool outer = std::exchange(handlerRunning_, true);
    // A running count shows whether this handler reported anything: if it stood at 4 and the
    // handler shows one result, 5 differs from 4 and EndAction() is told true.
    const int resultsBefore = resultsShown_;
    if (!outer) lomvara::BeginAction(context_);
    try {
        handler();
    } catch (const std::exception& error) {
        ShowPlainMessage(this, QString::fromUtf8(error.what()), QMessageBox::Critical);
    }
    handlerRunning_ = outer;
    // Reached after a caught exception as well. The message box from the catch block does not
    // raise resultsShown_, so a handler that threw before reporting anything ends with false here.
    if (!outer) lomvara::EndAction(context_, resultsShown_ != resultsBefore);
    // Every change of the port happens inside a handler.
    showStatus();
}

// Lets a slot name a function of the printer logic directly; the function is called with this
// window's context_.
void TForm1::runHandler(void (*handler)(lomvara::WindowContext&)) {
    runHandler([this, handler] { handler(context_); });
}

void TForm1::showStatus() {
    statusBar_->showConnection(lomvara::ConnectionStatus(context_));
    lomvara::ShowOffers(context_);
}

void TForm1::OnCreate() {
    runHandler([this] {
        // Told in the status bar, not in a message box, so start-up goes on to the command field
        // and the port list without waiting for an answer.
        if (const auto failure = memory_.failure())
            showResult({MessageId::ResultMemoryUnavailable, {{"file", failure->toStdString()}}});
        commandField_->loadRememberedFile();
        fillPortList();
    });
}

void TForm1::ButtonAutoSettingsClick() {
    runHandler([this] {
        // Listed afresh at every press, so an adapter plugged in a moment ago is searched too.
        QtSearchRunner runner(this, listPorts_);
        lomvara::DetectAndConnect(context_, runner);
    });
}

void TForm1::ButtonConnectPrinterClick() { runHandler(lomvara::ConnectPrinter); }

// The offer to follow a moved printer or a returned adapter, or the printer last seen.
void TForm1::ButtonConnectAtOfferClick(const lomvara::PrinterAddress& address) {
    // The address is captured by copy, so it stays valid even if the offer it came from is
    // replaced while the connection is being made.
    runHandler([this, address] { lomvara::ConnectAt(context_, address); });
}
void TForm1::ButtonDisconnectPrinterClick() { runHandler(lomvara::DisconnectPrinter); }
void TForm1::ButtonSetSettingsPrinterClick() { runHandler(lomvara::WritePrinterSettings); }
void TForm1::ButtonCutClick() { runHandler(lomvara::SendFullCut); }
void TForm1::ButtonSetCmdClick() { runHandler(lomvara::SendHexCommand); }
void TForm1::N5Click() { runHandler(lomvara::OpenSettingsFile); }
void TForm1::N6Click() { runHandler(lomvara::SaveSettingsFile); }

void TForm1::N7Click() {
    runHandler([this] { close(); });
}

void TForm1::N3Click() {
    runHandler([this] { ShowHelp(helpWindow_, this); });
}

void TForm1::N2Click() {
    runHandler([this] {
        if (!Form2) Form2 = new TForm2(this);  // kept hidden after, so it reopens where it was
        // exec() returns only when the dialog closes. Until then handlerRunning_ stays set, so
        // both watches return at once although their timers go on ticking.
        Form2->exec();
    });
}

void TForm1::N9Click() {
    runHandler([this] {
        // This callback outlives the handler: a save is made later, from the log window, so the
        // result goes straight to showResult() with no action opened around it.
        ShowExchangeLog(logWindow_, log_, memory_, this, [this](int lines, const QString& path) {
            showResult({MessageId::ResultLogSaved, {{"count", static_cast<long long>(lines)}, {"file", path.toStdString()}}});
        });
    });
}

void TForm1::PrintTestReceiptClick() {
    runHandler([this] { AskAndPrintTestReceipt(this, context_, memory_); });
}

void TForm1::PrinterStatusClick() { runHandler(lomvara::ShowPrinterStatus); }

// When the listing fails, the user gets its message and the entries listed before stay in the
// field.
void TForm1::fillPortList() {
    auto ports = listPorts_();
    if (!ports.ok()) {
        showMessage(ports.error().message);
        return;
    }
    showPortList(*ports);
}

// The text in the field, chosen or typed, stays as it is, and so does the place typed at.
void TForm1::showPortList(const std::vector<lomvara::PortInfo>& ports) {
    const QString typed = ComboBoxPorts->currentText();
    const int cursor = ComboBoxPorts->lineEdit()->cursorPosition();
    ComboBoxPorts->clear();
    for (const lomvara::PortInfo& port : ports) {
        ComboBoxPorts->addItem(QString::fromStdString(port.path));
        ComboBoxPorts->setItemData(ComboBoxPorts->count() - 1,
                                   PlainToolTip(QString::fromStdString(port.description)), Qt::ToolTipRole);
    }
    // Adding the first item to an empty combo box selects it, which overwrites the edit text. With
    // "COM3" typed, the cursor at 3 and only COM1 found, the field would now read "COM1"; -1 drops
    // that choice, setEditText() brings "COM3" back, and the cursor is set last because setting
    // the text moves it to the end.
    ComboBoxPorts->setCurrentIndex(-1);
    ComboBoxPorts->setEditText(typed);
    ComboBoxPorts->lineEdit()->setCursorPosition(cursor);
    // watchPortList() compares its next listing with this one and rebuilds the field only when
    // they differ.
    listed_ = ports;
}

// The port list follows adapters plugged in and pulled out, and a connected port's adapter
// pulled out is noticed at once rather than at the next action.
void TForm1::startWatches() {
    // Both timers belong to the window and tick in its thread, also inside the nested loop of a
    // dialog or of runAside(); hence the handlerRunning_ check in each slot.
    auto* portWatch = new QTimer(this);
    connect(portWatch, &QTimer::timeout, this, &TForm1::watchPort);
    portWatch->start(kPortWatchInterval);
    auto* listWatch = new QTimer(this);
    connect(listWatch, &QTimer::timeout, this, &TForm1::watchPortList);
    listWatch->start(kPortListWatchInterval);
}

// The device is checked before runHandler() is entered, so the four quiet ticks a second neither
// open an action nor redraw the status.
void TForm1::watchPort() {
    if (!handlerRunning_ && context_.session.deviceGone())
        runHandler(lomvara::DisconnectUnpluggedAdapter);
}

void TForm1::watchPortList() {
    if (handlerRunning_) return;
    const auto ports = listPorts_();
    // A list that fails is said when the user opens it, not every second.
    if (!ports.ok()) return;
    // An open list is not changed under the user's pointer; the next look catches up.
    if (*ports != listed_ && !ComboBoxPorts->view()->isVisible()) showPortList(*ports);
    const auto exists = [](const std::string& device) { return QFileInfo::exists(QString::fromStdString(device)); };
    // Asked on each successful listing, even when the list is unchanged or stands open. No action
    // begins unless the session names an adapter that has come back.
    if (const auto back = context_.session.adapterBack(*ports, exists))
        runHandler([this, at = *back] { lomvara::WelcomeBackAdapter(context_, at); });
}

// ---- lomvara::Form ---------------------------------------------------------------------

QWidget* TForm1::field(Control control) const {
    // The enum value is the index under which the widget was stored when it was built; at() throws
    // if the value lies beyond the table.
    return fields_.at(static_cast<std::size_t>(control));
}

// Whatever is not a combo box is cast to QLineEdit unchecked, so a new kind of field needs a
// branch of its own here and in setText().
std::string TForm1::text(Control control) const {
    QWidget* widget = field(control);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText().toStdString();
    return static_cast<QLineEdit*>(widget)->text().toStdString();
}

// For a combo box only the edit text changes: a value missing from its list is shown all the same,
// and the list's current entry stays as it was.
void TForm1::setText(Control control, const std::string& text) {
    QWidget* widget = field(control);
    const QString value = QString::fromStdString(text);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setEditText(value);
    else
        static_cast<QLineEdit*>(widget)->setText(value);
}

QPushButton* TForm1::button(StateButton stateButton) const {
    return buttons_.at(static_cast<std::size_t>(stateButton));
}

void TForm1::setEnabled(StateButton stateButton, bool enabled) {
    button(stateButton)->setEnabled(enabled);
}

void TForm1::markDefault(Control control, bool marked) { MarkDefault(field(control), marked); }

bool TForm1::isMarkedDefault(Control control) const { return IsMarkedDefault(field(control)); }

bool TForm1::isEnabled(StateButton stateButton) const { return button(stateButton)->isEnabled(); }

void TForm1::showMessage(const lomvara::Message& message) {
    const QString text = Text(message);
    ++resultsShown_;
    // The status bar has room for one line, so it gets the text up to the first line break, while
    // the box gets all of it: "Port busy\nClose the other program" leaves "Port busy" below.
    statusBar_->showResult(text.section(QLatin1Char('\n'), 0, 0));
    ShowPlainMessage(this, text);
}

bool TForm1::confirm(const lomvara::Message& question, const lomvara::Message& goAhead) {
    // Enter and Esc both keep the printer where it is: going ahead takes a deliberate press.
    return AskPlainQuestion(this, Text(question), Text(goAhead), QMessageBox::Cancel);
}

// The quiet counterpart of showMessage(): no box opens, yet it counts as a result, so runHandler()
// reports the action as having said something.
void TForm1::showResult(const lomvara::Message& message) {
    ++resultsShown_;
    statusBar_->showResult(Text(message));
}

void TForm1::showOffers(const lomvara::StatusOffers& offers) { statusBar_->showOffers(offers); }

std::optional<std::string> TForm1::askOpenFileName() {
    return fileDialogs_->askOpenFileName();
}

std::optional<std::string> TForm1::askSaveFileName() {
    return fileDialogs_->askSaveFileName();
}

// Blocks its caller until the work is done, but keeps this thread's event loop turning so the
// window repaints. The work runs on another thread and must not touch widgets. Whatever it throws
// is carried over and thrown again here, where runHandler() can catch a std::exception.
void TForm1::runAside(const std::function<void()>& work) {
    QEventLoop loop;
    std::exception_ptr failure;
    std::jthread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, because work that finishes before loop.exec() starts would otherwise quit a loop
        // not yet running, and the wait would never end. It stands after the catch block so that
        // failed work ends the loop too.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Painting goes on; a click meanwhile waits until the work is done.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The worker may still be leaving invokeMethod() when the loop ends. Joining first makes sure
    // it is done with loop and failure before failure is read and both go out of scope.
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

// Qt stacks override cursors, so each call with true needs one with false; a missing one would
// leave the wait cursor on.
void TForm1::setBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

void TForm1::openRecentFile(const QString& path) {
    runHandler([this, path] {
        // The path is remembered before the file is loaded, whatever comes of the loading. The
        // captured copy keeps it valid while the list of recent files changes.
        memory_.addRecentFile(path);
        lomvara::LoadSettingsFile(context_, path.toStdString());
    });
}

// ---- Widgets ---------------------------------------------------------------------------

QComboBox* TForm1::addComboBox(Control control, PrinterSetting accepted) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(fromUtf8(lomvara::ControlName(control)));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (std::string_view text : lomvara::AcceptedTexts(accepted)) combo->addItem(fromUtf8(text));
    // Adding the texts has selected the first of them; without this the field would start with a
    // value nobody has read or chosen.
    combo->setCurrentIndex(-1);
    fields_.at(static_cast<std::size_t>(control)) = combo;
    return combo;
}

QLineEdit* TForm1::addEdit(Control control) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(fromUtf8(lomvara::ControlName(control)));
    fields_.at(static_cast<std::size_t>(control)) = edit;
    return edit;
}

// A setting that accepts texts from a list gets a combo box showing them, the others an edit.
QWidget* TForm1::addSettingField(PrinterSetting setting) {
    // The setting's number picks its control from the table, and the widget is then stored under
    // that control, so text() and setText() find it.
    const Control control = lomvara::kPrinterSettingsFields.at(static_cast<std::size_t>(setting));
    if (lomvara::AcceptedTexts(setting).empty()) return addEdit(control);
    return addComboBox(control, setting);
}

QPushButton* TForm1::addButton(StateButton stateButton, const QString& caption) {
    auto* widget = new QPushButton(caption, this);
    widget->setObjectName(fromUtf8(lomvara::StateButtonName(stateButton)));
    widget->setAutoDefault(false);
    buttons_.at(static_cast<std::size_t>(stateButton)) = widget;
    return widget;
}

QLabel* TForm1::addLabel(const char* name, const QString& caption) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void TForm1::addAction(QMenu* menu, const char* name, const QString& caption,
                       const QKeySequence& shortcut, void (TForm1::*slot)()) {
    // An empty key sequence leaves the entry without a shortcut, as with the test receipt and the
    // printer status.
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, slot);
}

void TForm1::addOption(QMenu* menu, const char* name, const QString& caption, bool on,
                       const std::function<void(bool)>& set) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    // Set before the signal is connected, so showing the remembered choice does not call set and
    // write it back to the memory.
    action->setChecked(on);
    connect(action, &QAction::toggled, this, set);
}

void TForm1::buildWidgets() {
    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    columns->addWidget(buildLeftColumn(), 0, Qt::AlignTop);
    columns->addWidget(buildPrinterSettingsGroup());
    setCentralWidget(central);
}

// The widgets are created as children of the window and move to the column once its layouts take
// them in; the pointers in fields_ and buttons_ stay valid through that.
QWidget* TForm1::buildLeftColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    layout->addWidget(addButton(StateButton::ButtonAutoSettings, Text(MessageId::ButtonAutoSettings)));

    // Built by hand rather than by addComboBox(): it needs the aboutToShowPopup signal of
    // PortComboBox, and its entries come from the port listing, not from a setting's accepted
    // texts.
    ComboBoxPorts = new PortComboBox(this);
    ComboBoxPorts->setObjectName(fromUtf8(lomvara::ControlName(Control::ComboBoxPorts)));
    ComboBoxPorts->setEditable(true);
    ComboBoxPorts->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxPorts->setMinimumWidth(textWidth(this, 14));
    fields_.at(static_cast<std::size_t>(Control::ComboBoxPorts)) = ComboBoxPorts;
    // Our side of the line offers what the printer's own port settings offer.
    QComboBox* baudRate = addComboBox(Control::ComboBoxBaudRate, PrinterSetting::BaudRate);
    QComboBox* bitData = addComboBox(Control::ComboBoxBitData, PrinterSetting::BitData);
    QComboBox* parity = addComboBox(Control::ComboBoxParity, PrinterSetting::Parity);

    auto* connection = new QGridLayout;
    const std::pair<QLabel*, QWidget*> rows[] = {
        {addLabel("StaticText1", Text(MessageId::LabelPort)), ComboBoxPorts},
        {addLabel("StaticText2", Text(MessageId::LabelSpeed)), baudRate},
        {addLabel("StaticText20", Text(MessageId::LabelDataBits)), bitData},
        {addLabel("StaticText19", Text(MessageId::LabelParity)), parity},
    };
    int row = 0;
    for (const auto& [label, widget] : rows) {
        labelField(widget, {label});
        connection->addWidget(label, row, 0);
        connection->addWidget(widget, row, 1);
        ++row;
    }
    connection->setColumnStretch(1, 1);
    layout->addSpacing(layout->spacing());
    layout->addLayout(connection);
    layout->addSpacing(2 * layout->spacing());

    layout->addWidget(addButton(StateButton::ButtonConnectPrinter, Text(MessageId::ButtonConnectPrinter)));
    layout->addWidget(addButton(StateButton::ButtonDisconnectPrinter, Text(MessageId::ButtonDisconnectPrinter)));
    layout->addSpacing(6 * layout->spacing());

    QLabel* commandTitle = addLabel("StaticText11", Text(MessageId::LabelHexCommand));
    QLabel* commandExample = addLabel("StaticText12", QStringLiteral("00 00 00 ..."));
    QLineEdit* command = addEdit(Control::EditCmd);
    QPushButton* send = addButton(StateButton::ButtonSetCmd, Text(MessageId::ButtonSetCmd));
    // Of the two callbacks, the first writes to the status bar alone, while the second also opens
    // a message box.
    commandField_ = new CommandField(
        command, send, memory_, this, [this](const lomvara::Message& said) { showResult(said); },
        [this](const lomvara::Message& said) { showMessage(said); });
    labelField(command, {commandTitle, commandExample});
    layout->addWidget(commandField_->listLabel());
    layout->addWidget(commandField_->list());
    // addLabel() aligns to the right, for labels standing in front of a field; these two stand
    // above theirs.
    for (QLabel* label : {commandTitle, commandExample}) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(label);
    }
    layout->addWidget(command);
    layout->addWidget(send);
    layout->addWidget(addButton(StateButton::ButtonCut, Text(MessageId::ButtonCut)));
    layout->addStretch();
    return column;
}

QGroupBox* TForm1::buildPrinterSettingsGroup() {
    auto* group = new QGroupBox(Text(MessageId::GroupPrinterSettings), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);

    // Three columns: labels, then the wide fields over columns 1-2, the narrow numeric
    // fields in column 2 alone with their long labels over columns 0-1. In PrinterSetting order.
    struct Row {
        // An initializer_list does not own its elements. They live as long as the rows array, so a
        // copied Row must not outlive it.
        std::initializer_list<QLabel*> labels;
        bool narrow;
    };
    const Row rows[] = {
        {{addLabel("StaticText4", Text(MessageId::LabelSetBaudRate))}, false},
        {{addLabel("StaticText6", Text(MessageId::LabelSetBitData))}, false},
        {{addLabel("StaticText7", Text(MessageId::LabelSetParity))}, false},
        {{addLabel("StaticText8", Text(MessageId::LabelControlFlow))}, false},
        {{addLabel("StaticText18", Text(MessageId::LabelWidthPaper))}, false},
        {{addLabel("StaticText9", Text(MessageId::LabelTypePaper))}, false},
        {{addLabel("StaticText10", Text(MessageId::LabelLengthPaperBeforeCut))}, true},
        {{addLabel("StaticText3", Text(MessageId::LabelRetraction)),
          addLabel("StaticText21", Text(MessageId::LabelRetractionOff))}, true},
        {{addLabel("StaticText5", Text(MessageId::LabelTimePresenting))}, true},
        {{addLabel("StaticText13", Text(MessageId::LabelHeightPrintedLine)),
          addLabel("StaticText14", Text(MessageId::LabelHeightPrintedLineUnit))}, true},
        {{addLabel("StaticText15", Text(MessageId::LabelLengthPaperBeforeStop)),
          addLabel("StaticText16", Text(MessageId::LabelLengthPaperBeforeStopUnit))}, true},
        {{addLabel("StaticText17", Text(MessageId::LabelIDPrinter))}, true},
    };
    // Catches a missing or surplus row but not two rows swapped: the loop below turns the position
    // into a PrinterSetting, so a swap would put labels beside the wrong fields.
    static_assert(std::size(rows) == lomvara::kPrinterSettingCount);

    const int wideWidth = textWidth(this, 12);
    const int narrowWidth = textWidth(this, 8);
    int row = 0;
    for (const Row& entry : rows) {
        QWidget* widget = addSettingField(static_cast<PrinterSetting>(row));
        UnmarkWhenEdited(widget);
        labelField(widget, entry.labels);
        auto* labels = new QVBoxLayout;
        labels->setSpacing(0);
        for (QLabel* label : entry.labels) labels->addWidget(label);
        // Row 6, the paper length before the cut, is narrow: its label spans columns 0 and 1 and
        // its field sits in column 2. Row 0, the speed, has its label in column 0 and its field
        // across columns 1 and 2.
        if (entry.narrow) {
            widget->setFixedWidth(narrowWidth);
            grid->addLayout(labels, row, 0, 1, 2);
            grid->addWidget(widget, row, 2);
        } else {
            widget->setMinimumWidth(wideWidth);
            grid->addLayout(labels, row, 0);
            grid->addWidget(widget, row, 1, 1, 2);
        }
        ++row;
    }
    // After twelve settings row is 12: that empty row takes up the spare height, which keeps the
    // fields together, and the button goes into row 13.
    grid->setRowStretch(row++, 1);

    grid->addWidget(addButton(StateButton::ButtonSetSettingsPrinter, Text(MessageId::ButtonSetSettingsPrinter)),
                    row, 0, 1, 3, Qt::AlignHCenter);
    return group;
}

void TForm1::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = bar->addMenu(Text(MessageId::MenuFile));
    file->setObjectName(QStringLiteral("N4"));
    addAction(file, "N5", Text(MessageId::MenuOpenSettings), QKeySequence(Qt::CTRL | Qt::Key_O),
              &TForm1::N5Click);
    addAction(file, "N6", Text(MessageId::MenuSaveSettings), QKeySequence(Qt::CTRL | Qt::Key_S),
              &TForm1::N6Click);
    fileDialogs_->addRecentFilesMenu(
        file, [this](const QString& path) { openRecentFile(path); },
        [this](const lomvara::Message& gone) { showResult(gone); });
    // Connected by hand because addAction() takes only methods of this class, and this entry calls
    // one of commandField_.
    QAction* openCommands = file->addAction(Text(MessageId::MenuOpenCommands));
    openCommands->setObjectName(QStringLiteral("OpenCommandsFile"));
    connect(openCommands, &QAction::triggered, this, [this] { runHandler([this] { commandField_->openCommandsFile(); }); });
    addAction(file, "N7", Text(MessageId::MenuExit), QKeySequence(Qt::ALT | Qt::Key_F4), &TForm1::N7Click);
    QMenu* view = bar->addMenu(Text(MessageId::MenuView));
    view->setObjectName(QStringLiteral("N8"));
    addAction(view, "N9", Text(MessageId::MenuExchangeLog), QKeySequence(Qt::CTRL | Qt::Key_L), &TForm1::N9Click);
    // The assignment inside the call loads the remembered choice into context_ and passes it on as
    // the initial tick; addOption() does not call the callback for that first state, so context_
    // would otherwise miss it.
    addOption(view, "ReadAnswer", Text(MessageId::MenuReadAnswer), context_.readAnswer = memory_.readAnswer(), [this](bool on) {
        context_.readAnswer = on;
        memory_.setReadAnswer(on);
    });
    addOption(view, "ReconnectAutomatically", Text(MessageId::MenuReconnectAutomatically),
              context_.reconnectAutomatically = memory_.reconnectAutomatically(), [this](bool on) {
                  context_.reconnectAutomatically = on;
                  memory_.setReconnectAutomatically(on);
              });
    QMenu* printer = bar->addMenu(Text(MessageId::MenuPrinter));
    printer->setObjectName(QStringLiteral("MenuPrinter"));
    addAction(printer, "PrintTestReceipt", Text(MessageId::MenuPrintTestReceipt), QKeySequence(),
              &TForm1::PrintTestReceiptClick);
    addAction(printer, "PrinterStatus", Text(MessageId::MenuPrinterStatus), QKeySequence(),
              &TForm1::PrinterStatusClick);
    // Has to follow both entries, since actions() returns those added so far; an entry added after
    // this line would not be covered.
    EnableWhileEnabled(printer->actions(), button(StateButton::ButtonCut));
    QMenu* help = bar->addMenu(Text(MessageId::MenuHelp));
    help->setObjectName(QStringLiteral("N1"));
    addAction(help, "N3", Text(MessageId::MenuHelpContents), QKeySequence(Qt::Key_F1), &TForm1::N3Click);
    addAction(help, "N2", Text(MessageId::MenuAbout), QKeySequence(), &TForm1::N2Click);

    ReachMenuBarByKeyboard(this, bar);
}

// The Tab order the technicians know from the old tool, odd as it is: the connect button
// first, the group in the middle, data bits last.
void TForm1::applyTabOrder() {
    QWidget* const order[] = {
        button(StateButton::ButtonConnectPrinter), button(StateButton::ButtonAutoSettings),
        field(Control::ComboBoxPorts), field(Control::ComboBoxBaudRate),
        field(Control::ComboBoxSetBaudRate), field(Control::ComboBoxSetBitData),
        field(Control::ComboBoxSetParity), field(Control::ComboBoxControlFlow),
        field(Control::ComboBoxTypePaper), field(Control::EditLengthPaperBeforeCut),
        field(Control::ComboBoxTimePresenting), button(StateButton::ButtonSetSettingsPrinter),
        field(Control::EditRetraction), field(Control::EditHeightPrintedLine),
        field(Control::EditLengthPaperBeforeStop), field(Control::EditIDPrinter),
        field(Control::ComboBoxWidthPaper), button(StateButton::ButtonSetCmd),
        field(Control::EditCmd), button(StateButton::ButtonCut),
        button(StateButton::ButtonDisconnectPrinter), field(Control::ComboBoxParity),
        field(Control::ComboBoxBitData)};
    // Each call places one widget right after its neighbour, so the pairs must be linked from
    // front to back: i = 1 puts the automatic settings button after the connect button.
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    // The commands list came later than the order the technicians know: it goes last.
    QWidget::setTabOrder(order[std::size(order) - 1], commandField_->list());
}

void TForm1::centreOnScreen() {
    // Needs the final size, so the constructor calls it after setFixedSize(). On a free area of
    // 1920 by 1040 at 0,0 the centre is 959,519; a window of 600 by 500 has its own at 299,249 and
    // moves to 660,270. The window frame is not counted.
    const QRect area = screen()->availableGeometry();
    move(area.center() - rect().center());
}
