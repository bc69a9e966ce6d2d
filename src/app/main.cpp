#include "main.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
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
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

#include "about_program.h"
#include "language_setup.h"
#include "port_combo_box.h"
#include "search_dialog.h"
#include "window/auto_settings.h"
#include "window/connection.h"
#include "window/raw_command.h"
#include "window/settings_file_commands.h"
#include "window/settings_write.h"
#include "window/states.h"

using lomvara::Control;
using lomvara::StateButton;

using lomvara::MessageId;

namespace {

const QStringList kBaudRates = {"2400", "4800", "9600", "19200", "38400", "57600", "115200"};
const QStringList kDataBits = {"7", "8"};
const QStringList kParities = {"No", "Odd", "Even"};
const QStringList kFlowControls = {"No", "Xon/Xoff", "Hardware"};
const QStringList kPaperWidths = {"60", "80"};
const QStringList kContrasts = {"0", "1", "2", "3", "4", "5"};
const QStringList kEjectLengths = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// The help page of the window's language.
QString helpDocumentName() {
    return lomvara::CurrentLanguage() == lomvara::Language::English ? QStringLiteral("help.en.html")
                                                                    : QStringLiteral("help.html");
}

// The current directory comes first, as the technician may keep a help of his own next to
// his settings files; then the copy beside the program, then the installed one (found from
// the program's own place first, so a package unpacked under another prefix still has help).
QString findHelpDocument() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QStringList folders = {QDir::currentPath(), programFolder,
                                 QDir(programFolder).filePath(QStringLiteral("../share/lomvara")),
                                 QStringLiteral(LOMVARA_DATA_DIR)};
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder).filePath(helpDocumentName()));
        if (candidate.isFile()) return candidate.absoluteFilePath();
    }
    return {};
}

// A field is announced by the text of its labels, read as one sentence.
void labelField(QWidget* field, std::initializer_list<QLabel*> labels) {
    QStringList texts;
    for (QLabel* label : labels) {
        label->setBuddy(field);
        texts << label->text();
    }
    field->setAccessibleName(texts.join(QLatin1Char(' ')).simplified());
}

int textWidth(const QWidget* widget, int digits) {
    return widget->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0')));
}

}  // namespace

void SetApplicationIdentity() {
    QApplication::setApplicationName(QStringLiteral("Lomvara"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lomvara"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
}

TForm1::TForm1(lomvara::PortOpener& opener, PortLister listPorts, QWidget* parent)
    : QMainWindow(parent),
      context_{*this, opener, clock_, nullptr},
      listPorts_(std::move(listPorts)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Text(MessageId::MainWindowTitle));
    buildWidgets();
    buildMenu();
    applyTabOrder();
    lomvara::SetDisconnectedState(*this);
    connectHandlers();
    // Not resizable by dragging, yet sized by the layouts to whatever font is in use.
    setFixedSize(sizeHint());
    centreOnScreen();
    // Run from the event loop, once the window is shown, so that a failure's message stands
    // over the window instead of appearing alone before it.
    QTimer::singleShot(0, this, &TForm1::OnCreate);
}

TForm1::~TForm1() = default;

// ---- Handlers --------------------------------------------------------------------------

void TForm1::connectHandlers() {
    connect(ComboBoxPorts, &PortComboBox::aboutToShowPopup, this,
            [this] { runHandler([this] { fillPortList(); }); });
    connect(buttons_[static_cast<std::size_t>(StateButton::ButtonAutoSettings)],
            &QPushButton::clicked, this, &TForm1::ButtonAutoSettingsClick);
    connect(buttons_[static_cast<std::size_t>(StateButton::ButtonConnectPrinter)],
            &QPushButton::clicked, this, &TForm1::ButtonConnectPrinterClick);
    connect(buttons_[static_cast<std::size_t>(StateButton::ButtonDisconnectPrinter)],
            &QPushButton::clicked, this, &TForm1::ButtonDisconnectPrinterClick);
    connect(buttons_[static_cast<std::size_t>(StateButton::ButtonSetSettingsPrinter)],
            &QPushButton::clicked, this, &TForm1::ButtonSetSettingsPrinterClick);
    connect(buttons_[static_cast<std::size_t>(StateButton::ButtonCut)], &QPushButton::clicked,
            this, &TForm1::ButtonCutClick);
    connect(buttons_[static_cast<std::size_t>(StateButton::ButtonSetCmd)], &QPushButton::clicked,
            this, &TForm1::ButtonSetCmdClick);
    connect(findChild<QAction*>(QStringLiteral("N5")), &QAction::triggered, this, &TForm1::N5Click);
    connect(findChild<QAction*>(QStringLiteral("N6")), &QAction::triggered, this, &TForm1::N6Click);
    connect(findChild<QAction*>(QStringLiteral("N7")), &QAction::triggered, this, &TForm1::N7Click);
    connect(findChild<QAction*>(QStringLiteral("N3")), &QAction::triggered, this, &TForm1::N3Click);
    connect(findChild<QAction*>(QStringLiteral("N2")), &QAction::triggered, this, &TForm1::N2Click);
}

void TForm1::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        QMessageBox::critical(this, QApplication::applicationDisplayName(),
                              QString::fromUtf8(error.what()));
    }
}

void TForm1::OnCreate() {
    runHandler([this] { fillPortList(); });
}

void TForm1::ButtonAutoSettingsClick() {
    runHandler([this] {
        // Listed afresh at every press, so an adapter plugged in a moment ago is searched too.
        QtSearchRunner runner(this, listPorts_);
        lomvara::ButtonAutoSettingsClick(context_, runner);
    });
}

void TForm1::ButtonConnectPrinterClick() {
    runHandler([this] { lomvara::ButtonConnectPrinterClick(context_); });
}

void TForm1::ButtonDisconnectPrinterClick() {
    runHandler([this] { lomvara::ButtonDisconnectPrinterClick(context_); });
}

void TForm1::ButtonSetSettingsPrinterClick() {
    runHandler([this] { lomvara::ButtonSetSettingsPrinterClick(context_); });
}

void TForm1::ButtonCutClick() {
    runHandler([this] { lomvara::ButtonCutClick(context_); });
}

void TForm1::ButtonSetCmdClick() {
    runHandler([this] { lomvara::ButtonSetCmdClick(context_); });
}

void TForm1::N5Click() {
    runHandler([this] { lomvara::N5Click(context_); });
}

void TForm1::N6Click() {
    runHandler([this] { lomvara::N6Click(context_); });
}

void TForm1::N7Click() {
    runHandler([this] { close(); });
}

void TForm1::N3Click() {
    runHandler([] {
        // A missing document is not worth a message: the technician simply sees no help.
        if (const QString path = findHelpDocument(); !path.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    });
}

void TForm1::N2Click() {
    runHandler([this] {
        if (!Form2) Form2 = new TForm2(this);  // kept hidden after, so it reopens where it was
        Form2->exec();
    });
}

void TForm1::fillPortList() {
    auto ports = listPorts_();
    if (!ports) {
        showMessage(ports.error().message);
        return;
    }
    const QString typed = ComboBoxPorts->currentText();
    ComboBoxPorts->clear();
    for (const lomvara::PortInfo& port : *ports) {
        ComboBoxPorts->addItem(QString::fromStdString(port.path));
        ComboBoxPorts->setItemData(ComboBoxPorts->count() - 1,
                                   QString::fromStdString(port.description), Qt::ToolTipRole);
    }
    ComboBoxPorts->setCurrentIndex(-1);
    ComboBoxPorts->setEditText(typed);
}

// ---- lomvara::Form ---------------------------------------------------------------------

QWidget* TForm1::field(Control control) const {
    return fields_.at(static_cast<std::size_t>(control));
}

std::string TForm1::text(Control control) const {
    QWidget* widget = field(control);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText().toStdString();
    return static_cast<QLineEdit*>(widget)->text().toStdString();
}

void TForm1::setText(Control control, const std::string& text) {
    QWidget* widget = field(control);
    const QString value = QString::fromStdString(text);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setEditText(value);
    else
        static_cast<QLineEdit*>(widget)->setText(value);
}

void TForm1::setEnabled(StateButton button, bool enabled) {
    buttons_.at(static_cast<std::size_t>(button))->setEnabled(enabled);
}

bool TForm1::isEnabled(StateButton button) const {
    return buttons_.at(static_cast<std::size_t>(button))->isEnabled();
}

void TForm1::showMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                    QString::fromStdString(text), QMessageBox::Ok, this);
    box.exec();
}

std::optional<std::string> TForm1::askOpenFileName() {
    return askFileName(*openDialog(), lastOpenPath_);
}

std::optional<std::string> TForm1::askSaveFileName() {
    return askFileName(*saveDialog(), lastSavePath_);
}

void TForm1::setBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

std::optional<std::string> TForm1::askFileName(QFileDialog& dialog, QString& lastPath) {
    if (!lastPath.isEmpty()) {
        dialog.setDirectory(QFileInfo(lastPath).absolutePath());
        dialog.selectFile(lastPath);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    lastPath = dialog.selectedFiles().constFirst();
    return lastPath.toStdString();
}

QFileDialog* TForm1::openDialog() {
    if (!OpenDialog1) {
        OpenDialog1 = new QFileDialog(this, Text(MessageId::OpenDialogTitle));
        OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
        OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
        OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
        OpenDialog1->setFileMode(QFileDialog::ExistingFile);
        OpenDialog1->setNameFilters({QStringLiteral("INI files (*.ini)"), QStringLiteral("All files (*)")});
    }
    return OpenDialog1;
}

QFileDialog* TForm1::saveDialog() {
    if (!SaveDialog1) {
        SaveDialog1 = new QFileDialog(this, Text(MessageId::SaveDialogTitle));
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
        SaveDialog1->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog1->setFileMode(QFileDialog::AnyFile);
        SaveDialog1->setNameFilter(QStringLiteral("INI files (*.ini)"));
        SaveDialog1->setDefaultSuffix(QStringLiteral("ini"));
    }
    return SaveDialog1;
}

// ---- Widgets ---------------------------------------------------------------------------

QComboBox* TForm1::addComboBox(const char* name, const QStringList& items) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    return combo;
}

QLineEdit* TForm1::addEdit(const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QPushButton* TForm1::addButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QLabel* TForm1::addLabel(const char* name, const QString& caption) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QAction* TForm1::addAction(QMenu* menu, const char* name, const QString& caption,
                           const QKeySequence& shortcut) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

void TForm1::setField(Control control, QWidget* widget) {
    fields_.at(static_cast<std::size_t>(control)) = widget;
}

void TForm1::setButton(StateButton button, QPushButton* widget) {
    buttons_.at(static_cast<std::size_t>(button)) = widget;
}

void TForm1::buildWidgets() {
    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    columns->addWidget(buildLeftColumn(), 0, Qt::AlignTop);
    columns->addWidget(buildPrinterSettingsGroup());
    setCentralWidget(central);
}

QWidget* TForm1::buildLeftColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    QPushButton* autoSettings = addButton("ButtonAutoSettings", Text(MessageId::ButtonAutoSettings));
    setButton(StateButton::ButtonAutoSettings, autoSettings);
    layout->addWidget(autoSettings);

    ComboBoxPorts = new PortComboBox(this);
    ComboBoxPorts->setObjectName(QStringLiteral("ComboBoxPorts"));
    ComboBoxPorts->setEditable(true);
    ComboBoxPorts->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxPorts->setMinimumWidth(textWidth(this, 14));
    setField(Control::ComboBoxPorts, ComboBoxPorts);
    QComboBox* baudRate = addComboBox("ComboBoxBaudRate", kBaudRates);
    setField(Control::ComboBoxBaudRate, baudRate);
    QComboBox* bitData = addComboBox("ComboBoxBitData", kDataBits);
    setField(Control::ComboBoxBitData, bitData);
    QComboBox* parity = addComboBox("ComboBoxParity", kParities);
    setField(Control::ComboBoxParity, parity);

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

    QPushButton* connect = addButton("ButtonConnectPrinter", Text(MessageId::ButtonConnectPrinter));
    setButton(StateButton::ButtonConnectPrinter, connect);
    layout->addWidget(connect);
    QPushButton* disconnect = addButton("ButtonDisconnectPrinter", Text(MessageId::ButtonDisconnectPrinter));
    setButton(StateButton::ButtonDisconnectPrinter, disconnect);
    layout->addWidget(disconnect);
    layout->addSpacing(6 * layout->spacing());

    QLabel* commandTitle = addLabel("StaticText11", Text(MessageId::LabelHexCommand));
    QLabel* commandExample = addLabel("StaticText12", QStringLiteral("00 00 00 ..."));
    QLineEdit* command = addEdit("EditCmd");
    setField(Control::EditCmd, command);
    labelField(command, {commandTitle, commandExample});
    for (QLabel* label : {commandTitle, commandExample}) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(label);
    }
    layout->addWidget(command);
    QPushButton* sendCommand = addButton("ButtonSetCmd", Text(MessageId::ButtonSetCmd));
    setButton(StateButton::ButtonSetCmd, sendCommand);
    layout->addWidget(sendCommand);
    QPushButton* cut = addButton("ButtonCut", Text(MessageId::ButtonCut));
    setButton(StateButton::ButtonCut, cut);
    layout->addWidget(cut);
    layout->addStretch();
    return column;
}

QGroupBox* TForm1::buildPrinterSettingsGroup() {
    auto* group = new QGroupBox(Text(MessageId::GroupPrinterSettings), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);

    // Three columns: labels, then the wide fields over columns 1-2, the narrow numeric
    // fields in column 2 alone with their long labels over columns 0-1.
    struct Row {
        Control control;
        QWidget* widget;
        std::initializer_list<QLabel*> labels;
        bool narrow;
    };
    auto combo = [this](Control control, const char* name, const QStringList& items) {
        QComboBox* widget = addComboBox(name, items);
        setField(control, widget);
        return widget;
    };
    auto edit = [this](Control control, const char* name) {
        QLineEdit* widget = addEdit(name);
        setField(control, widget);
        return widget;
    };
    const Row rows[] = {
        {Control::ComboBoxSetBaudRate, combo(Control::ComboBoxSetBaudRate, "ComboBoxSetBaudRate", kBaudRates),
         {addLabel("StaticText4", Text(MessageId::LabelSetBaudRate))}, false},
        {Control::ComboBoxSetBitData, combo(Control::ComboBoxSetBitData, "ComboBoxSetBitData", kDataBits),
         {addLabel("StaticText6", Text(MessageId::LabelSetBitData))}, false},
        {Control::ComboBoxSetParity, combo(Control::ComboBoxSetParity, "ComboBoxSetParity", kParities),
         {addLabel("StaticText7", Text(MessageId::LabelSetParity))}, false},
        {Control::ComboBoxControlFlow, combo(Control::ComboBoxControlFlow, "ComboBoxControlFlow", kFlowControls),
         {addLabel("StaticText8", Text(MessageId::LabelControlFlow))}, false},
        {Control::ComboBoxWidthPaper, combo(Control::ComboBoxWidthPaper, "ComboBoxWidthPaper", kPaperWidths),
         {addLabel("StaticText18", Text(MessageId::LabelWidthPaper))}, false},
        {Control::ComboBoxTypePaper, combo(Control::ComboBoxTypePaper, "ComboBoxTypePaper", kContrasts),
         {addLabel("StaticText9", Text(MessageId::LabelTypePaper))}, false},
        {Control::EditLengthPaperBeforeCut, edit(Control::EditLengthPaperBeforeCut, "EditLengthPaperBeforeCut"),
         {addLabel("StaticText10", Text(MessageId::LabelLengthPaperBeforeCut))}, true},
        {Control::EditRetraction, edit(Control::EditRetraction, "EditRetraction"),
         {addLabel("StaticText3", Text(MessageId::LabelRetraction)),
          addLabel("StaticText21", Text(MessageId::LabelRetractionOff))}, true},
        {Control::ComboBoxTimePresenting, combo(Control::ComboBoxTimePresenting, "ComboBoxTimePresenting", kEjectLengths),
         {addLabel("StaticText5", Text(MessageId::LabelTimePresenting))}, true},
        {Control::EditHeightPrintedLine, edit(Control::EditHeightPrintedLine, "EditHeightPrintedLine"),
         {addLabel("StaticText13", Text(MessageId::LabelHeightPrintedLine)),
          addLabel("StaticText14", Text(MessageId::LabelHeightPrintedLineUnit))}, true},
        {Control::EditLengthPaperBeforeStop, edit(Control::EditLengthPaperBeforeStop, "EditLengthPaperBeforeStop"),
         {addLabel("StaticText15", Text(MessageId::LabelLengthPaperBeforeStop)),
          addLabel("StaticText16", Text(MessageId::LabelLengthPaperBeforeStopUnit))}, true},
        {Control::EditIDPrinter, edit(Control::EditIDPrinter, "EditIDPrinter"),
         {addLabel("StaticText17", Text(MessageId::LabelIDPrinter))}, true},
    };

    const int wideWidth = textWidth(this, 12);
    const int narrowWidth = textWidth(this, 8);
    int row = 0;
    for (const Row& entry : rows) {
        labelField(entry.widget, entry.labels);
        auto* labels = new QVBoxLayout;
        labels->setSpacing(0);
        for (QLabel* label : entry.labels) labels->addWidget(label);
        if (entry.narrow) {
            entry.widget->setFixedWidth(narrowWidth);
            grid->addLayout(labels, row, 0, 1, 2);
            grid->addWidget(entry.widget, row, 2);
        } else {
            entry.widget->setMinimumWidth(wideWidth);
            grid->addLayout(labels, row, 0);
            grid->addWidget(entry.widget, row, 1, 1, 2);
        }
        ++row;
    }
    grid->setRowStretch(row++, 1);

    QPushButton* write = addButton("ButtonSetSettingsPrinter", Text(MessageId::ButtonSetSettingsPrinter));
    setButton(StateButton::ButtonSetSettingsPrinter, write);
    grid->addWidget(write, row, 0, 1, 3, Qt::AlignHCenter);
    return group;
}

void TForm1::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = bar->addMenu(Text(MessageId::MenuFile));
    file->setObjectName(QStringLiteral("N4"));
    addAction(file, "N5", Text(MessageId::MenuOpenSettings), QKeySequence(Qt::CTRL | Qt::Key_O));
    addAction(file, "N6", Text(MessageId::MenuSaveSettings), QKeySequence(Qt::CTRL | Qt::Key_S));
    addAction(file, "N7", Text(MessageId::MenuExit), QKeySequence(Qt::ALT | Qt::Key_F4));
    QMenu* help = bar->addMenu(Text(MessageId::MenuHelp));
    help->setObjectName(QStringLiteral("N1"));
    addAction(help, "N3", Text(MessageId::MenuHelpContents), QKeySequence(Qt::Key_F1));
    addAction(help, "N2", Text(MessageId::MenuAbout), QKeySequence());
}

// The Tab order the technicians know from the old tool, odd as it is: the connect button
// first, the group in the middle, data bits last.
void TForm1::applyTabOrder() {
    const char* const order[] = {
        "ButtonConnectPrinter", "ButtonAutoSettings", "ComboBoxPorts", "ComboBoxBaudRate",
        "ComboBoxSetBaudRate", "ComboBoxSetBitData", "ComboBoxSetParity", "ComboBoxControlFlow",
        "ComboBoxTypePaper", "EditLengthPaperBeforeCut", "ComboBoxTimePresenting",
        "ButtonSetSettingsPrinter", "EditRetraction", "EditHeightPrintedLine",
        "EditLengthPaperBeforeStop", "EditIDPrinter", "ComboBoxWidthPaper",
        "ButtonSetCmd", "EditCmd", "ButtonCut", "ButtonDisconnectPrinter", "ComboBoxParity",
        "ComboBoxBitData"};
    QWidget* previous = nullptr;
    for (const char* name : order) {
        auto* widget = findChild<QWidget*>(QLatin1String(name));
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void TForm1::centreOnScreen() {
    const QRect area = screen()->availableGeometry();
    move(area.center() - rect().center());
}
