/*
 * Switches the catalogue and Qt's own translation to one language together, then hands widgets
 * their texts and file names in it. UseLanguage comes first, since InCurrentLanguage reads the
 * language set there.
 */
#include "language_setup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

bool UseLanguage(lomvara::Language language) {
    lomvara::SetCurrentLanguage(language);
    // Qt speaks English by itself; any other language needs its translation, from Qt's own package.
    static QTranslator* qtTranslation = nullptr;
    // The previous translator is removed and deleted before the next one loads, so a failed load
    // leaves Qt in English and not in the language before.
    if (qtTranslation != nullptr) {
        QCoreApplication::removeTranslator(qtTranslation);
        delete qtTranslation;
        qtTranslation = nullptr;
    }
    const std::string_view code = lomvara::LanguageCode(language);
    if (code == "en") return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + Latin1(code), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(qtTranslation = translator.release());
}

QString InCurrentLanguage(const QString& fileName) {
    const lomvara::Language language = lomvara::CurrentLanguage();
    if (language == lomvara::kSourceLanguage) return fileName;
    // The code goes in front of the last dot: in "help.html" that is at 4, giving "help" + ".en" +
    // ".html".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return fileName.left(dot) + QLatin1Char('.') + Latin1(lomvara::LanguageCode(language)) + fileName.mid(dot);
}

QString Text(const lomvara::Message& message) {
    return QString::fromStdString(lomvara::Render(message));
}

QString WithoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }
