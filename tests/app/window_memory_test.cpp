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

#include <memory>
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
    std::unique_ptr<QSettings> store() const {
        return std::make_unique<QSettings>(storePath(), QSettings::IniFormat);
    }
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
    WindowMemory memory(std::make_unique<QSettings>(blocked, QSettings::IniFormat));
    ASSERT_TRUE(memory.failure().has_value());
    auto window = run(memory);
    EXPECT_TRUE(result(*window).contains(QStringLiteral("Настройки программы не сохраняются (") + blocked))
        << result(*window).toStdString();
    Named<QAction>(*window, "ReadAnswer")->trigger();
    EXPECT_TRUE(memory.readAnswer());  // kept while the window runs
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
}

}  // namespace
}  // namespace lomvara
