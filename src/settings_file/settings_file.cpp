#include "settings_file/settings_file.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>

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

// One conversion descriptor, closed however the conversion ends.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of the input as it can and appends it to output. Returns how many
    // input bytes were consumed: all of them, or up to the first one that cannot be converted.
    std::size_t convert(std::string_view input, std::string& output) {
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[4096];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) break;
        }
        return input.size() - inLeft;
    }

private:
    iconv_t handle_;
};

bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The UTF-8 character that starts the text, as far as the text holds one.
std::string_view firstCharacter(std::string_view text) {
    std::size_t end = 1;
    while (end < text.size() && end < 4 && isUtf8Continuation(text[end])) ++end;
    return text.substr(0, end);
}

// The converted text, or the offset of the first input byte that does not convert.
struct StrictConversion {
    std::string output;
    std::optional<std::size_t> failedAt;
};

StrictConversion convertStrictly(std::string_view input, const char* to, const char* from) {
    Converter converter(to, from);
    StrictConversion conversion;
    const std::size_t consumed = converter.convert(input, conversion.output);
    if (consumed < input.size()) conversion.failedAt = consumed;
    return conversion;
}

bool isWholeUtf8(std::string_view text) {
    return !convertStrictly(text, "UTF-8", "UTF-8").failedAt.has_value();
}

std::string hexByte(char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto value = static_cast<unsigned char>(byte);
    return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

Error encodingError(std::string message) { return Error{ErrorKind::InvalidInput, std::move(message)}; }

// A file must load whatever it holds: a unit that does not decode (a byte, or a UTF-16
// code unit) becomes U+FFFD.
std::string decodeLeniently(std::string_view input, const char* from, std::size_t unitSize) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    Converter converter("UTF-8", from);
    std::string output;
    while (!input.empty()) {
        input.remove_prefix(converter.convert(input, output));
        if (input.empty()) break;
        output += kReplacement;
        input.remove_prefix(std::min(unitSize, input.size()));
    }
    return output;
}

// Files come from Windows machines in cp1251, unless a byte-order mark says otherwise:
// Notepad's "Unicode" is UTF-16 with a mark, and Windows reads such a file as text.
std::string decodeFileContent(std::string_view content) {
    if (content.starts_with(kUtf8Bom)) {
        return decodeLeniently(content.substr(kUtf8Bom.size()), "UTF-8", 1);
    }
    for (const auto& [mark, encoding] :
         {std::pair{kUtf16LeBom, "UTF-16LE"}, std::pair{kUtf16BeBom, "UTF-16BE"}}) {
        if (!content.starts_with(mark)) continue;
        std::string_view units = content.substr(mark.size());
        units.remove_suffix(units.size() % 2);  // Windows ignores a last odd byte
        return decodeLeniently(units, encoding, 2);
    }
    return decodeLeniently(content, "CP1251", 1);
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

std::string_view firstCharacters(std::string_view utf8, std::size_t count) {
    std::size_t index = 0;
    for (std::size_t characters = 0; index < utf8.size(); ++characters) {
        if (characters == count) return utf8.substr(0, index);
        ++index;
        while (index < utf8.size() && isUtf8Continuation(utf8[index])) ++index;
    }
    return utf8;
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

// Looks a key up in content already decoded to UTF-8, as the Windows reader does: only the
// first section of the name counts, and within it the first line naming the key, even when
// that line has no '=' and so no value. A line is a comment only by failing to be a header
// or to name the key.
std::optional<std::string> lookUp(std::string_view content, std::string_view section,
                                  std::string_view key) {
    bool inSection = false;
    while (!content.empty()) {
        // A lone CR ends a line too: files saved by old Mac editors use nothing else.
        const std::size_t lineEnd = content.find_first_of("\r\n");
        const std::string_view line = trim(content.substr(0, lineEnd), kBlanks);
        content.remove_prefix(lineEnd == std::string_view::npos ? content.size() : lineEnd + 1);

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
        if (!value) {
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

Result<std::string> Utf8ToCp1251(std::string_view utf8) {
    StrictConversion conversion = convertStrictly(utf8, "CP1251", "UTF-8");
    if (!conversion.failedAt) return std::move(conversion.output);
    const std::string_view rest = utf8.substr(*conversion.failedAt);
    const std::string_view character = firstCharacter(rest);
    if (!isWholeUtf8(character)) {
        return encodingError("текст не в кодировке UTF-8 (байт " + hexByte(rest.front()) + ")");
    }
    return encodingError("символ «" + std::string(character) +
                         "» нельзя сохранить в кодировке Windows-1251");
}

Result<std::string> Cp1251ToUtf8(std::string_view cp1251) {
    StrictConversion conversion = convertStrictly(cp1251, "UTF-8", "CP1251");
    if (!conversion.failedAt) return std::move(conversion.output);
    return encodingError("байт " + hexByte(cp1251[*conversion.failedAt]) +
                         " не определён в кодировке Windows-1251");
}

}  // namespace lomvara
