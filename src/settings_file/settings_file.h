#pragma once
// The settings file: one section, twelve keys, cp1251 on disk (files travel from
// Windows machines, where they are also edited by hand and may be saved as UTF-8 or UTF-16
// with a byte-order mark), UTF-8 inside the program.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "protocol/command_set.h"

namespace lomvara {

inline constexpr std::string_view kSettingsSection = "Lomvara";

SettingTexts DefaultSettingTexts();

// The exact bytes of a settings file (cp1251, CR LF between lines, no line end after
// the last). A text cp1251 cannot hold is an error naming its field.
Result<std::string> ComposeSettingsFile(const SettingTexts& texts);

// The value of a key in a file's raw content, read the way the Windows INI reader reads
// it; the default when the section or key is missing. Returns UTF-8.
std::string ReadIniValue(std::string_view content, std::string_view section,
                         std::string_view key, std::string_view defaultValue);

// The same lookup, with nothing when the section or key is missing: how a caller tells a
// value the file holds from a default.
std::optional<std::string> FindIniValue(std::string_view content, std::string_view section,
                                        std::string_view key);

// Whether a file's raw content has a header of the section, read as FindIniValue reads one.
bool HasIniSection(std::string_view content, std::string_view section);

// The values of the twelve keys a file's raw content holds, in PrinterSetting order, read as
// FindIniValue reads one: nothing for a key the file lacks. The content is decoded once.
using HeldSettingTexts = std::array<std::optional<std::string>, kPrinterSettingCount>;
HeldSettingTexts FindSettingTexts(std::string_view content);

// All twelve texts from a file's raw content, each the file's value or its default.
SettingTexts ReadSettingTexts(std::string_view content);
// The same from the keys already found.
SettingTexts WithDefaults(const HeldSettingTexts& held);

}  // namespace lomvara
