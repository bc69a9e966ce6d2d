// Why a port is taken or missing: the decision over a scene, and the scene read from a folder
// laid out as Linux shows a port's surroundings.

#include "serial/port_diagnosis.h"
#include "serial/port_diagnosis_posix.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace lomvara {
namespace {

namespace fs = std::filesystem;

// Each scene differs from a neighbour in one or two facts, so a row shows which fact decides the
// message. The order matters where several causes fit at once.
TEST(PortDiagnosis, BusyAndMissingPortsNameTheirCauseInOrder) {
    PortScene holder;
    holder.holders = {{812, "minicom"}, {907, "cat"}};
    // The other causes are switched on too, to show that a known holder outranks them. Of the two
    // holders, the message names only the first, minicom.
    holder.modemPort = holder.modemManagerRunning = holder.runningAsRoot = true;
    PortScene modemManager;
    modemManager.modemPort = modemManager.modemManagerRunning = true;
    modemManager.usbVendor = "2341";
    modemManager.usbProduct = "0043";
    PortScene modemManagerNoIds = modemManager;
    // The product id stays, so one missing id is enough to fall back from the rule for this
    // adapter to the one for all ttyACM ports.
    modemManagerNoIds.usbVendor.clear();
    PortScene modemManagerSeen = modemManager;
    // ModemManager found among the holders gets its own advice, not the general request to close
    // the program.
    modemManagerSeen.holders = {{640, "ModemManager"}};
    PortScene notAModem = modemManager;
    notAModem.modemPort = false;
    PortScene leftLocked;
    // Only root can look into every user's processes, so only then does an empty list of holders
    // mean that nobody has the port. The empty scene in the table lacks this flag and gets the
    // plain message.
    leftLocked.runningAsRoot = true;
    PortScene lockedByOther = leftLocked;
    // A held lock proves that some program is alive behind it, so the port must not be called left
    // behind.
    lockedByOther.lockHeld = true;
    PortScene brltty;
    brltty.brlttyClaimedAdapter = "1a86:7523";

    const struct {
        const char* cause;
        const Error error;
        ErrorKind kind;
        const char* text;
    } cases[] = {
        {"holder", BusyPortError("/dev/ttyACM0", holder), ErrorKind::Busy,
         "Порт /dev/ttyACM0 занят программой minicom (процесс 812). Закройте её и подключитесь снова."},
        {"ModemManager", BusyPortError("/dev/ttyACM0", modemManager), ErrorKind::Busy,
         "Порт /dev/ttyACM0 сейчас проверяет ModemManager: новые порты ttyACM он опрашивает около 10 секунд. "
         "Подождите несколько секунд и подключитесь снова, остановите его (sudo systemctl stop ModemManager) "
         "или добавьте в /etc/udev/rules.d/99-printer.rules правило, чтобы он не трогал адаптер: "
         "ATTRS{idVendor}==\"2341\", ATTRS{idProduct}==\"0043\", ENV{ID_MM_DEVICE_IGNORE}=\"1\""},
        {"ModemManager, seen holding it", BusyPortError("/dev/ttyACM0", modemManagerSeen), ErrorKind::Busy,
         "Порт /dev/ttyACM0 сейчас проверяет ModemManager"},
        {"ModemManager, ids unknown", BusyPortError("/dev/ttyACM0", modemManagerNoIds), ErrorKind::Busy,
         "SUBSYSTEM==\"tty\", KERNEL==\"ttyACM*\", ENV{ID_MM_DEVICE_IGNORE}=\"1\""},
        {"ModemManager leaves ttyUSB alone", BusyPortError("/dev/ttyUSB0", notAModem), ErrorKind::Busy,
         "Порт /dev/ttyUSB0 занят другой программой"},
        {"left locked", BusyPortError("/dev/ttyUSB0", leftLocked), ErrorKind::Busy,
         "Порт /dev/ttyUSB0 оставила занятым программа, которую завершили принудительно; сейчас его никто "
         "не держит. Переподключите адаптер."},
        {"locked by an unseen program", BusyPortError("/dev/ttyUSB0", lockedByOther), ErrorKind::Busy,
         "Порт /dev/ttyUSB0 занят другой программой"},
        {"not root: nothing seen", BusyPortError("/dev/ttyUSB0", PortScene{}), ErrorKind::Busy,
         "Порт /dev/ttyUSB0 занят другой программой"},
        {"brltty", MissingPortError("/dev/ttyUSB0", brltty), ErrorKind::NotFound,
         "Порт /dev/ttyUSB0 не найден: адаптер USB 1a86:7523 забрала программа brltty"},
        {"missing", MissingPortError("/dev/ttyUSB0", PortScene{}), ErrorKind::NotFound,
         "Порт /dev/ttyUSB0 не найден"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.kind, c.kind) << c.cause;
        const std::string text = c.error.text();
        // These rows give only a fragment of the message. The comma in the prefix matters: it
        // leaves "ModemManager" and "ModemManager leaves ttyUSB alone" to the exact comparison.
        if (std::string(c.cause).starts_with("ModemManager,") || std::string(c.cause) == "brltty")
            EXPECT_NE(text.find(c.text), std::string::npos) << c.cause << ": " << text;
        else
            EXPECT_EQ(text, c.text) << c.cause;
    }
}

TEST(PortDiagnosis, BrlttyClaimsTheAdaptersItsRulesNameAndNotTheOnesCommentedOut) {
    const std::string rules =
        "# Device: 1A86:7523\n"
        "ENV{PRODUCT}==\"1a86/7523/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"bm\", GOTO=\"brltty_usb_run\"\n"
        "ENV{PRODUCT}==\"403/6001/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"ht\", GOTO=\"brltty_usb_run\"\n"
        "ENV{PRODUCT}==\"403/6001/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"mb\", GOTO=\"brltty_usb_run\"\n"
        "  # ENV{PRODUCT}==\"10c4/ea60/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"sk\"\n";
    // The ids come out in order of first appearance, without repeats and padded to four digits:
    // 403/6001 stands twice and gives a single 0403:6001. The indented comment shows that blanks
    // before the # do not bring a rule to life.
    EXPECT_EQ(BrlttyClaimedIds(rules), (std::vector<std::string>{"1a86:7523", "0403:6001"}));
}

// /proc, /sys and udev's rules as Linux lays them out, in a folder.
class PortSceneOnLinux : public ::testing::Test {
protected:
    // Paths must be relative, since joining an absolute path to the root would drop the root and
    // write to the real system. An existing file is replaced, which lets a test change a file
    // between reads.
    void write(const std::string& path, const std::string& text) {
        fs::create_directories((root() / path).parent_path());
        std::ofstream(root() / path) << text;
    }
    // openFile: a path under the root folder, as its own file system shows it.
    void process(int pid, const std::string& program, const std::string& openFile = "") {
        write("proc/" + std::to_string(pid) + "/comm", program + "\n");
        // Made even when the process has nothing open, as a live process has this folder on Linux.
        fs::create_directories(root() / ("proc/" + std::to_string(pid) + "/fd"));
        if (openFile.empty()) return;
        // relative_path() strips the leading slash so that the port's path lands under the root. A
        // file already there is left alone, so several processes can have the same port open.
        if (!fs::exists(root() / fs::path(openFile).relative_path())) write(fs::path(openFile).relative_path(), "");
        // Linux shows an open descriptor as a link to its file. The number is fixed, so a pid can
        // be given an open file only once in a test: a second link of the same name would throw.
        fs::create_symlink(root() / fs::path(openFile).relative_path(),
                           root() / ("proc/" + std::to_string(pid) + "/fd/3"));
    }
    const fs::path& root() const { return folder.path(); }

    // A new fixture is made for each test, so no test sees another's processes or ports.
    test::TempFolder folder;
};

TEST_F(PortSceneOnLinux, ReadsHoldersServicesLocksAndAdapters) {
    write("dev/ttyACM0", "");
    process(1, "systemd");
    process(640, "ModemManager", "/dev/ttyACM0");
    process(700, "lomvara", "/dev/ttyACM0");  // the one asking
    // Has a different port open and must not turn up among the holders.
    process(902, "picocom", "/dev/ttyUSB3");
    write("usr/lib/udev/rules.d/85-brltty.rules", "ENV{PRODUCT}==\"1a86/7523/*\", GOTO=\"brltty_usb_run\"\n");
    // This adapter is plugged in and named by the brltty rule above, but it is not the one behind
    // ttyACM0. The scene must report it as claimed and still take the port's own ids from 1-2.
    write("sys/bus/usb/devices/1-1/idVendor", "1a86\n");
    write("sys/bus/usb/devices/1-1/idProduct", "7523\n");
    write("sys/devices/usb1/1-2/idVendor", "2341\n");
    write("sys/devices/usb1/1-2/idProduct", "0043\n");
    fs::create_directories(root() / "sys/devices/usb1/1-2/1-2:1.0/tty/ttyACM0");
    fs::create_directories(root() / "sys/class/tty");
    fs::create_symlink(root() / "sys/devices/usb1/1-2/1-2:1.0/tty/ttyACM0", root() / "sys/class/tty/ttyACM0");
    // The way from a port to its ids: the class link leads to the tty folder, its device link back
    // to the interface 1-2:1.0, and the ids stand one level higher, in 1-2.
    fs::create_symlink(root() / "sys/devices/usb1/1-2/1-2:1.0", root() / "sys/devices/usb1/1-2/1-2:1.0/tty/ttyACM0/device");
    struct stat device {};
    // The lock table names a file by its inode, which the file system picks, so it can be read
    // only after the port's file has been written.
    ASSERT_EQ(::stat((root() / "dev/ttyACM0").c_str(), &device), 0);
    write("proc/locks", "1: POSIX  ADVISORY  WRITE 5 00:1a:99 0 EOF\n"
                        "2: FLOCK  ADVISORY  WRITE 640 00:05:" + std::to_string(device.st_ino) + " 0 EOF\n");

    // The last argument is the pid of the program asking. Process 700 has the port open as well,
    // yet only 640 may be named.
    const PortScene scene = ReadPortScene(root(), "/dev/ttyACM0", true, 700);

    EXPECT_EQ(scene.holders, (std::vector<PortHolder>{{640, "ModemManager"}}));
    EXPECT_TRUE(scene.modemPort);
    EXPECT_TRUE(scene.modemManagerRunning);
    EXPECT_TRUE(scene.runningAsRoot);
    EXPECT_TRUE(scene.lockHeld);
    EXPECT_EQ(scene.brlttyClaimedAdapter, "1a86:7523");
    EXPECT_EQ(scene.usbVendor, "2341");
    EXPECT_EQ(scene.usbProduct, "0043");

    // Same folder, another port: the holder, the lock and the modem kind belong to ttyACM0 and
    // must not carry over, although ModemManager is still running.
    const PortScene quiet = ReadPortScene(root(), "/dev/ttyUSB9", false, 700);
    EXPECT_TRUE(quiet.holders.empty());
    EXPECT_FALSE(quiet.modemPort);
    EXPECT_FALSE(quiet.lockHeld);
}

// minicom and Qt Serial Port leave a UUCP lock file naming their pid: a live process's lock
// names it, a dead one's or our own does not.
TEST_F(PortSceneOnLinux, AUucpLockFileOfALiveProcessNamesIt) {
    // Neither process below has this file open, so a holder can come only from the lock file.
    write("dev/ttyUSB0", "");
    process(4242, "cashdesk");
    process(700, "lomvara");
    // The first two rows show that the padding and the line end around the pid are optional. Text
    // that is no number names nobody and is no error.
    const struct {
        const char* lock;
        std::vector<PortHolder> holders;
    } cases[] = {
        {"      4242\n", {{4242, "cashdesk"}}},
        {"4242", {{4242, "cashdesk"}}},
        {"      5151\n", {}},  // ended: no /proc entry
        {"       700\n", {}},  // our own
        {"garbage\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lock);
        // The lock file is named after the device without its folder. Each round overwrites the
        // one before.
        write("run/lock/LCK..ttyUSB0", c.lock);
        // The table of open files is read by the caller and passed in, with our own pid left out
        // there too.
        const PortScene scene = ReadBusyPortScene(root(), "/dev/ttyUSB0", true, 700, OpenFiles::Read(root() / "proc", 700));
        EXPECT_EQ(scene.holders, c.holders);
    }
}

}  // namespace
}  // namespace lomvara
