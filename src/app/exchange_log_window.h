#pragma once
// The exchange log's own window: what went over the line, as it happens, with a filter (every
// line names its port, so during a search over several ports one port's lines can be read
// alone), and buttons to copy it or save it for a support request.

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace lomvara {
class ExchangeLog;
}
class WindowMemory;
class QLineEdit;
class QPlainTextEdit;

class ExchangeLogWindow final : public QWidget {
    Q_OBJECT

public:
    ExchangeLogWindow(lomvara::ExchangeLog& log, QWidget* parent);

    // The shown lines, each ending in a line break.
    QString shownText() const;
    // Every kept line, whatever the filter.
    QString allText() const;
    // What is copied and saved: the header that says where the log came from, then the lines.
    static QString exported(const QString& lines);
    // Replaces the file with the header and the lines, or tells why it could not and leaves it
    // as it was.
    void saveTo(const QString& path, const QString& lines);
    void saveTo(const QString& path) { saveTo(path, shownText()); }

signals:
    // After a save: how many lines went into which file.
    void saved(int lineCount, const QString& path);
    // The window was closed or hidden: its place is worth keeping.
    void hidden();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showNewEntries();
    void showAllAgain();
    void copyAll();
    void saveToFile();
    void clearLog();
    bool passesFilter(const QString& line) const;
    QString linesPassing(bool filtered) const;
    // The filter hides every line: asks whether to save all of them instead.
    bool askSaveAllLines();

    lomvara::ExchangeLog& log_;
    QPlainTextEdit* text_;
    QLineEdit* filter_;
    QTimer poll_;
    std::uint64_t shownUpTo_ = 0;
    QString lastSavePath_;
};

// View → Exchange log: the window, made on first use, where the user last left it; `saved`
// hears of each save made from it.
void ShowExchangeLog(ExchangeLogWindow*& window, lomvara::ExchangeLog& log, WindowMemory& memory, QWidget* parent,
                     const std::function<void(int lineCount, const QString& path)>& saved);
