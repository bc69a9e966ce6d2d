#pragma once
// The help page F1 opens in the desktop's viewer: the program's own copy, never one from the
// folder the program was started in. A page there is whatever was downloaded or unpacked
// beside the settings files, and a browser would run its scripts.

#include <QString>

// help.html (help.en.html in English) beside the program, then under ../share/lomvara from it
// (a package unpacked under another prefix), then in the installed data folder; empty when
// none is there, and the built-in page shows instead.
QString FindHelpDocument(const QString& programFolder, const QString& dataFolder);
