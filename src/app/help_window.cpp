/*
 * ShowHelp first offers the page on disk to the desktop and returns if it is taken; otherwise it
 * shows a window that renders the page from the program's resources.
 */
#include "help_window.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "help_document.h"
#include "language_setup.h"
#include "window_keys.h"

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(WithoutMnemonic(Text(lomvara::MessageId::MenuHelpContents)));
    auto* page = new QTextBrowser(this);
    page->setObjectName(QStringLiteral("HelpText"));
    page->setOpenExternalLinks(true);
    page->setSource(QUrl(QStringLiteral("qrc:/lomvara/") + InCurrentLanguage(QStringLiteral("help.html"))));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    CloseOnEscapeAndCtrlW(this);
    const QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * 90, metrics.lineSpacing() * 40);
}

void ShowHelp(HelpWindow*& window, QWidget* parent) {
    // The empty path is ruled out before openUrl() is called; a false from openUrl() leads on to
    // the built-in page.
    if (const QString path = FindHelpDocument(QCoreApplication::applicationDirPath(), QStringLiteral(LOMVARA_DATA_DIR));
        !path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    // The caller's pointer keeps the window, so a later call raises the same one.
    if (!window) window = new HelpWindow(parent);
    window->show();
    window->raise();
    window->activateWindow();
}
