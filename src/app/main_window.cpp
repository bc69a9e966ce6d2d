#include "main_window.h"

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
#include "base/version.h"
#include "port_combo_box.h"
#include "search_dialog.h"
#include "window/auto_settings.h"
#include "window/connection.h"
#include "window/raw_command.h"
#include "window/settings_file_commands.h"
#include "window/settings_write.h"
#include "window/states.h"

using lomvara::Control;
using lomvara::PrinterSetting;
using lomvara::StateButton;

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr const char* kHelpDocument = "help.html";

// The current directory comes first, as the technician may keep a help of his own next to
// his settings files; then the copy beside the program, then the installed one (found from
// the program's own place first, so a package unpacked under another prefix still has help).
QString findHelpDocument() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QStringList folders = {QDir::currentPath(), programFolder,
                                 QDir(programFolder).filePath(QStringLiteral("../share/lomvara")),
                                 QStringLiteral(LOMVARA_DATA_DIR)};
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder).filePath(QString::fromLatin1(kHelpDocument)));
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
    QApplication::setApplicationVersion(fromUtf8(lomvara::kVersion));
}

TForm1::TForm1(lomvara::PortOpener& opener, PortLister listPorts, QWidget* parent)
    : QMainWindow(parent),
      context_{*this, opener, clock_, nullptr},
      listPorts_(std::move(listPorts)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Настройки принтера серии VLX-58** и VLX-80**"));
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

// The menu's actions are bound where buildMenu() makes them.
void TForm1::connectHandlers() {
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

void TForm1::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        QMessageBox::critical(this, QApplication::applicationDisplayName(),
                              QString::fromUtf8(error.what()));
    }
}

void TForm1::runHandler(void (*handler)(lomvara::WindowContext&)) {
    runHandler([this, handler] { handler(context_); });
}

void TForm1::OnCreate() {
    runHandler([this] { fillPortList(); });
}

void TForm1::ButtonAutoSettingsClick() {
    runHandler([this] {
        // Listed afresh at every press, so an adapter plugged in a moment ago is searched too.
        QtSearchRunner runner(this, listPorts_);
        lomvara::DetectAndConnect(context_, runner);
    });
}

void TForm1::ButtonConnectPrinterClick() { runHandler(lomvara::ConnectPrinter); }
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
    if (!ports.ok()) {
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

QPushButton* TForm1::button(StateButton stateButton) const {
    return buttons_.at(static_cast<std::size_t>(stateButton));
}

void TForm1::setEnabled(StateButton stateButton, bool enabled) {
    button(stateButton)->setEnabled(enabled);
}

bool TForm1::isEnabled(StateButton stateButton) const { return button(stateButton)->isEnabled(); }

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
        OpenDialog1 = new QFileDialog(this, QStringLiteral("Открыть файл настроек"));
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
        SaveDialog1 = new QFileDialog(this, QStringLiteral("Сохранить настройки в файл"));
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

QComboBox* TForm1::addComboBox(Control control, PrinterSetting accepted) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(fromUtf8(lomvara::ControlName(control)));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (std::string_view text : lomvara::AcceptedTexts(accepted)) combo->addItem(fromUtf8(text));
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
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, slot);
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

    layout->addWidget(
        addButton(StateButton::ButtonAutoSettings, QStringLiteral("Автоопределить настройки порта")));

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
        {addLabel("StaticText1", QStringLiteral("Порт:")), ComboBoxPorts},
        {addLabel("StaticText2", QStringLiteral("Скорость:")), baudRate},
        {addLabel("StaticText20", QStringLiteral("Биты данных:")), bitData},
        {addLabel("StaticText19", QStringLiteral("Четность:")), parity},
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

    layout->addWidget(addButton(StateButton::ButtonConnectPrinter, QStringLiteral("Подключить принтер")));
    layout->addWidget(addButton(StateButton::ButtonDisconnectPrinter, QStringLiteral("Отключить принтер")));
    layout->addSpacing(6 * layout->spacing());

    QLabel* commandTitle = addLabel("StaticText11", QStringLiteral("Команда принтера в формате hex:"));
    QLabel* commandExample = addLabel("StaticText12", QStringLiteral("00 00 00 ..."));
    QLineEdit* command = addEdit(Control::EditCmd);
    labelField(command, {commandTitle, commandExample});
    for (QLabel* label : {commandTitle, commandExample}) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(label);
    }
    layout->addWidget(command);
    layout->addWidget(addButton(StateButton::ButtonSetCmd, QStringLiteral("Послать команду")));
    layout->addWidget(addButton(StateButton::ButtonCut, QStringLiteral("Полная обрезка чека")));
    layout->addStretch();
    return column;
}

QGroupBox* TForm1::buildPrinterSettingsGroup() {
    auto* group = new QGroupBox(QStringLiteral("Настройки принтера"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);

    // Three columns: labels, then the wide fields over columns 1-2, the narrow numeric
    // fields in column 2 alone with their long labels over columns 0-1. In PrinterSetting order.
    struct Row {
        std::initializer_list<QLabel*> labels;
        bool narrow;
    };
    const Row rows[] = {
        {{addLabel("StaticText4", QStringLiteral("Скорость порта:"))}, false},
        {{addLabel("StaticText6", QStringLiteral("Биты данных:"))}, false},
        {{addLabel("StaticText7", QStringLiteral("Четность:"))}, false},
        {{addLabel("StaticText8", QStringLiteral("Управление потоком:"))}, false},
        {{addLabel("StaticText18", QStringLiteral("Ширина рулона бумаги:"))}, false},
        {{addLabel("StaticText9", QStringLiteral("Контрастность печати:"))}, false},
        {{addLabel("StaticText10", QStringLiteral("Длина перед отрезкой (0-255), мм.:"))}, true},
        {{addLabel("StaticText3", QStringLiteral("Ретракция, (0-255) ,сек.")),
          addLabel("StaticText21", QStringLiteral("(0 - отключить ретракцию):"))}, true},
        {{addLabel("StaticText5", QStringLiteral("Величина длины выброса чека:"))}, true},
        {{addLabel("StaticText13", QStringLiteral("Высота печатной строки (0-255),")),
          addLabel("StaticText14", QStringLiteral(" в линиях ,1 линия = 0.125 мм.:"))}, true},
        {{addLabel("StaticText15", QStringLiteral("Длина бумаги до полной")),
          addLabel("StaticText16", QStringLiteral("остановки, (0-2550) , см.:"))}, true},
        {{addLabel("StaticText17", QStringLiteral("Код ID принтера, (0-255):"))}, true},
    };
    static_assert(std::size(rows) == lomvara::kPrinterSettingCount);

    const int wideWidth = textWidth(this, 12);
    const int narrowWidth = textWidth(this, 8);
    int row = 0;
    for (const Row& entry : rows) {
        QWidget* widget = addSettingField(static_cast<PrinterSetting>(row));
        labelField(widget, entry.labels);
        auto* labels = new QVBoxLayout;
        labels->setSpacing(0);
        for (QLabel* label : entry.labels) labels->addWidget(label);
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
    grid->setRowStretch(row++, 1);

    grid->addWidget(addButton(StateButton::ButtonSetSettingsPrinter, QStringLiteral("Прошить настройки принтера")),
                    row, 0, 1, 3, Qt::AlignHCenter);
    return group;
}

void TForm1::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = bar->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("N4"));
    addAction(file, "N5", QStringLiteral("Открыть файл настроек..."), QKeySequence(Qt::CTRL | Qt::Key_O),
              &TForm1::N5Click);
    addAction(file, "N6", QStringLiteral("Сохранить настройки в файл..."), QKeySequence(Qt::CTRL | Qt::Key_S),
              &TForm1::N6Click);
    addAction(file, "N7", QStringLiteral("Выход"), QKeySequence(Qt::ALT | Qt::Key_F4), &TForm1::N7Click);
    QMenu* help = bar->addMenu(QStringLiteral("Справка"));
    help->setObjectName(QStringLiteral("N1"));
    addAction(help, "N3", QStringLiteral("Справка"), QKeySequence(Qt::Key_F1), &TForm1::N3Click);
    addAction(help, "N2", QStringLiteral("О программе..."), QKeySequence(), &TForm1::N2Click);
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
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TForm1::centreOnScreen() {
    const QRect area = screen()->availableGeometry();
    move(area.center() - rect().center());
}
