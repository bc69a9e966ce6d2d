#pragma once
// Where the window's memory lives between runs: an INI file the program names itself, or, on
// Windows when the program is installed, the registry.
//
// The file is read and replaced whole by the program, never by QSettings, which writes through
// whatever the path names: a link to a device or to another file, a FIFO that blocks the start.
// Anything at the path but a regular file (or nothing) is not used and never opened for writing;
// a file that cannot be read is left byte for byte.

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QSettings;

class WindowStore {
public:
    virtual ~WindowStore() = default;
    // The store as the status bar names it.
    virtual QString where() const = 0;
    // What it holds (an empty map when there is no store yet), or nothing when it may not be used.
    virtual std::optional<QVariantMap> load() = 0;
    // Replaces what the store holds; false when it could not.
    virtual bool save(const QVariantMap& values) = 0;
};

// An INI file, in the format QSettings reads and writes.
std::unique_ptr<WindowStore> FileWindowStore(const QString& path);
// The store QSettings keeps where that is not a file (the registry).
std::unique_ptr<WindowStore> SettingsWindowStore(std::unique_ptr<QSettings> settings);
// The user's own store for an installed program.
std::unique_ptr<WindowStore> UserWindowStore();
