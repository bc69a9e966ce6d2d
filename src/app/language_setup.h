#pragma once
// The window's language: our texts from the catalogue, Qt's own dialogs (file dialogs, the
// buttons of message boxes) from Qt's translations, both after the same choice.

#include <QString>

#include "i18n/language.h"
#include "i18n/message.h"

// Call with a QApplication in place, before any window is built; a later call (the tests
// switch languages) applies to the windows built after it. False when Qt's own translation
// for the language is missing (qt6-translations-l10n): file dialogs and standard buttons then
// stay in English.
bool UseLanguage(lomvara::Language language);

// A document's file name in the current language: "help.html" in Russian, the program's own
// language; "help.en.html" in English.
QString InCurrentLanguage(const QString& fileName);

// A catalogue text for a widget, in the current language.
QString Text(const lomvara::Message& message);

// A menu text as a title shows it: without the "&" that marks its Alt letter.
QString WithoutMnemonic(QString text);
