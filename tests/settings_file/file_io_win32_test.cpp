// Settings files on Windows, on the real file system of the prefix Wine runs in: paths as
// Windows users type them, and a save that replaces only what is a file.

#include <windows.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "settings_file/file_io.h"
#include "support/temp_folder.h"

namespace lomvara::test {
namespace {

namespace fs = std::filesystem;

// u8string() gives UTF-8 whatever the ANSI code page is, while string() would go through that code
// page on Windows. The bytes are copied one by one because C++20 returns char8_t text, which does
// not convert to std::string.
std::string Utf8(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

TEST(WriteFileAtomicallyWin32, SavesAndReplacesWholeUnderAnyPathSpelling) {
    TempFolder folder;
    // Forward slashes, a Cyrillic name, and a name of 255 characters, the most a folder holds
    // (the whole path is then past the old 260-character limit).
    const std::string cyrillic = Utf8(folder.path() / fs::path(u8"Настройки принтера.ini"));
    const std::string slashes = Utf8(folder.path()) + "/" + "forward.ini";
    // 251 letters and the 4 of ".ini" make the 255.
    const std::string longest = Utf8(folder.path() / std::string(251, 'n')) + ".ini";
    for (const std::string& path : {cyrillic, slashes, longest}) {
        // The first save creates the file and the second replaces it with shorter text.
        // Overwriting in place without truncating would leave "newuch longer old content", which
        // the exact comparison below catches.
        ASSERT_TRUE(WriteFileAtomically(path, "a much longer old content").ok()) << path;
        const auto saved = WriteFileAtomically(path, "new");
        ASSERT_TRUE(saved.ok()) << saved.error().text();
        const auto read = ReadSettingsFileContent(path);
        ASSERT_TRUE(read.ok()) << read.error().text();
        EXPECT_EQ(*read, "new") << path;
    }
    // Nothing but the three files: no temporary one left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);
}

TEST(WriteFileAtomicallyWin32, RefusesWhatIsNoFileAndLeavesItAsItIs) {
    TempFolder folder;
    const std::string subfolder = Utf8(folder.path() / "settings");
    fs::create_directory(subfolder);
    struct Case {
        std::string path;
        const char* reason;
    };
    // A folder, a device by its bare name and the same device by its full device path. The last
    // two name no entry in a folder, so the refusal has to come from what the path opens, not from
    // how it looks.
    for (const Case& c : {Case{subfolder, "это папка, а не файл"}, Case{"NUL", "это не обычный файл"},
                          Case{"\\\\.\\NUL", "это не обычный файл"}}) {
        const auto saved = WriteFileAtomically(c.path, "x");
        ASSERT_FALSE(saved.ok()) << c.path;
        // The message repeats the path exactly as the caller spelled it, so it is compared with
        // c.path and not with a normalised form.
        EXPECT_EQ(saved.error().text(), "Не удалось сохранить файл «" + c.path + "»: " + c.reason + ".");
    }
    EXPECT_TRUE(fs::is_directory(subfolder));
}

TEST(WriteFileAtomicallyWin32, ReadOnlyFileIsKeptAndAHiddenOneStaysHidden) {
    TempFolder folder;
    const std::string readOnly = folder.file("read-only.ini");
    const std::string hidden = folder.file("hidden.ini");
    WriteWholeFile(readOnly, "old");
    WriteWholeFile(hidden, "old");
    // Attributes are set only after the old content is written, since a read-only file cannot be
    // opened for writing.
    ASSERT_TRUE(::SetFileAttributesW(fs::path(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(::SetFileAttributesW(fs::path(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN));

    const auto refused = WriteFileAtomically(readOnly, "new");
    ASSERT_FALSE(refused.ok());
    // The kind is checked as well as the failure, so that a caller can tell a denied save from
    // other errors. The old content must survive the refusal.
    EXPECT_EQ(refused.error().kind, ErrorKind::Permission);
    EXPECT_EQ(ReadWholeFile(readOnly), "old");
    ::SetFileAttributesW(fs::path(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);

    ASSERT_TRUE(WriteFileAtomically(hidden, "new").ok());
    EXPECT_EQ(ReadWholeFile(hidden), "new");
    // A file put in the place of another brings its own attributes, so the hidden one has to be
    // carried over. Only its bit is tested, because others, such as archive, may be set too.
    EXPECT_TRUE(::GetFileAttributesW(fs::path(hidden).c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(ReadSettingsFileContentWin32, NamesWhatCannotBeRead) {
    TempFolder folder;
    const std::string missing = folder.file("missing.ini");
    struct Case {
        std::string path;
        const char* reason;
    };
    // Three causes share one message frame and differ only in the reason, so a missing file, a
    // device and a folder must be told apart.
    for (const Case& c : {Case{missing, "нет такого файла или папки"}, Case{"NUL", "это не обычный файл"},
                          Case{Utf8(folder.path()), "это папка, а не файл"}}) {
        const auto read = ReadSettingsFileContent(c.path);
        ASSERT_FALSE(read.ok()) << c.path;
        EXPECT_EQ(read.error().text(), "Не удалось открыть файл настроек «" + c.path + "»: " + c.reason + ".");
    }
}

}  // namespace
}  // namespace lomvara::test
