/*
 * Tests reading and saving settings files on a real file system: contents, permissions, owners,
 * links, leftovers and the exact Russian error texts. Each test works in a temporary folder, and
 * most save tests also compare the folder's names, so a temporary file left behind shows up.
 * Permission failures do not happen to root, so those cases run in a child process that has given
 * up its privileges and sends its message back as text. Device nodes, foreign owners and a full
 * disk need root, and their checks are skipped without it.
 */
#include "settings_file/file_io.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace lomvara {
namespace {

using test::ReadWholeFile;
using test::TempFolder;
using test::WriteWholeFile;
using ::testing::AllOf;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Serves as both user and group id wherever privileges are dropped or files handed over.
constexpr uid_t kNobody = 65534;

// Permission checks do not bind root, so as root the body runs in a child process that
// has become "nobody", and its answer comes back through a pipe.
std::string RunUnprivileged(const std::function<std::string()>& body) {
    // An ordinary user is already bound by permission checks, so no child is needed.
    if (::geteuid() != 0) return body();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The group goes first, because after setuid the process may no longer change it. If
        // either call fails, the body does not run and the text returned matches no expected
        // message.
        const std::string answer =
            ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 ? body() : "cannot drop privileges";
        // The _exit that follows ends the child here, so it neither returns into the test to run
        // the rest a second time nor runs the parent's exit handlers.
        [[maybe_unused]] auto written = ::write(pipeEnds[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    // The parent has closed its own write end above; with it open, read would not report the end
    // after the child exits.
    std::string answer;
    char buffer[512];
    // Read to the end before waiting for the child: one blocked on a full pipe would never exit.
    for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    return answer;
}

// Lets RunUnprivileged's user work inside the folder, as its owner.
void HandToUnprivilegedUser(const fs::path& folder) {
    // Without root the folder already belongs to the user the body runs as.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    }
}

// Comparing text instead of ok() makes a failed check print the reason.
std::string MessageOf(const Status& status) { return status.ok() ? "saved" : status.error().text(); }

std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    // The iterator also gives names that start with a dot, so temporary files are seen.
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    // Keeps the permission bits and the set-id and sticky bits, and drops the file type.
    return status.st_mode & 07777;
}

// The umask belongs to the whole process, so it is put back at the end of the scope, even when an
// ASSERT leaves the test early.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous_); }

private:
    mode_t previous_;
};

// ---- reading ----

TEST(ReadSettingsFileContent, GivesTheBytesUnchanged) {
    TempFolder folder;
    // The length is given because the text holds a zero byte, where a plain literal would end.
    const std::string bytes("[Lomvara]\r\nIDPrinter=\xC0\xFF\0x\rend\n", 28);
    WriteWholeFile(folder.file("a.ini"), bytes);
    auto content = ReadSettingsFileContent(folder.file("a.ini"));
    ASSERT_TRUE(content.ok()) << content.error().text();
    EXPECT_EQ(*content, bytes);
}

TEST(ReadSettingsFileContent, AcceptsOneMebibyteAndRefusesMore) {
    TempFolder folder;
    WriteWholeFile(folder.file("limit.ini"), std::string(kMaxSettingsFileSize, 'a'));
    // One byte over the limit, while the file of exactly that size must still be read.
    WriteWholeFile(folder.file("big.ini"), std::string(kMaxSettingsFileSize + 1, 'a'));

    auto atLimit = ReadSettingsFileContent(folder.file("limit.ini"));
    ASSERT_TRUE(atLimit.ok()) << atLimit.error().text();
    EXPECT_EQ(atLimit->size(), kMaxSettingsFileSize);

    auto tooBig = ReadSettingsFileContent(folder.file("big.ini"));
    ASSERT_FALSE(tooBig.ok());
    EXPECT_EQ(tooBig.error().text(),
              "Не удалось открыть файл настроек «" + folder.file("big.ini") +
                  "»: файл больше 1 МиБ, файл настроек не бывает таким большим.");
}

TEST(ReadSettingsFileContent, NamesTheFileAndWhyItCannotBeRead) {
    TempFolder folder;
    HandToUnprivilegedUser(folder.path());
    fs::create_directory(folder.file("folder.ini"));
    WriteWholeFile(folder.file("locked.ini"), "[Lomvara]");
    // With no permission bits set, neither the owner nor the unprivileged user can open it.
    fs::permissions(folder.file("locked.ini"), fs::perms::none);
    // Nobody writes to this FIFO, so a plain blocking open for reading would hang; the call has to
    // return and give the reason.
    ASSERT_EQ(::mkfifo(folder.file("fifo.ini").c_str(), 0666), 0);

    struct Case {
        std::string name;
        std::string reason;
    };
    for (const Case& c : {Case{"missing.ini", "нет такого файла или папки"},
                          Case{"folder.ini", "это папка, а не файл"},
                          Case{"locked.ini", "нет прав доступа"},
                          Case{"fifo.ini", "это не обычный файл"}}) {
        const std::string path = folder.file(c.name);
        const std::string message = RunUnprivileged([&] {
            auto content = ReadSettingsFileContent(path);
            return content.ok() ? std::string("read") : content.error().text();
        });
        EXPECT_EQ(message, "Не удалось открыть файл настроек «" + path + "»: " + c.reason + ".");
    }
}

// ---- writing ----

TEST(WriteFileAtomically, NewFileHasTheContentAndTheUsersUsualPermissions) {
    // A new file should get 0666 less the umask: 0644 for 022 and 0600 for 077.
    for (mode_t mask : {mode_t{022}, mode_t{077}}) {
        TempFolder folder;
        UmaskScope umask(mask);
        const std::string path = folder.file("new.ini");
        const std::string content("[Lomvara]\r\nIDPrinter=\xC0", 22);
        ASSERT_EQ(MessageOf(WriteFileAtomically(path, content)), "saved");
        EXPECT_EQ(ReadWholeFile(path), content);
        EXPECT_EQ(ModeOf(path), 0666 & ~mask) << "umask " << std::oct << mask;
        EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"new.ini"});
    }
}

// A save killed outright leaves its temporary file; the next save in the folder removes those
// a minute old, and nothing else: not a fresh one (a save under way), not a name of another
// pattern, not a folder.
TEST(WriteFileAtomically, RemovesTemporaryFilesOfKilledSavesAMinuteOld) {
    TempFolder folder;
    // Two minutes, safely past the one-minute limit.
    const auto minutesAgo = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    // Only the first two have digits alone between the prefix and the ending. The others have a
    // letter, no number, no leading dot or a further ending, and must survive despite their age.
    for (const char* name : {".lomvara-123.tmp", ".lomvara-7.tmp", ".lomvara-x1.tmp", ".lomvara-.tmp",
                             "lomvara-5.tmp", ".lomvara-8.tmp.bak"}) {
        WriteWholeFile(folder.file(name), "old");
        // Set after writing, since the write itself would make the file fresh.
        fs::last_write_time(folder.file(name), minutesAgo);
    }
    // Right name and age, but a folder.
    fs::create_directory(folder.file(".lomvara-9.tmp"));
    fs::last_write_time(folder.file(".lomvara-9.tmp"), minutesAgo);
    // Right name, but written just now, so it counts as a save still running.
    WriteWholeFile(folder.file(".lomvara-456.tmp"), "a save under way");

    ASSERT_EQ(MessageOf(WriteFileAtomically(folder.file("new.ini"), "[Lomvara]\r\n")), "saved");
    EXPECT_EQ(NamesIn(folder.path()),
              (std::set<std::string>{"new.ini", ".lomvara-456.tmp", ".lomvara-x1.tmp", ".lomvara-.tmp",
                                     "lomvara-5.tmp", ".lomvara-8.tmp.bak", ".lomvara-9.tmp"}));
}

TEST(WriteFileAtomically, ReplacesALongerFileWholeAndKeepsItsPermissions) {
    TempFolder folder;
    UmaskScope umask(022);
    const std::string path = folder.file("old.ini");
    // Much longer than the new content, so old bytes left at the end would show.
    WriteWholeFile(path, std::string(5000, 'o'));
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    ASSERT_EQ(MessageOf(WriteFileAtomically(path, "short")), "saved");
    EXPECT_EQ(ReadWholeFile(path), "short");
    // Not the 0644 that umask 022 would give a new file, so the old file's mode must have been
    // carried over.
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"old.ini"});
}

TEST(WriteFileAtomically, SavingThroughASymbolicLinkReplacesTheFileItNames) {
    TempFolder folder;
    fs::create_directory(folder.file("real"));
    const std::string target = folder.file("real/settings.ini");
    WriteWholeFile(target, "old");
    fs::create_symlink(target, folder.file("link.ini"));

    ASSERT_EQ(MessageOf(WriteFileAtomically(folder.file("link.ini"), "new")), "saved");
    // Renaming onto the link's own path would have put a regular file in its place and left the
    // target old.
    EXPECT_TRUE(fs::is_symlink(folder.file("link.ini")));
    EXPECT_EQ(ReadWholeFile(target), "new");
}

TEST(WriteFileAtomically, FailureNamesTheFileAndLeavesTheOldOneIntact) {
    struct Case {
        std::string what;
        std::function<void(const TempFolder&)> prepare;
        std::string target;
        std::string reason;
    };
    const auto readOnlyFolder = [](const TempFolder& folder) {
        // Names can still be looked up, but nothing can be created or renamed in the folder.
        fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    };
    const auto readOnlyFile = [](const TempFolder& folder) {
        // The folder stays writable, and a rename asks only for that, so the save has to check the
        // file's own permissions to refuse.
        fs::permissions(folder.file("old.ini"), fs::perms::owner_read);
    };
    const auto nothing = [](const TempFolder&) {};
    const Case cases[] = {
        {"read-only folder", readOnlyFolder, "old.ini", "нет прав доступа"},
        {"read-only file", readOnlyFile, "old.ini", "нет прав доступа"},
        {"missing folder", nothing, "no-such-folder/new.ini", "нет такого файла или папки"},
        {"target is a folder", nothing, "sub", "это папка, а не файл"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per case, because the permission changes of one would spoil the next.
        TempFolder folder;
        const std::string old = folder.file("old.ini");
        WriteWholeFile(old, "old content");
        fs::create_directory(folder.file("sub"));
        HandToUnprivilegedUser(folder.path());
        // Comes after the files exist and the folder is handed over: an ordinary user could not
        // create them in a read-only folder.
        c.prepare(folder);

        const std::string target = folder.file(c.target);
        const std::string message =
            RunUnprivileged([&] { return MessageOf(WriteFileAtomically(target, "new content")); });

        EXPECT_EQ(message, "Не удалось сохранить файл «" + target + "»: " + c.reason + ".");
        EXPECT_EQ(ReadWholeFile(old), "old content");
        // A failed save must not leave its temporary file behind either.
        EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"old.ini", "sub"}));
    }
}

bool IsRoot() { return ::geteuid() == 0; }

// Renaming over a device node or a FIFO would destroy it; through a symbolic link as well.
TEST(WriteFileAtomically, RefusesATargetThatIsNotARegularFileAndLeavesItAsItWas) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0666), 0);
    fs::create_symlink(folder.file("fifo"), folder.file("link-to-fifo"));
    // The same device as /dev/null, where nothing is lost if it is replaced after all.
    const bool haveDevice = ::mknod(folder.file("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    // Creating a device node needs privileges; without them only the FIFO cases run.
    if (haveDevice) fs::create_symlink(folder.file("device"), folder.file("link-to-device"));
    const std::set<std::string> before = NamesIn(folder.path());

    struct Case {
        std::string target;
        // The name the message must give: the file a link leads to, not the link.
        std::string named;
        fs::file_type type;
    };
    std::vector<Case> cases = {{"fifo", "fifo", fs::file_type::fifo},
                               {"link-to-fifo", "fifo", fs::file_type::fifo}};
    if (haveDevice) {
        cases.push_back({"device", "device", fs::file_type::character});
        cases.push_back({"link-to-device", "device", fs::file_type::character});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(MessageOf(WriteFileAtomically(folder.file(c.target), "[Lomvara]")),
                  "Не удалось сохранить файл «" + folder.file(c.named) + "»: это не обычный файл.");
        // A regular file here would mean the node had been replaced.
        EXPECT_EQ(fs::status(folder.file(c.named)).type(), c.type) << c.named;
    }
    EXPECT_EQ(NamesIn(folder.path()), before);
    // Skipping comes last, so the FIFO checks have run by then.
    if (!haveDevice) GTEST_SKIP() << "device nodes need root; FIFOs were checked";
}

TEST(WriteFileAtomically, RootReplacingAnotherUsersFileKeepsItsOwnerAndGroup) {
    if (!IsRoot()) GTEST_SKIP() << "only root can replace another user's file";
    TempFolder folder;
    const std::string path = folder.file("theirs.ini");
    WriteWholeFile(path, "old");
    // A file renamed into place is a new one that belongs to whoever created it, here root, so
    // owner, group and mode have to be set on it to match the old file.
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    ASSERT_EQ(MessageOf(WriteFileAtomically(path, "new")), "saved");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, kNobody);
    EXPECT_EQ(status.st_gid, kNobody);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadWholeFile(path), "new");
}

// The longest name a folder holds saves, new or replaced; one byte more is told plainly.
TEST(WriteFileAtomically, SavesUnderTheLongestNameTheFolderAllows) {
    TempFolder folder;
    // NAME_MAX counts the ending too: with 255 that is 251 letters and 4 for ".ini". A temporary
    // name made by lengthening the target's would not fit.
    const std::string longest = folder.file(std::string(NAME_MAX - 4, 'n') + ".ini");
    ASSERT_EQ(MessageOf(WriteFileAtomically(longest, "first")), "saved");
    ASSERT_EQ(MessageOf(WriteFileAtomically(longest, "second")), "saved");
    EXPECT_EQ(ReadWholeFile(longest), "second");

    // One letter more, 256 bytes in all.
    const std::string tooLong = folder.file(std::string(NAME_MAX - 3, 'n') + ".ini");
    EXPECT_EQ(MessageOf(WriteFileAtomically(tooLong, "x")),
              "Не удалось сохранить файл «" + tooLong + "»: слишком длинное имя файла.");
    // Both good saves went to one name, and the refused one left nothing.
    EXPECT_EQ(NamesIn(folder.path()).size(), 1u);
}

TEST(WriteFileAtomically, LinksThatPointInACircleAreToldInRussian) {
    TempFolder folder;
    // The first argument is what the link points to: a.ini leads to b.ini and back.
    fs::create_symlink(folder.file("b.ini"), folder.file("a.ini"));
    fs::create_symlink(folder.file("a.ini"), folder.file("b.ini"));
    EXPECT_EQ(MessageOf(WriteFileAtomically(folder.file("a.ini"), "x")),
              "Не удалось сохранить файл «" + folder.file("a.ini") +
                  "»: символические ссылки в пути ссылаются друг на друга по кругу.");
}

// A 16 KiB tmpfs: the one way to meet a full disk for real without filling the machine's.
class SmallFilesystem {
public:
    // A failed mount does not throw; it is kept as text so the test can skip itself and say why.
    explicit SmallFilesystem(const fs::path& where) : where_(where) {
        fs::create_directory(where_);
        if (::mount("lomvara-test", where_.c_str(), "tmpfs", 0, "size=16k") == 0) {
            mounted_ = true;
        } else {
            error_ = std::strerror(errno);
        }
    }
    ~SmallFilesystem() {
        // MNT_DETACH takes the mount out of the tree even if something still uses it. The object
        // must be declared after its TempFolder, so that it is destroyed, and unmounted, first.
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

private:
    fs::path where_;
    bool mounted_ = false;
    std::string error_;
};

void FillUntilFull(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string chunk(4096, 'f');
    // A short write still counts as progress; the loop ends when not one byte more fits.
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    // Checked before close, which could change errno.
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
}

TEST(WriteFileAtomically, FullDiskLeavesTheOldFileIntact) {
    TempFolder folder;
    SmallFilesystem disk(folder.path() / "disk");
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a small tmpfs to fill (" << disk.error()
                     << "); needs root with CAP_SYS_ADMIN";
    }
    const std::string old = (folder.path() / "disk" / "old.ini").string();
    // Has to be written before the filler takes the rest of the space.
    WriteWholeFile(old, "old content");
    FillUntilFull((folder.path() / "disk" / "filler").string());

    // Short as it is, the new content needs space of its own while the old file still holds its
    // share, so the save fails.
    const Status status = WriteFileAtomically(old, std::string(216, 'n'));

    EXPECT_EQ(MessageOf(status), "Не удалось сохранить файл «" + old + "»: на диске нет свободного места.");
    EXPECT_EQ(ReadWholeFile(old), "old content");
    // The temporary file of the failed save must be gone, or it would sit on a disk that is
    // already full.
    EXPECT_EQ(NamesIn(folder.path() / "disk"), (std::set<std::string>{"filler", "old.ini"}));
}

}  // namespace
}  // namespace lomvara
