#include "settings_file/settings_file.h"

#include <optional>

#include "base/text.h"
#include "settings_file/text_encoding.h"

namespace lomvara {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
// The Windows reader hands back at most this many characters of a value.
constexpr std::size_t kMaxValueCharacters = 2047;

// Files come from Windows machines in cp1251, unless a UTF-8 byte-order mark says otherwise.
std::string decodeFileContent(std::string_view content) {
    if (content.starts_with(kUtf8Bom))
        return DecodeLeniently(content.substr(kUtf8Bom.size()), TextEncoding::Utf8);
    return DecodeLeniently(content, TextEncoding::Cp1251);
}

std::string_view trim(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Only ASCII letters fold: that covers every section and key the program itself writes.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

std::string_view withoutSurroundingQuotes(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string_view firstCharacters(std::string_view utf8, std::size_t count) {
    std::size_t index = 0;
    for (std::size_t characters = 0; index < utf8.size(); ++characters) {
        if (characters == count) return utf8.substr(0, index);
        ++index;
        while (index < utf8.size() && IsUtf8Continuation(utf8[index])) ++index;
    }
    return utf8;
}

// Looks a key up in content already decoded to UTF-8. Only the first section of the name
// counts, and within it the first entry of the key, as with the Windows reader.
std::optional<std::string> lookUp(std::string_view content, std::string_view section,
                                  std::string_view key) {
    bool inSection = false;
    while (!content.empty()) {
        // A lone CR ends a line too: files saved by old Mac editors use nothing else.
        const std::size_t lineEnd = content.find_first_of("\r\n");
        const std::string_view line = trim(content.substr(0, lineEnd), " \t\r");
        content.remove_prefix(lineEnd == std::string_view::npos ? content.size() : lineEnd + 1);

        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            if (inSection) break;  // the key is not in the first section of the name
            inSection = equalIgnoringAsciiCase(line.substr(1, line.size() - 2), section);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos) continue;
        if (!equalIgnoringAsciiCase(trim(line.substr(0, equals), " \t"), key)) continue;

        const std::string_view value = withoutSurroundingQuotes(trim(line.substr(equals + 1), " \t"));
        return std::string(firstCharacters(value, kMaxValueCharacters));
    }
    return std::nullopt;
}

}  // namespace

SettingTexts DefaultSettingTexts() {
    SettingTexts texts;
    for (const PrinterSettingInfo& info : AllPrinterSettings()) {
        texts[static_cast<std::size_t>(info.setting)] = std::string(info.defaultText);
    }
    return texts;
}

Result<std::string> ComposeSettingsFile(const SettingTexts& texts) {
    std::string content = "[" + std::string(kSettingsSection) + "]";
    for (const PrinterSettingInfo& info : AllPrinterSettings()) {
        const std::string& text = texts[static_cast<std::size_t>(info.setting)];
        // A line break would end the entry early and smuggle the rest in as other keys.
        if (text.find_first_of("\r\n") != std::string::npos) {
            return Error{ErrorKind::InvalidInput,
                         "Поле «" + std::string(info.label) +
                             "»: перевод строки нельзя сохранить в файле настроек"};
        }
        Result<std::string> value = Utf8ToCp1251(text);
        if (!value.ok()) {
            return Error{value.error().kind,
                         "Поле «" + std::string(info.label) + "»: " + value.error().message};
        }
        content += kLineEnd;
        content += info.key;
        content += '=';
        content += *value;
    }
    return content;
}

std::string ReadIniValue(std::string_view content, std::string_view section, std::string_view key,
                         std::string_view defaultValue) {
    return FindIniValue(content, section, key).value_or(std::string(defaultValue));
}

std::optional<std::string> FindIniValue(std::string_view content, std::string_view section,
                                        std::string_view key) {
    return lookUp(decodeFileContent(content), section, key);
}

SettingTexts ReadSettingTexts(std::string_view content) {
    const std::string decoded = decodeFileContent(content);
    SettingTexts texts;
    for (const PrinterSettingInfo& info : AllPrinterSettings()) {
        texts[static_cast<std::size_t>(info.setting)] =
            lookUp(decoded, kSettingsSection, info.key).value_or(std::string(info.defaultText));
    }
    return texts;
}

}  // namespace lomvara
