#include "settings_file/settings_file.h"

#include <optional>
#include <utility>

#include "base/text.h"
#include "settings_file/text_encoding.h"

namespace lomvara {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
// What the Windows reader strips around lines, names and values: ASCII blanks and DOS's
// end-of-file mark, but not a no-break space.
constexpr std::string_view kBlanks = " \t\n\v\f\r\x1A";
constexpr std::string_view kLineEnd = "\r\n";
// The Windows reader hands back at most this many characters of a value.
constexpr std::size_t kMaxValueCharacters = 2047;

// Files come from Windows machines in cp1251, unless a byte-order mark says otherwise:
// Notepad's "Unicode" is UTF-16 with a mark, and Windows reads such a file as text.
std::string decodeFileContent(std::string_view content) {
    if (content.starts_with(kUtf8Bom))
        return DecodeLeniently(content.substr(kUtf8Bom.size()), TextEncoding::Utf8);
    for (const auto& [mark, encoding] : {std::pair{kUtf16LeBom, TextEncoding::Utf16Le},
                                         std::pair{kUtf16BeBom, TextEncoding::Utf16Be}}) {
        if (!content.starts_with(mark)) continue;
        std::string_view units = content.substr(mark.size());
        units.remove_suffix(units.size() % 2);  // Windows ignores a last odd byte
        return DecodeLeniently(units, encoding);
    }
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

// Windows removes one pair of matching quotes, single or double.
std::string_view withoutSurroundingQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Windows keeps names and values as C strings, so a NUL ends them.
std::string_view upToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// The name of a section header line: what stands between the '[' and the line's last ']',
// so that "[Lomvara] ;note" and "[ Lomvara ]" both name Lomvara. Nothing for other lines.
std::optional<std::string_view> sectionName(std::string_view line) {
    if (!line.starts_with('[')) return std::nullopt;
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    return upToNul(trim(line.substr(1, close - 1), kBlanks));
}

// The next line of the content, trimmed, and the content past it. A lone CR ends a line too:
// files saved by old Mac editors use nothing else.
std::string_view takeLine(std::string_view& content) {
    const std::size_t lineEnd = content.find_first_of("\r\n");
    const std::string_view line = trim(content.substr(0, lineEnd), kBlanks);
    content.remove_prefix(lineEnd == std::string_view::npos ? content.size() : lineEnd + 1);
    return line;
}

// Looks a key up in content already decoded to UTF-8, as the Windows reader does: only the
// first section of the name counts, and within it the first line naming the key, even when
// that line has no '=' and so no value. A line is a comment only by failing to be a header
// or to name the key.
std::optional<std::string> lookUp(std::string_view content, std::string_view section,
                                  std::string_view key) {
    bool inSection = false;
    while (!content.empty()) {
        const std::string_view line = takeLine(content);
        if (line.empty()) continue;
        if (const auto name = sectionName(line)) {
            if (inSection) break;  // the key is not in the first section of the name
            inSection = equalIgnoringAsciiCase(*name, section);
            continue;
        }
        if (!inSection) continue;
        const std::size_t equals = line.find('=');
        const std::string_view name = line.substr(0, equals);
        if (!equalIgnoringAsciiCase(upToNul(trim(name, kBlanks)), key)) continue;
        if (equals == std::string_view::npos) return std::nullopt;

        const std::string_view value =
            withoutSurroundingQuotes(upToNul(trim(line.substr(equals + 1), kBlanks)));
        return std::string(FirstUtf8Characters(value, kMaxValueCharacters));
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
            return Error{ErrorKind::InvalidInput, {MessageId::FieldLineBreak, {{"field", Message(info.label)}}}};
        }
        Result<std::string> value = Utf8ToCp1251(text);
        if (!value.ok()) {
            return Error{value.error().kind, {MessageId::FieldProblem, {{"field", Message(info.label)},
                                                                         {"reason", value.error().message}}}};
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

bool HasIniSection(std::string_view content, std::string_view section) {
    const std::string decoded = decodeFileContent(content);
    for (std::string_view rest = decoded; !rest.empty();) {
        const auto name = sectionName(takeLine(rest));
        if (name && equalIgnoringAsciiCase(*name, section)) return true;
    }
    return false;
}

HeldSettingTexts FindSettingTexts(std::string_view content) {
    const std::string decoded = decodeFileContent(content);
    HeldSettingTexts held;
    for (const PrinterSettingInfo& info : AllPrinterSettings())
        held[static_cast<std::size_t>(info.setting)] = lookUp(decoded, kSettingsSection, info.key);
    return held;
}

SettingTexts WithDefaults(const HeldSettingTexts& held) {
    SettingTexts texts;
    for (const PrinterSettingInfo& info : AllPrinterSettings()) {
        const std::size_t index = static_cast<std::size_t>(info.setting);
        texts[index] = held[index].value_or(std::string(info.defaultText));
    }
    return texts;
}

SettingTexts ReadSettingTexts(std::string_view content) { return WithDefaults(FindSettingTexts(content)); }

}  // namespace lomvara
