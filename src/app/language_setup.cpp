#include "language_setup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

bool UseLanguage(lomvara::Language language) {
    lomvara::SetCurrentLanguage(language);
    // Qt speaks English by itself; Russian needs its translation, from Qt's own package.
    static QTranslator* qtRussian = nullptr;
    if (qtRussian != nullptr) {
        QCoreApplication::removeTranslator(qtRussian);
        delete qtRussian;
        qtRussian = nullptr;
    }
    if (language != lomvara::Language::Russian) return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(qtRussian = translator.release());
}

QString Text(const lomvara::Message& message) {
    return QString::fromStdString(lomvara::Render(message));
}

QString WithoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }
