/*
 * Hands NoAccessError a port's owner, group and access flags and compares the whole Russian
 * message, a fixed opening plus one piece of advice. The advice to join a group appears only where
 * membership would open the port; otherwise the message names who can open it, or the command that
 * shows this.
 */
#include "serial/permission_advice.h"

#include <gtest/gtest.h>

namespace lomvara {
namespace {

TEST(NoAccessError, NamesAGroupOnlyWhenJoiningItWouldHelp) {
    const std::string denied = "Нет доступа к порту /dev/ttyUSB0. ";
    const std::string onlyRoot = "Открыть его может только администратор (root)";
    const std::string namesUnknown =
        "Кому открыт порт, узнать не удалось: владельца и группу устройства покажет ls -l /dev/ttyUSB0";
    // As the rows use them, the three flags say that the group has access, that this session holds
    // the group, and that the user is listed in it. Listed but not held, as in the second row,
    // means a new login is needed.
    const struct {
        const char* what;
        PortPermissions permissions;
        // Only the part after the common opening; the check below joins the two.
        std::string advice;
    } cases[] = {
        {"not in the group", {"/dev/ttyUSB0", "root", "dialout", true, false, false},
         "Добавьте пользователя в группу «dialout» (sudo usermod -aG dialout $USER) и войдите в "
         "систему заново"},
        {"joined, not logged in again", {"/dev/ttyUSB0", "root", "dialout", true, false, true},
         "Пользователь уже в группе «dialout», но группа действует только после нового входа: "
         "выйдите из системы и войдите заново"},
        {"group root", {"/dev/ttyUSB0", "root", "root", true, false, false}, onlyRoot},
        {"group may not read", {"/dev/ttyUSB0", "root", "tty", false, false, false}, onlyRoot},
        {"another user's terminal", {"/dev/ttyUSB0", "ivan", "tty", false, false, false},
         "Открыть его могут только пользователь «ivan» и администратор (root)"},
        {"group held, still refused", {"/dev/ttyUSB0", "root", "dialout", true, true, true}, onlyRoot},
        {"nothing known", {"/dev/ttyUSB0", "", "", false, false, false}, namesUnknown},
        {"the group may, but has no name", {"/dev/ttyUSB0", "root", "", true, false, false}, namesUnknown},
    };
    for (const auto& c : cases) {
        const Error error = NoAccessError(c.permissions);
        EXPECT_EQ(error.kind, ErrorKind::Permission) << c.what;
        EXPECT_EQ(error.text(), denied + c.advice) << c.what;
    }
}

}  // namespace
}  // namespace lomvara
