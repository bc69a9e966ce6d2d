#include "window_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "protocol/code_pages.h"

namespace {

const QString kRecent = QStringLiteral("files/recent");
const QString kLogGeometry = QStringLiteral("log/geometry");
const QString kReadAnswer = QStringLiteral("view/readAnswer");
const QString kReconnectAutomatically = QStringLiteral("view/reconnectAutomatically");
const QString kCommandHistory = QStringLiteral("commands/history");
const QString kCommandsFile = QStringLiteral("commands/file");
const QString kTestReceiptCodePage = QStringLiteral("printer/testReceiptCodePage");
const QString kPrinterPort = QStringLiteral("printer/port");
const QString kPrinterSpeed = QStringLiteral("printer/speed");
const QString kPrinterBits = QStringLiteral("printer/bits");
const QString kPrinterParity = QStringLiteral("printer/parity");

}  // namespace

WindowMemory::WindowMemory() = default;

// Saving what was read at once shows a store that takes nothing (a read-only file, a folder
// that cannot be made) at the start, rather than at the end of the run.
WindowMemory::WindowMemory(std::unique_ptr<WindowStore> store) {
    const auto held = store->load();
    if (held && store->save(*held)) {
        memory_ = *held;
        store_ = std::move(store);
    } else {
        failure_ = store->where();
    }
}

// Defaulted here and not in the header, which only forward declares QSettings: unique_ptr needs
// the complete type to delete it.
WindowMemory::~WindowMemory() = default;
WindowMemory::WindowMemory(WindowMemory&&) noexcept = default;
WindowMemory& WindowMemory::operator=(WindowMemory&&) noexcept = default;

// The application object must exist before this call, as Qt learns the program's folder from it.
WindowMemory WindowMemory::forUser() { return forProgramIn(QCoreApplication::applicationDirPath()); }

// The zip ships the file "portable" beside the program and the installer does not: a program
// run from a stick keeps its memory on the stick, and leaves nothing in the registry.
WindowMemory WindowMemory::forProgramIn(const QString& folder) {
    const QDir programFolder(folder);
    if (QFileInfo(programFolder.filePath(QStringLiteral("portable"))).isFile())
        return WindowMemory(FileWindowStore(programFolder.filePath(QStringLiteral("lomvara.ini"))));
    return WindowMemory(UserWindowStore());
}

QVariant WindowMemory::value(const QString& key) const { return memory_.value(key); }

void WindowMemory::setValue(const QString& key, const QVariant& value) {
    if (memory_.value(key) == value) return;
    memory_.insert(key, value);
    save();
}

// A store that stops taking changes is let go: the run goes on remembering in memory.
void WindowMemory::save() {
    if (store_ && !store_->save(memory_)) {
        failure_ = store_->where();
        store_.reset();
    }
}

QString WindowMemory::folder(const QString& dialog) const {
    // Each dialog name gets a key of its own under "folders/", so dialogs given the same name
    // share one remembered folder.
    return value(QStringLiteral("folders/") + dialog).toString();
}

void WindowMemory::setFolder(const QString& dialog, const QString& folder) {
    setValue(QStringLiteral("folders/") + dialog, folder);
}

// Capped when read too: a store edited by hand to thousands of entries would freeze the menu.
QStringList WindowMemory::recentFiles() const { return value(kRecent).toStringList().mid(0, kRecentFiles); }

void WindowMemory::addRecentFile(const QString& path) {
    QStringList files = recentFiles();
    // Removing the path before putting it in front keeps it from being listed twice. With a, b, c,
    // d, e stored, adding c gives c, a, b, d, e, while adding f gives f, a, b, c, d and drops e.
    files.removeAll(path);
    files.prepend(path);
    setValue(kRecent, files.mid(0, kRecentFiles));
}

void WindowMemory::removeRecentFiles(const QStringList& paths) {
    if (paths.isEmpty()) return;
    QStringList files = recentFiles();
    for (const QString& path : paths) files.removeAll(path);
    setValue(kRecent, files);
}

QByteArray WindowMemory::logWindowGeometry() const { return value(kLogGeometry).toByteArray(); }
void WindowMemory::setLogWindowGeometry(const QByteArray& geometry) { setValue(kLogGeometry, geometry); }

bool WindowMemory::readAnswer() const { return value(kReadAnswer).toBool(); }
void WindowMemory::setReadAnswer(bool on) { setValue(kReadAnswer, on); }
bool WindowMemory::reconnectAutomatically() const { return value(kReconnectAutomatically).toBool(); }
void WindowMemory::setReconnectAutomatically(bool on) { setValue(kReconnectAutomatically, on); }

QStringList WindowMemory::commandHistory() const { return value(kCommandHistory).toStringList(); }
void WindowMemory::setCommandHistory(const QStringList& commands) { setValue(kCommandHistory, commands); }
QString WindowMemory::commandsFile() const { return value(kCommandsFile).toString(); }
void WindowMemory::setCommandsFile(const QString& path) { setValue(kCommandsFile, path); }

std::uint8_t WindowMemory::testReceiptCodePage() const {
    bool isNumber = false;
    const int stored = value(kTestReceiptCodePage).toInt(&isNumber);
    if (!isNumber || !lomvara::CodePageByNumber(stored)) return lomvara::kCyrillicCodePage;
    return static_cast<std::uint8_t>(stored);
}

void WindowMemory::setTestReceiptCodePage(std::uint8_t codePage) { setValue(kTestReceiptCodePage, static_cast<int>(codePage)); }

std::optional<lomvara::PrinterAddress> WindowMemory::read() const {
    const QString port = value(kPrinterPort).toString();
    const int speed = value(kPrinterSpeed).toInt();
    const int bits = value(kPrinterBits).toInt();
    const int parity = value(kPrinterParity).toInt();
    // A hand-edited store is taken only when it names settings the line can have.
    if (port.isEmpty() || speed <= 0 || (bits != 7 && bits != 8) || parity < 0 || parity > 2) return std::nullopt;
    return lomvara::PrinterAddress{port.toStdString(), {speed, bits, static_cast<lomvara::Parity>(parity)}};
}

void WindowMemory::write(const lomvara::PrinterAddress& printer) {
    memory_.insert(kPrinterPort, QString::fromStdString(printer.port));
    memory_.insert(kPrinterSpeed, printer.settings.baudRate);
    memory_.insert(kPrinterBits, printer.settings.dataBits);
    memory_.insert(kPrinterParity, static_cast<int>(printer.settings.parity));
    save();
}
