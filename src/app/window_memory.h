#pragma once
// What the window remembers between runs for the user: the folder of each file dialog, the
// recent settings files, the log window's place, the options of the View menu and the printer
// last seen. Never the printer settings fields: a file or the user fills them, not yesterday.
//
// Kept per user in a WindowStore (~/.config/Lomvara/Lomvara.conf on Linux, the registry on
// Windows, or lomvara.ini beside lomvara.exe when a file named "portable" stands there), saved
// at each change. A store that cannot be read or written never stops the program: it runs with
// nothing remembered and says so once.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

#include "window/last_printer.h"
#include "window_store.h"

class WindowMemory final : public lomvara::LastPrinterStore {
public:
    static constexpr int kRecentFiles = 5;

    // Nothing kept beyond the window's life: for tests and for a window built without a store.
    WindowMemory();
    // Kept in the given store; a store that failed is left alone.
    explicit WindowMemory(std::unique_ptr<WindowStore> store);
    ~WindowMemory() override;

    // The user's own store, as the installed or the portable program keeps it.
    static WindowMemory forUser();
    // The same for a program in `programFolder`: beside it when it is portable.
    static WindowMemory forProgramIn(const QString& programFolder);

    // The store's path when it could not be read or written; said once in the status bar.
    std::optional<QString> failure() const { return failure_; }

    QString folder(const QString& dialog) const;
    void setFolder(const QString& dialog, const QString& folder);

    QStringList recentFiles() const;
    void addRecentFile(const QString& path);
    // In one save: each save replaces the whole store on disk.
    void removeRecentFiles(const QStringList& paths);

    QByteArray logWindowGeometry() const;
    void setLogWindowGeometry(const QByteArray& geometry);

    bool readAnswer() const;
    void setReadAnswer(bool on);
    bool reconnectAutomatically() const;
    void setReconnectAutomatically(bool on);

    // The raw commands sent, oldest first, as the hex field's history recalls them.
    QStringList commandHistory() const;
    void setCommandHistory(const QStringList& commands);
    // The named commands' file last opened; empty when none.
    QString commandsFile() const;
    void setCommandsFile(const QString& path);

    // The character table the test receipt was last printed with; the Cyrillic one before
    // that, or when the store names a table the program does not know.
    std::uint8_t testReceiptCodePage() const;
    void setTestReceiptCodePage(std::uint8_t codePage);

    // lomvara::LastPrinterStore
    std::optional<lomvara::PrinterAddress> read() const override;
    void write(const lomvara::PrinterAddress& printer) override;

    WindowMemory(WindowMemory&&) noexcept;
    WindowMemory& operator=(WindowMemory&&) noexcept;

private:
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void save();

    QVariantMap memory_;
    std::unique_ptr<WindowStore> store_;  // none: kept in memory_ alone
    std::optional<QString> failure_;
};
