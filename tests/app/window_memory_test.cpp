// What the window remembers between runs, in a store on a real file system: folders, recent
// files, the View menu's option, the printer last seen; never the printer settings fields.
// A store that cannot be written starts the window with nothing remembered, said once.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "language_setup.h"
#include "main_window.h"
#include "modal_driver.h"
#include "support/fake_link.h"
#include "window_memory.h"
#include "window_test_support.h"

namespace lomvara {
namespace {

class RememberedBetweenRuns : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationIdentity();
        UseLanguage(Language::Russian);
    }
    QString storePath() const { return folder.filePath(QStringLiteral("Lomvara.conf")); }
    std::unique_ptr<WindowStore> store() const { return FileWindowStore(storePath()); }
    std::unique_ptr<TForm1> run(WindowMemory& memory) {
        auto window = std::make_unique<TForm1>(opener, [] { return Result<std::vector<PortInfo>>(std::vector<PortInfo>{}); },
                                               memory);
        window->show();
        QCoreApplication::processEvents();  // the start's own handler
        return window;
    }
    QString result(TForm1& window) const {
        return window.findChild<QLabel*>(QStringLiteral("StatusResult"))->text();
    }

    QTemporaryDir folder;
    test::FakePortOpener opener;
    ModalDriver modals;
};

TEST_F(RememberedBetweenRuns, FoldersRecentFilesTheReadOptionAndThePrinterButNeverTheFields) {
    const QString settings = folder.filePath(QStringLiteral("kassa.ini"));
    {
        WindowMemory memory(store());
        auto window = run(memory);
        window->setText(Control::EditIDPrinter, "7");
        modals.chooseFile(settings);
        Named<QAction>(*window, "N6")->trigger();
        for (const char* option : {"ReadAnswer", "ReconnectAutomatically"}) {
            EXPECT_FALSE(Named<QAction>(*window, option)->isChecked()) << option;
            Named<QAction>(*window, option)->trigger();
        }
        memory.write({"/dev/serial/by-id/usb-FTDI-port0", {19200, 8, Parity::None}});
    }
    WindowMemory memory(store());
    auto window = run(memory);
    EXPECT_EQ(window->text(Control::EditIDPrinter), "");
    for (const char* option : {"ReadAnswer", "ReconnectAutomatically"})
        EXPECT_TRUE(Named<QAction>(*window, option)->isChecked()) << option;
    EXPECT_TRUE(window->context().readAnswer);
    EXPECT_TRUE(window->context().reconnectAutomatically);
    EXPECT_EQ(memory.read(), (PrinterAddress{"/dev/serial/by-id/usb-FTDI-port0", {19200, 8, Parity::None}}));
    EXPECT_EQ(memory.folder(QStringLiteral("SaveDialog1")), folder.path());

    // The recent file loads with one click; once deleted it is dropped, with a word.
    auto* file = Named<QMenu>(*window, "N4");
    auto* recent = Named<QMenu>(*window, "RecentFiles");
    emit file->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions()[0]->text(), settings);
    recent->actions()[0]->trigger();
    EXPECT_EQ(window->text(Control::EditIDPrinter), "7");
    QFile::remove(settings);
    emit file->aboutToShow();
    EXPECT_TRUE(recent->actions().isEmpty());
    EXPECT_TRUE(result(*window).endsWith(QStringLiteral("Файла больше нет, он убран из недавних: ") + settings))
        << result(*window).toStdString();
    EXPECT_EQ(modals.strayBoxes(), QStringList());
}

TEST_F(RememberedBetweenRuns, AStoreThatCannotBeWrittenIsSaidOnceAndStopsNothing) {
    // Its folder is a file: not even root can keep anything there.
    QFile(folder.filePath(QStringLiteral("blocked"))).open(QIODevice::WriteOnly);
    const QString blocked = folder.filePath(QStringLiteral("blocked/Lomvara.conf"));
    WindowMemory memory(FileWindowStore(blocked));
    ASSERT_TRUE(memory.failure().has_value());
    auto window = run(memory);
    EXPECT_TRUE(result(*window).contains(QStringLiteral("Настройки программы не сохраняются (") + blocked))
        << result(*window).toStdString();
    Named<QAction>(*window, "ReadAnswer")->trigger();
    EXPECT_TRUE(memory.readAnswer());  // kept while the window runs
}

// What stands at a path, read without following a link: its kind, and a link's target or a file's bytes.
QString Standing(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return QStringLiteral("nothing");
    if (S_ISLNK(status.st_mode)) return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
    if (S_ISCHR(status.st_mode))
        return QStringLiteral("device %1:%2").arg(major(status.st_rdev)).arg(minor(status.st_rdev));
    if (S_ISFIFO(status.st_mode)) return QStringLiteral("fifo");
    if (S_ISDIR(status.st_mode)) return QStringLiteral("folder");
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QStringLiteral("file ") + QString::fromUtf8(file.readAll());
}

// Archives and sticks carry links, and a store rewritten through one replaced the file or the
// device it names (as root, a machine's /dev/zero). Anything at the store's path but a regular
// file is not used and stays as it was; so does a store that cannot be read.
TEST_F(RememberedBetweenRuns, AStoreThatIsNoRegularFileOrCannotBeReadStaysAsItWas) {
    const QString other = folder.filePath(QStringLiteral("other.txt"));
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone else's\n");
    }
    struct Case {
        const char* what;
        std::function<bool(const QString&)> make;
    };
    const std::vector<Case> cases = {
        {"a link to another file", [&](const QString& path) { return QFile::link(other, path); }},
        {"a link to nothing", [&](const QString& path) { return QFile::link(folder.filePath("absent"), path); }},
        {"a folder", [](const QString& path) { return QDir().mkpath(path); }},
        {"a FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"a device node", [](const QString& path) {
             return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
         }},
        {"a store with a broken section", [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.write("[view\nreadAnswer=true\n") > 0;
         }},
    };
    bool sawDevice = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QString::fromUtf8(c.what).replace(' ', '_') + ".conf");
        if (!c.make(path)) {
            ASSERT_STREQ(c.what, "a device node") << "only a device node may need root";
            continue;
        }
        sawDevice |= std::string_view(c.what) == "a device node";
        const QString before = Standing(path);
        {
            // A FIFO opened for reading would hold the start here for good.
            WindowMemory memory(FileWindowStore(path));
            ASSERT_EQ(memory.failure(), path);
            memory.setReadAnswer(true);
            memory.addRecentFile(other);
            EXPECT_TRUE(memory.readAnswer());  // kept while the window runs
        }
        EXPECT_EQ(Standing(path), before);
        EXPECT_EQ(Standing(other), QStringLiteral("file someone else's\n"));
    }
    // Said once at the start, in the status bar.
    WindowMemory memory(FileWindowStore(folder.filePath(QStringLiteral("a_FIFO.conf"))));
    auto window = run(memory);
    EXPECT_EQ(result(*window).count(QStringLiteral("Настройки программы не сохраняются (")), 1)
        << result(*window).toStdString();
    if (!sawDevice) GTEST_SKIP() << "device nodes need root; the other kinds were checked";
}

// A store is replaced whole, as a settings file is: never half written, its mode kept.
TEST_F(RememberedBetweenRuns, AStoreIsReplacedWholeAndKeepsItsMode) {
    {
        WindowMemory memory(store());
        memory.setReadAnswer(true);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(storePath()).constData(), 0640), 0);
    {
        WindowMemory memory(store());
        EXPECT_TRUE(memory.readAnswer());
        memory.setReconnectAutomatically(true);
    }
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(storePath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    QSettings written(storePath(), QSettings::IniFormat);
    EXPECT_TRUE(written.value(QStringLiteral("view/readAnswer")).toBool());
    EXPECT_TRUE(written.value(QStringLiteral("view/reconnectAutomatically")).toBool());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Hidden | QDir::Files), QStringList{QStringLiteral("Lomvara.conf")});
}

// A store edited by hand to thousands of recent files froze the File menu: five are read.
TEST_F(RememberedBetweenRuns, RecentFilesAreCappedAtFiveWhenRead) {
    QStringList many;
    for (int i = 0; i < 20000; ++i) many << folder.filePath(QStringLiteral("gone%1.ini").arg(i));
    {
        QSettings written(storePath(), QSettings::IniFormat);
        written.setValue(QStringLiteral("files/recent"), many);
    }
    WindowMemory memory(store());
    EXPECT_EQ(memory.recentFiles(), many.mid(0, WindowMemory::kRecentFiles));
    auto window = run(memory);
    emit Named<QMenu>(*window, "N4")->aboutToShow();
    EXPECT_TRUE(memory.recentFiles().isEmpty());
    EXPECT_TRUE(result(*window).endsWith(many.mid(0, WindowMemory::kRecentFiles).join(QStringLiteral(", "))))
        << result(*window).toStdString();
}

// The zip's program, with the file "portable" beside it, keeps its memory in lomvara.ini there;
// the installed one keeps it in the user's own store and writes nothing beside itself.
TEST_F(RememberedBetweenRuns, APortableProgramKeepsItsMemoryBesideItself) {
    const QString config = folder.filePath(QStringLiteral("config"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString installed = folder.filePath(QStringLiteral("installed"));
    const QString portable = folder.filePath(QStringLiteral("unpacked"));
    ASSERT_TRUE(QDir().mkpath(installed) && QDir().mkpath(portable));
    ASSERT_TRUE(QFile(QDir(portable).filePath(QStringLiteral("portable"))).open(QIODevice::WriteOnly));
    for (const QString& program : {installed, portable}) {
        WindowMemory memory = WindowMemory::forProgramIn(program);
        ASSERT_FALSE(memory.failure().has_value()) << memory.failure()->toStdString();
        memory.setFolder(QStringLiteral("OpenDialog1"), program);
    }
    const QString key = QStringLiteral("folders/OpenDialog1");
    EXPECT_EQ(QSettings(QDir(portable).filePath(QStringLiteral("lomvara.ini")), QSettings::IniFormat).value(key),
              portable);
    EXPECT_FALSE(QFileInfo::exists(QDir(installed).filePath(QStringLiteral("lomvara.ini"))));
    EXPECT_EQ(QSettings(config + QStringLiteral("/Lomvara/Lomvara.conf"), QSettings::IniFormat).value(key), installed);

    // An unpacked archive's lomvara.ini that is a link is not written through.
    const QString ini = QDir(portable).filePath(QStringLiteral("lomvara.ini"));
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere.ini"));
    ASSERT_TRUE(QFile::rename(ini, elsewhere) && QFile::link(elsewhere, ini));
    const QString before = Standing(elsewhere);
    WindowMemory linked = WindowMemory::forProgramIn(portable);
    EXPECT_EQ(linked.failure(), ini);
    linked.setFolder(QStringLiteral("OpenDialog1"), folder.path());
    EXPECT_EQ(Standing(elsewhere), before);
}

}  // namespace
}  // namespace lomvara
