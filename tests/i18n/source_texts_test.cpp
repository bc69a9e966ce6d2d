// A Russian text typed straight into the code would reach English users untranslated: every
// text the user reads lives in the catalogue, and this fails on any string literal in src/
// with Cyrillic letters. Comments may be in any language.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace lomvara {
namespace {

struct Literal {
    int line;
    std::string_view text;
};

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The string literals of C++ source, comments and character literals skipped. Enough of the
// language for our own code: ordinary, prefixed and raw literals, and digit separators.
std::vector<Literal> StringLiterals(std::string_view source) {
    std::vector<Literal> literals;
    int line = 1;
    std::size_t at = 0;
    const auto skipTo = [&](std::size_t end) {
        for (; at < end && at < source.size(); ++at) line += source[at] == '\n';
    };
    while (at < source.size()) {
        const char c = source[at];
        const std::string_view rest = source.substr(at);
        if (rest.starts_with("//")) {
            skipTo(source.find('\n', at));
        } else if (rest.starts_with("/*")) {
            skipTo(source.find("*/", at) + 2);
        } else if (c == 'R' && rest.starts_with("R\"") && (at == 0 || !IsIdentifierChar(source[at - 1]) ||
                                                          source.substr(at - 1, 1).find_first_of("8LuU") == 0)) {
            const std::size_t open = source.find('(', at);
            const std::string closing = ")" + std::string(source.substr(at + 2, open - at - 2)) + "\"";
            const std::size_t close = source.find(closing, open);
            literals.push_back({line, source.substr(open + 1, close - open - 1)});
            skipTo(close + closing.size());
        } else if (c == '"' || (c == '\'' && (at == 0 || !IsIdentifierChar(source[at - 1])))) {
            std::size_t end = at + 1;
            while (end < source.size() && source[end] != c) end += source[end] == '\\' ? 2 : 1;
            if (c == '"') literals.push_back({line, source.substr(at + 1, end - at - 1)});
            skipTo(end + 1);
        } else {
            skipTo(at + 1);
        }
    }
    return literals;
}

// U+0400 to U+04FF in UTF-8: a lead byte D0 to D3 and a continuation byte.
bool HasCyrillic(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (lead >= 0xD0 && lead <= 0xD3 && (next & 0xC0) == 0x80) return true;
    }
    return false;
}

TEST(StringLiterals, FindsLiteralsAndSkipsComments) {
    const std::string_view source =
        "// \"комментарий\"\n"
        "/* \"тоже\" */ auto a = \"текст\";\n"
        "char q = '\"'; int n = 1'000; auto r = R\"x(сырой \"текст\")x\";\n"
        "auto e = \"\\\"кавычки\\\"\"; auto u = u8\"юникод\";\n";
    std::vector<std::pair<int, std::string>> found;
    for (const Literal& literal : StringLiterals(source)) found.emplace_back(literal.line, literal.text);
    EXPECT_EQ(found, (std::vector<std::pair<int, std::string>>{
                         {2, "текст"}, {3, "сырой \"текст\""}, {4, "\\\"кавычки\\\""}, {4, "юникод"}}));
}

TEST(SourceTexts, NoCyrillicStringLiteralOutsideTheCatalogue) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(LOMVARA_SOURCE_DIR)) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        const std::string source = content.str();
        for (const Literal& literal : StringLiterals(source)) {
            EXPECT_FALSE(HasCyrillic(literal.text))
                << entry.path().string() << ':' << literal.line << ": \"" << literal.text
                << "\" belongs in the catalogue (src/i18n/po/en.po)";
        }
    }
}

}  // namespace
}  // namespace lomvara
