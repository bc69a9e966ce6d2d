#pragma once
// What ties a saved exchange log to the day and the machine it came from. The same in every
// language of the interface, as the log's lines are.

#include <QString>

#include <string>

// "2026-12-16 13:05:02 +03:00": the local date and time, with its offset from UTC.
std::string LocalDateTime();

// The lines a saved or copied log starts with: program and version, date and time, system,
// language; then an empty line.
QString ExchangeLogHeader();
