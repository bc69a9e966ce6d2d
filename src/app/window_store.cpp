/*
 * Keeps a map of values between runs behind the WindowStore interface, in one of two ways.
 * IniFileStore passes the file's bytes through a ScratchSettings in both directions, so QSettings
 * handles only a temporary copy; QSettingsStore works on the QSettings it is given. In both, load
 * returns the whole map and save replaces the whole content, so a caller must pass every value it
 * wants kept.
 */
#include "window_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "settings_file/file_io.h"

namespace {

// QSettings parses and composes the INI text in a private scratch folder; the store itself is
// touched only by the file functions, which refuse links and anything not a regular file.
class ScratchSettings {
public:
    // settings_ is set only when the folder was made and all the content written; any earlier
    // return leaves usable() false. The file is closed first so that QSettings reads the complete
    // text.
    explicit ScratchSettings(const QByteArray& content = {}) {
        if (!folder_.isValid()) return;
        QFile file(path());
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return;
        file.close();
        settings_.emplace(path(), QSettings::IniFormat);
    }
    bool usable() const { return settings_ && settings_->status() == QSettings::NoError; }
    // Call this and composed() only after usable() has returned true, as both dereference
    // settings_.
    QSettings& settings() { return *settings_; }
    std::optional<QByteArray> composed() {
        // Values set so far may still be only in memory; sync writes them to the scratch file that
        // is read back below.
        settings_->sync();
        if (settings_->status() != QSettings::NoError) return std::nullopt;
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return file.readAll();
    }

private:
    QString path() const { return folder_.filePath(QStringLiteral("store.ini")); }

    // Declared before settings_ so that it is destroyed after it: QSettings may still write its
    // file while being destroyed, and needs the folder then.
    QTemporaryDir folder_;
    std::optional<QSettings> settings_;
};

QVariantMap everything(QSettings& settings) {
    QVariantMap values;
    for (const QString& key : settings.allKeys()) values.insert(key, settings.value(key));
    return values;
}

class IniFileStore final : public WindowStore {
public:
    explicit IniFileStore(QString path) : path_(std::move(path)) {}
    QString where() const override { return path_; }

    std::optional<QVariantMap> load() override {
        // exists() follows links, so a link to a missing target also counts as absent. The link
        // test sends that case on to the reader, which is told to refuse links, instead of passing
        // it off as an empty store.
        if (!QFileInfo(path_).isSymbolicLink() && !QFileInfo::exists(path_)) return QVariantMap{};
        const auto content = lomvara::ReadSettingsFileContent(QFile::encodeName(path_).toStdString(),
                                                              lomvara::Links::Refuse);
        if (!content.ok()) return std::nullopt;
        ScratchSettings scratch(QByteArray::fromStdString(*content));
        if (!scratch.usable()) return std::nullopt;
        return everything(scratch.settings());
    }

    bool save(const QVariantMap& values) override {
        ScratchSettings scratch;
        if (!scratch.usable()) return false;
        for (auto value = values.begin(); value != values.end(); ++value)
            scratch.settings().setValue(value.key(), value.value());
        const auto content = scratch.composed();
        // The folder is made only once there is content to put in it.
        if (!content || !QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
        return lomvara::WriteFileAtomically(QFile::encodeName(path_).toStdString(), content->toStdString(),
                                            lomvara::Links::Refuse)
            .ok();
    }

private:
    QString path_;
};

class QSettingsStore final : public WindowStore {
public:
    explicit QSettingsStore(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}
    QString where() const override { return settings_->fileName(); }

    std::optional<QVariantMap> load() override {
        if (settings_->status() != QSettings::NoError) return std::nullopt;
        return everything(*settings_);
    }

    bool save(const QVariantMap& values) override {
        if (!settings_->isWritable()) return false;
        // Drops keys that are no longer in the map; setting values alone would leave them behind.
        // The check for writability comes first, so a read-only store is not cleared.
        settings_->clear();
        for (auto value = values.begin(); value != values.end(); ++value) settings_->setValue(value.key(), value.value());
        // A failed write shows in status() only after the sync.
        settings_->sync();
        return settings_->status() == QSettings::NoError;
    }

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace

std::unique_ptr<WindowStore> FileWindowStore(const QString& path) { return std::make_unique<IniFileStore>(path); }

std::unique_ptr<WindowStore> SettingsWindowStore(std::unique_ptr<QSettings> settings) {
    return std::make_unique<QSettingsStore>(std::move(settings));
}
