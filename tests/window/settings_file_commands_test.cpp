/*
 * Drives OpenSettingsFile and SaveSettingsFile through a fake form and real files in a temporary
 * folder. A test queues the path that the file dialog will return, runs the command, and compares
 * the twelve fields, the file's bytes, the messages and the status-bar results. Loading replaces
 * the fields with the file's values, puts defaults where a key is missing and marks those fields;
 * saving writes the fields as they stand. A path that is not queued means the user cancelled.
 */
#include "window/settings_file_commands.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settings_file/settings_file.h"
#include "support/fake_form.h"
#include "support/fake_link.h"
#include "support/temp_folder.h"
#include "window/states.h"

namespace lomvara {
namespace {

using test::ReadWholeFile;
using test::WriteWholeFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The exact bytes of a saved set of defaults: CR LF between lines, none after the last. The whole
// is 216 bytes long and the ID value takes the final two, so it starts at offset 214, which the
// cp1251 test relies on.
constexpr std::string_view kDefaultsFile =
    "[Lomvara]\r\nBaudRate=115200\r\nBitData=8\r\nParity=No\r\nControlFlow=Hardware\r\n"
    "WidthPaper=60\r\nTypePaper=3\r\nLengthPaperBeforeCut=0\r\nRetraction=3\r\n"
    "TimePresenting=3\r\nHeightPrintedLine=24\r\nLengthPaperBeforeStop=90\r\nIDPrinter=74";

// What a user might have typed, none of it a default.
const SettingTexts kTypedTexts = {"9600", "7", "Even", "No", "80", "5",
                                  "12", "0", "7", "30", "250", "Касса 2"};

// No port is held here, as loading and saving need none; the one test that wants a connection sets
// it up itself.
class SettingsFileCommands : public ::testing::Test {
protected:
    test::FakeForm form;
    test::FakePortOpener opener;
    test::FakeClock clock;
    WindowContext context{form, opener, clock, nullptr};
    test::TempFolder folder;

    // The texts and kPrinterSettingsFields share one order, that of PrinterSetting, so the same
    // index picks a setting's text and its field.
    void fillFields(const SettingTexts& texts) {
        for (std::size_t i = 0; i < texts.size(); ++i) form.fill(kPrinterSettingsFields[i], texts[i]);
    }
    // SettingTexts has a fixed size, so the loop covers the twelve places of a freshly made value.
    SettingTexts fieldTexts() const {
        SettingTexts texts;
        for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = form.text(kPrinterSettingsFields[i]);
        return texts;
    }
    // A queued path serves one dialog: a later command without a new one counts as cancelled.
    void save(const std::string& path) {
        form.saveAnswers.push_back(path);
        SaveSettingsFile(context);
    }
    void load(const std::string& path) {
        form.openAnswers.push_back(path);
        OpenSettingsFile(context);
    }
    // Each call overwrites the same in.ini, so status texts that name the file stay the same from
    // one load to the next.
    void loadContent(std::string_view content) {
        WriteWholeFile(folder.file("in.ini"), std::string(content));
        load(folder.file("in.ini"));
    }
};

// The index is a PrinterSetting cast to a number; the other eleven texts keep their defaults.
SettingTexts DefaultsWith(std::size_t index, std::string text) {
    SettingTexts texts = DefaultSettingTexts();
    texts[index] = std::move(text);
    return texts;
}

TEST_F(SettingsFileCommands, LoadSetsTheTwelveFieldsInOrderAndTouchesNothingElse) {
    auto link = std::make_shared<test::FakeLinkState>();
    // The session owns the link, but the test shares its state and can still look at the events
    // afterwards. The connection is there to show that a load leaves it alone.
    context.session.hold(std::make_unique<test::FakeLink>(link), "/dev/ttyUSB0", std::nullopt);
    SetConnectedState(form);
    form.clearLog();

    loadContent(
        "[Lomvara]\r\nBaudRate=9600\r\nBitData=7\r\nParity=Even\r\nControlFlow=No\r\n"
        "WidthPaper=80\r\nTypePaper=5\r\nLengthPaperBeforeCut=12\r\nRetraction=0\r\n"
        "TimePresenting=7\r\nHeightPrintedLine=30\r\nLengthPaperBeforeStop=250\r\n"
        "IDPrinter=\xCA\xE0\xF1\xF1\xE0 2");

    // The whole log is compared, so an extra entry, such as a button being enabled, would fail as
    // well as a wrong order. The ID arrives as cp1251 bytes in the file and reaches the field as
    // readable Cyrillic.
    EXPECT_THAT(form.log,
                ElementsAre("text ComboBoxSetBaudRate=9600", "text ComboBoxSetBitData=7",
                            "text ComboBoxSetParity=Even", "text ComboBoxControlFlow=No",
                            "text ComboBoxWidthPaper=80", "text ComboBoxTypePaper=5",
                            "text EditLengthPaperBeforeCut=12", "text EditRetraction=0",
                            "text ComboBoxTimePresenting=7", "text EditHeightPrintedLine=30",
                            "text EditLengthPaperBeforeStop=250", "text EditIDPrinter=Касса 2"));
    EXPECT_TRUE(IsConnectedState(form));
    EXPECT_TRUE(context.session.connected());
    EXPECT_THAT(link->events, IsEmpty());
}

TEST_F(SettingsFileCommands, LoadTakesWhatTheFileHoldsAndDefaultsForTheRest) {
    struct Case {
        std::string what;
        std::string content;
        SettingTexts expected;
    };
    const std::size_t retraction = static_cast<std::size_t>(PrinterSetting::Retraction);
    const std::size_t parity = static_cast<std::size_t>(PrinterSetting::Parity);
    // A key that is present with no value gives an empty field, while a missing key gives the
    // default. Names match in either case, and the spaces around "retraction = 9 " are dropped,
    // leaving "9". Keys outside the section count as missing.
    const Case cases[] = {
        {"some keys", "[Lomvara]\r\nParity=Mark\r\n", DefaultsWith(parity, "Mark")},
        {"an empty value empties the field", "[Lomvara]\r\nRetraction=", DefaultsWith(retraction, "")},
        {"case of section and key", "[LOMVARA]\r\nretraction = 9 \r\n", DefaultsWith(retraction, "9")},
        {"LF line ends", "[Lomvara]\nRetraction=9\n", DefaultsWith(retraction, "9")},
        {"CR line ends", "[Lomvara]\rRetraction=9\r", DefaultsWith(retraction, "9")},
        {"no section", "Retraction=9", DefaultSettingTexts()},
        {"empty file", "", DefaultSettingTexts()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // None of the typed texts is a default, so a field the load forgot to set would keep its
        // old text and show up in the comparison.
        fillFields(kTypedTexts);
        loadContent(c.content);
        EXPECT_EQ(fieldTexts(), c.expected);
        EXPECT_THAT(form.messages, IsEmpty());
    }
}

TEST_F(SettingsFileCommands, CancelledOrUnreadableLoadChangesNoField) {
    fillFields(kTypedTexts);

    OpenSettingsFile(context);  // cancelled: no answer queued
    EXPECT_THAT(form.log, IsEmpty());

    // A folder with a file's name exists but cannot be read as a file, so it takes a different way
    // to failure than the missing one.
    std::filesystem::create_directory(folder.file("folder.ini"));
    for (const std::string name : {"missing.ini", "folder.ini"}) {
        form.clearLog();
        load(folder.file(name));
        // The single entry is the message; a field change would have added a "text" entry.
        ASSERT_EQ(form.log.size(), 1u) << name;
        EXPECT_THAT(form.messages.at(0), HasSubstr(folder.file(name)));
        EXPECT_EQ(fieldTexts(), kTypedTexts);
    }
}

// Defaults for missing keys go to the printer like any value: the user is told which.
TEST_F(SettingsFileCommands, StatusBarSaysWhatTheFileHeldAndWhereASaveWent) {
    // BaudRate and ControlFlow are absent. Retraction is present though empty, so it counts as
    // held: 10 keys of 12, and it is not named among the defaults.
    loadContent("[Lomvara]\r\nBitData=8\r\nParity=No\r\nWidthPaper=80\r\nTypePaper=3\r\n"
                "LengthPaperBeforeCut=0\r\nRetraction=\r\nTimePresenting=3\r\n"
                "HeightPrintedLine=24\r\nLengthPaperBeforeStop=90\r\nIDPrinter=74");
    const std::string in = folder.file("in.ini");
    EXPECT_THAT(form.results, ElementsAre("Загружен файл " + in + ": ключей 10 из 12. В файле нет "
                                          "BaudRate, ControlFlow: подставлены 115200, Hardware"));
    EXPECT_THAT(form.messages, IsEmpty());

    form.clearLog();
    loadContent(kDefaultsFile);
    EXPECT_THAT(form.results, ElementsAre("Загружен файл " + in + ": ключей 12 из 12"));

    form.clearLog();
    OpenSettingsFile(context);  // cancelled
    EXPECT_THAT(form.results, ElementsAre("Файл не выбран: поля не изменены"));

    form.clearLog();
    save(folder.file("out.ini"));
    EXPECT_THAT(form.results, ElementsAre("Настройки сохранены в " + folder.file("out.ini")));
}

// The file holds what the fields hold; the status bar names what a write would refuse.
TEST_F(SettingsFileCommands, SaveKeepsValuesThePrinterWouldRefuseAndNamesThem) {
    // Saving does not check the values. It names the refused ones in table order, the width 99
    // before the ID, and the load below brings both back unchanged.
    SettingTexts texts = DefaultsWith(static_cast<std::size_t>(PrinterSetting::WidthPaper), "99");
    texts[static_cast<std::size_t>(PrinterSetting::IDPrinter)] = "Касса";
    fillFields(texts);
    const std::string path = folder.file("out.ini");
    save(path);
    EXPECT_THAT(form.messages, IsEmpty());
    EXPECT_THAT(form.results, ElementsAre("Настройки сохранены в " + path + ". Принтер не примет: "
                                          "Ширина рулона бумаги «99», Код ID принтера «Касса»"));
    load(path);
    EXPECT_EQ(fieldTexts(), texts);
}

// A default the user never saw would go to the printer with the next write: its field stays
// marked until the user edits it, or the fields are filled or cleared again.
TEST_F(SettingsFileCommands, EveryFieldTheFileDidNotFillIsMarkedUntilEditedLoadedOrCleared) {
    using C = Control;
    // The file below holds three of the twelve keys, which leaves these nine fields filled from
    // defaults.
    const std::set<Control> partial = {C::ComboBoxSetBaudRate, C::ComboBoxSetBitData, C::ComboBoxSetParity,
                                       C::ComboBoxControlFlow, C::EditLengthPaperBeforeCut,
                                       C::ComboBoxTimePresenting, C::EditHeightPrintedLine,
                                       C::EditLengthPaperBeforeStop, C::EditIDPrinter};
    loadContent("[Lomvara]\r\nWidthPaper=60\r\nTypePaper=2\r\nRetraction=7\r\n");
    EXPECT_EQ(form.marked, partial);

    // userEdits acts as typing does and drops the mark of that one field, leaving eight.
    form.userEdits(C::EditIDPrinter, "5");
    EXPECT_FALSE(form.isMarkedDefault(C::EditIDPrinter));
    load(folder.file("missing.ini"));  // unreadable: no field changes, nor does any mark
    EXPECT_EQ(form.marked.size(), partial.size() - 1);

    // The mark depends on where a value came from, not on what it is: these values equal the
    // defaults, yet the file supplied them.
    loadContent(kDefaultsFile);
    EXPECT_THAT(form.marked, IsEmpty()) << "a value the file holds is no default, whatever it is";

    // The empty Retraction was still supplied by the file, so 11 of 12 fields are marked.
    loadContent("[Lomvara]\r\nRetraction=");
    EXPECT_EQ(form.marked.size(), kPrinterSettingCount - 1);
    ClearPrinterSettingsFields(form);
    EXPECT_THAT(form.marked, IsEmpty());
}

TEST_F(SettingsFileCommands, AFileWithoutTheSectionSaysSoAndMarksEveryField) {
    // The first text has no section at all, the second has a different one. TypePaper=2 differs
    // from the default 3, so a key taken from outside the section would change the fields.
    for (const std::string_view content : {"WidthPaper=60\r\nTypePaper=2\r\n", "[Other]\r\nWidthPaper=60"}) {
        form.clearLog();
        loadContent(content);
        EXPECT_EQ(fieldTexts(), DefaultSettingTexts());
        EXPECT_EQ(form.marked.size(), kPrinterSettingCount);
        EXPECT_THAT(form.results, ElementsAre("В файле нет секции [Lomvara]: все поля — значения по умолчанию"));
    }
    EXPECT_EQ(Render(MessageId::ResultFileWithoutSection, Language::English),
              "The file has no [Lomvara] section: every field holds its default value");
    form.clearLog();
    loadContent("[Lomvara]");
    EXPECT_THAT(form.results.at(0), HasSubstr("ключей 0 из 12")) << "an empty section is still the section";
}

TEST_F(SettingsFileCommands, SaveOfTheDefaultsIsTheKnownFileByteForByte) {
    fillFields(DefaultSettingTexts());
    save(folder.file("defaults.ini"));
    EXPECT_EQ(ReadWholeFile(folder.file("defaults.ini")), kDefaultsFile);
    // Fixes the length apart from the constant: if kDefaultsFile and the saved format both grew or
    // shrank together, the comparison above would still pass.
    EXPECT_EQ(ReadWholeFile(folder.file("defaults.ini")).size(), 216u);
    EXPECT_THAT(form.log, IsEmpty());
}

TEST_F(SettingsFileCommands, SavedTextsComeBackExactly) {
    const SettingTexts empty{};
    for (const SettingTexts& texts : {kTypedTexts, empty}) {
        fillFields(texts);
        save(folder.file("round.ini"));
        // Puts other texts in the fields between save and load, so that a load which did nothing
        // could not pass.
        fillFields(DefaultSettingTexts());
        load(folder.file("round.ini"));
        EXPECT_EQ(fieldTexts(), texts);
    }
    EXPECT_THAT(form.messages, IsEmpty());
    // The file left by the last pass, with empty fields: all twelve keys are written even so,
    // because a key left out would come back as its default.
    EXPECT_EQ(ReadWholeFile(folder.file("round.ini")),
              "[Lomvara]\r\nBaudRate=\r\nBitData=\r\nParity=\r\nControlFlow=\r\nWidthPaper=\r\n"
              "TypePaper=\r\nLengthPaperBeforeCut=\r\nRetraction=\r\nTimePresenting=\r\n"
              "HeightPrintedLine=\r\nLengthPaperBeforeStop=\r\nIDPrinter=");
}

TEST_F(SettingsFileCommands, SaveWritesCyrillicInCp1251OverALongerFile) {
    const std::string path = folder.file("shop.ini");
    // The old file is far longer than the 216 or so bytes saved over it, so leftovers at its end
    // would show.
    WriteWholeFile(path, std::string(3000, 'x'));
    fillFields(DefaultsWith(static_cast<std::size_t>(PrinterSetting::IDPrinter), "Касса №1"));

    save(path);

    // The first 214 bytes of the defaults end in "IDPrinter=", and the cp1251 name follows. The
    // literal is split before the 1 because a hex escape takes in every hex digit after it.
    EXPECT_EQ(ReadWholeFile(path), std::string(kDefaultsFile.substr(0, 214)) + "\xCA\xE0\xF1\xF1\xE0 \xB9" "1");
    EXPECT_THAT(form.log, IsEmpty());
}

TEST_F(SettingsFileCommands, CancelledOrFailedSaveLeavesFileAndFieldsAsTheyWere) {
    const std::string path = folder.file("old.ini");
    WriteWholeFile(path, "old content");
    std::filesystem::create_directory(folder.file("folder.ini"));
    fillFields(kTypedTexts);

    SaveSettingsFile(context);  // cancelled: no answer queued
    EXPECT_THAT(form.log, IsEmpty());

    // This path is taken by a folder, so the save cannot write there and must name it in the
    // message.
    save(folder.file("folder.ini"));
    ASSERT_EQ(form.messages.size(), 1u);
    EXPECT_THAT(form.messages[0], HasSubstr(folder.file("folder.ini")));

    // A character cp1251 lacks: the message names the field, and nothing is written.
    form.fill(Control::EditIDPrinter, "Касса ✓");
    save(path);
    ASSERT_EQ(form.messages.size(), 2u);
    EXPECT_THAT(form.messages[1], HasSubstr(Render(SettingInfo(PrinterSetting::IDPrinter).label)));

    // The last save was aimed at this very file, so the old bytes show that the text is refused
    // before the file is replaced.
    EXPECT_EQ(ReadWholeFile(path), "old content");
    EXPECT_EQ(form.log.size(), 2u);  // the two messages, no field change
}

}  // namespace
}  // namespace lomvara
