#pragma once
// What the window tests share besides the modal driver: readable Qt values in failure
// messages, the window's widgets by name, and the URLs the window asked the system to open.

#include <QDesktopServices>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <ostream>

#include <gtest/gtest.h>

// GoogleTest finds these by argument-dependent lookup: Qt's types live in the global namespace.
void PrintTo(const QString& value, std::ostream* out);
void PrintTo(const QStringList& value, std::ostream* out);
void PrintTo(const QSize& value, std::ostream* out);
void PrintTo(const QPoint& value, std::ostream* out);
void PrintTo(const QKeySequence& value, std::ostream* out);
void PrintTo(const QUrl& value, std::ostream* out);

// The child named `name`, or null with a failure that names it.
template <class T>
T* Named(const QObject& parent, const char* name) {
    auto* child = parent.findChild<T*>(QLatin1String(name));
    if (child == nullptr) ADD_FAILURE() << "no " << name;
    return child;
}

// While it lives, the file URLs the program opens are kept here instead of reaching a browser.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};
