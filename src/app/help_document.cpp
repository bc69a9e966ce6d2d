/*
 * Tests the folders in list order and returns the first hit as an absolute path; a directory
 * bearing the page's name fails isFile(), and the search goes on.
 */
#include "help_document.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "language_setup.h"

QString FindHelpDocument(const QString& programFolder, const QString& dataFolder) {
    const QStringList folders = {programFolder, QDir(programFolder).filePath(QStringLiteral("../share/lomvara")),
                                 dataFolder};
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder).filePath(InCurrentLanguage(QStringLiteral("help.html"))));
        if (candidate.isFile()) return candidate.absoluteFilePath();
    }
    return {};
}
