/*
 * Checks the Russian text rendered for errno values: the exact wording for those a user is likely
 * to meet, and only the beginning, with its number, for a rarer one.
 */
#include "base/system_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace lomvara {
namespace {

TEST(SystemErrorText, SaysTheErrorsAUserMeetsInRussian) {
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {ENOENT, "нет такого файла или папки"},
        {EBUSY, "устройство занято"},
        {EACCES, "нет прав доступа"},
        {EPERM, "нет прав доступа"},
        {ENAMETOOLONG, "слишком длинное имя файла"},
        {ELOOP, "символические ссылки в пути ссылаются друг на друга по кругу"},
        {ENOSPC, "на диске нет свободного места"},
#ifdef EDQUOT  // not on Windows
        {EDQUOT, "превышена дисковая квота"},
#endif
        {EROFS, "файловая система доступна только для чтения"},
        {ENOTDIR, "часть пути не является папкой"},
        {EISDIR, "это папка, а не файл"},
        {EIO, "ошибка ввода-вывода на устройстве"},
        {ENXIO, "устройство отсутствует"},
        {EMFILE, "открыто слишком много файлов"},
    };
    for (const auto& c : cases) {
        // The number goes into the failure message because the text alone can't tell the row:
        // EACCES and EPERM share one.
        EXPECT_EQ(Render(SystemErrorText(c.error), Language::Russian), c.text) << c.error;
    }
}

TEST(SystemErrorText, KeepsTheNumberOfARareError) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix check;
    // what follows the parenthesis is left open.
    EXPECT_EQ(Render(SystemErrorText(EXDEV), Language::Russian).rfind("системная ошибка " + std::to_string(EXDEV) + " (", 0), 0u);
}

}  // namespace
}  // namespace lomvara
