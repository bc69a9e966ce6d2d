/*
 * Checks how the interface language is chosen from environment variables and from locale names.
 * The environment cases are rows of a table, each run as a test of its own through a lookup
 * function, so the process's real environment is neither read nor changed. The remaining tests
 * pass locale names in directly and compare the results with the catalogue's own list of
 * languages.
 */
#include "i18n/language.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <string>

namespace lomvara {
namespace {

// One row of the table: the variables that are set, and the language they must lead to. A variable
// missing from the map is unset, which differs from one present with an empty value.
struct EnvironmentCase {
    std::map<std::string, std::string> variables;
    Language expected;

    // ctest lists each case with its value: "LC_ALL= LANG=ru_RU", not the struct's bytes.
    friend void PrintTo(const EnvironmentCase& tested, std::ostream* out) {
        if (tested.variables.empty()) *out << "(none set)";
        for (const auto& [variable, value] : tested.variables) *out << variable << '=' << value << ' ';
    }
};

class LanguageFromEnvironmentTest : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(LanguageFromEnvironmentTest, ChoosesByTheFirstVariableSet) {
    const auto& variables = GetParam().variables;
    // Stands in for getenv: null for an unset variable, otherwise a pointer into the map's own
    // string. The map belongs to the test parameter, so the pointer stays valid throughout the
    // call.
    const auto lookup = [&](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(LanguageFromEnvironment(lookup), GetParam().expected);
}

// "LC_ALL_en_GB_UTF_8_and_LANG_ru_RU": the variables and values, readable in ctest's list.
std::string CaseName(const testing::TestParamInfo<EnvironmentCase>& info) {
    // GoogleTest refuses an empty test name, and the row with no variables would produce one.
    if (info.param.variables.empty()) return "NothingSet";
    std::string name;
    // The map yields its keys in alphabetical order, not in the order of precedence: LC_ALL empty
    // with LANG=en_US becomes "LANG_en_US_and_LC_ALL_empty".
    for (const auto& [variable, value] : info.param.variables) {
        if (!name.empty()) name += "_and_";
        name += variable + "_" + (value.empty() ? std::string("empty") : value);
    }
    // Test names may hold only letters, digits and underscores, so "de_DE@euro" ends as
    // "de_DE_euro". Names must also be unique: two rows that differ only in punctuation would
    // clash.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// With nothing set, or with C or POSIX, the answer is Russian; a named language other than Russian
// gives English. "run_XX" guards against matching on the first two letters alone. LC_ALL=C counts
// as set, so it settles the choice before LANG=en_US is considered.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFromEnvironmentTest,
    testing::Values(
        EnvironmentCase{{}, Language::Russian},
        EnvironmentCase{{{"LANG", "ru_RU.UTF-8"}}, Language::Russian},
        EnvironmentCase{{{"LANG", "ru"}}, Language::Russian},
        EnvironmentCase{{{"LANG", "ru_UA.KOI8-U"}}, Language::Russian},
        EnvironmentCase{{{"LANG", "C"}}, Language::Russian},
        EnvironmentCase{{{"LANG", "C.UTF-8"}}, Language::Russian},
        EnvironmentCase{{{"LANG", "POSIX"}}, Language::Russian},
        EnvironmentCase{{{"LANG", "en_US.UTF-8"}}, Language::English},
        EnvironmentCase{{{"LANG", "de_DE@euro"}}, Language::English},
        EnvironmentCase{{{"LANG", "run_XX"}}, Language::English},
        // The order: LC_ALL, LC_MESSAGES, LANG, and an empty value counts as unset.
        EnvironmentCase{{{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "ru_RU"}, {"LANG", "ru_RU"}},
                        Language::English},
        EnvironmentCase{{{"LC_ALL", ""}, {"LC_MESSAGES", "ru_RU"}, {"LANG", "en_US"}},
                        Language::Russian},
        EnvironmentCase{{{"LC_MESSAGES", "en_US"}, {"LANG", "ru_RU"}}, Language::English},
        EnvironmentCase{{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, Language::Russian},
        // LANGUAGE only when none of the others is set, and only its first entry.
        EnvironmentCase{{{"LANGUAGE", "en_US:ru"}}, Language::English},
        EnvironmentCase{{{"LANGUAGE", "ru:en"}}, Language::Russian},
        EnvironmentCase{{{"LANGUAGE", "de:ru"}, {"LANG", "ru_RU.UTF-8"}}, Language::Russian}),
    CaseName);

// A hyphen ends the language part just as an underscore does, and letter case does not matter.
TEST(LanguageOfLocaleName, ReadsWindowsStyleNames) {
    EXPECT_EQ(LanguageOfLocaleName("ru-RU"), Language::Russian);
    EXPECT_EQ(LanguageOfLocaleName("RU"), Language::Russian);
    EXPECT_EQ(LanguageOfLocaleName("en-US"), Language::English);
}

// The generated enum and the table of codes agree: each language is found by its own code.
TEST(LanguageOfLocaleName, FindsEveryCatalogueLanguageByItsCode) {
    for (const LanguageInfo& known : kLanguages) {
        SCOPED_TRACE(std::string(known.name));
        // The territory XX is made up, so the match can rest only on the code before the
        // underscore.
        EXPECT_EQ(LanguageOfLocaleName(std::string(known.code) + "_XX.UTF-8"), known.language);
        EXPECT_EQ(LanguageCode(known.language), known.code);
        EXPECT_EQ(LanguageName(known.language), known.name);
    }
}

}  // namespace
}  // namespace lomvara
