// The window in each language: English captions and help under an English locale, and no
// text, in either language, wider than the widget that shows it.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <ostream>

#include <gtest/gtest.h>

#include "about_program.h"
#include "language_setup.h"
#include "help_document.h"
#include "main_window.h"
#include "modal_driver.h"
#include "serial/serial_port.h"
#include "window_test_support.h"

namespace {

// Builds the main and About windows in a chosen language, compares their captions, the help page
// found and a serial error box with fixed texts, and measures widgets against the width they need.
// The language is set before each window is built: the first test does it from the locale, the
// parameterized fixture in its SetUp. NoPorts gives the form an empty port list, so no result
// depends on the machine's devices. The language outlives a single test, so the suite's teardown
// puts Russian back.
lomvara::Result<std::vector<lomvara::PortInfo>> NoPorts() { return std::vector<lomvara::PortInfo>{}; }

// Widgets whose text the layout must make room for, with what each needs and has.
QStringList TooNarrow(QWidget& window) {
    QStringList faults;
    const auto check = [&](QWidget* widget, const QString& text) {
        // Widgets of a window that was not shown are not visible and would all be skipped, so
        // callers show the window first. A hint of 120 against a width of 100 is recorded as
        // "needs 120, has 100"; an empty list means that everything fits.
        if (widget->isVisible() && widget->minimumSizeHint().width() > widget->width())
            faults << QStringLiteral("%1 \"%2\": needs %3, has %4")
                          .arg(widget->objectName(), text)
                          .arg(widget->minimumSizeHint().width())
                          .arg(widget->width());
    };
    for (QLabel* label : window.findChildren<QLabel*>()) check(label, label->text());
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) check(button, button->text());
    for (QGroupBox* group : window.findChildren<QGroupBox*>()) check(group, group->title());
    return faults;
}

class WindowLanguage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetApplicationIdentity(); }
    static void TearDownTestSuite() { UseLanguage(lomvara::Language::Russian); }

    // As a fixture member it outlives the forms built inside the test bodies.
    lomvara::SerialPortOpener opener;
};

TEST_F(WindowLanguage, EnglishLocaleGivesEnglishCaptionsAndHelp) {
    qputenv("LANG", "en_US.UTF-8");
    // By POSIX convention LC_ALL and LC_MESSAGES outrank LANG, so values inherited from the shell
    // must not decide the language here.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    UseLanguage(lomvara::UserLanguage());
    TForm1 form(opener, NoPorts);

    EXPECT_EQ(form.windowTitle(), QStringLiteral("VLX-58** and VLX-80** printer settings"));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("ButtonConnectPrinter"))->text(),
              QStringLiteral("Connect printer"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("StaticText1"))->text(), QStringLiteral("Port:"));
    EXPECT_EQ(form.findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title(),
              QStringLiteral("Printer settings"));
    EXPECT_EQ(form.findChild<QMenu*>(QStringLiteral("N4"))->title(), QStringLiteral("&File"));
    EXPECT_EQ(form.findChild<QAction*>(QStringLiteral("N5"))->text(), QStringLiteral("&Open settings file..."));

    TForm2 about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("StaticText1"))->text(),
              QStringLiteral("Product name: Lomvara"));

    // Both pages lie side by side; in English the English one is taken.
    QTemporaryDir folder;
    // Opening for writing creates the file and the temporary QFile closes it at once; only the
    // path is compared, so the pages can stay empty.
    for (const char* page : {"help.html", "help.en.html"})
        QFile(folder.filePath(QLatin1String(page))).open(QIODevice::WriteOnly);
    EXPECT_EQ(FindHelpDocument(folder.path(), QString()),
              QFileInfo(folder.filePath(QStringLiteral("help.en.html"))).absoluteFilePath());
}

// Each language the window speaks, with what a message from the serial layer reads in it.
struct Speaking {
    // Becomes part of the test's name, so it has to be unique and made of ASCII letters, digits or
    // underscores.
    const char* name;
    lomvara::Language language;
    const char* missingPort;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of Speaking;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const Speaking& speaking, std::ostream* out) { *out << speaking.name; }

const Speaking kLanguages[] = {
    {"Russian", lomvara::Language::Russian, "Порт /dev/lomvara-no-such-port не найден"},
    {"English", lomvara::Language::English, "Port /dev/lomvara-no-such-port not found"},
};

// WindowLanguage already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EachWindowLanguage : public WindowLanguage, public ::testing::WithParamInterface<Speaking> {
protected:
    void SetUp() override { UseLanguage(GetParam().language); }
};

INSTANTIATE_TEST_SUITE_P(Languages, EachWindowLanguage, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Speaking>& info) { return info.param.name; });

// A message from the serial layer, rendered where the window shows it.
TEST_P(EachWindowLanguage, MessageBoxInTheWindowsLanguage) {
    TForm1 form(opener, NoPorts);
    form.show();
    // The path is in no list, since NoPorts is empty, and must match the one inside missingPort.
    form.setText(lomvara::Control::ComboBoxPorts, "/dev/lomvara-no-such-port");
    form.setText(lomvara::Control::ComboBoxBaudRate, "9600");
    form.setText(lomvara::Control::ComboBoxBitData, "8");
    form.setText(lomvara::Control::ComboBoxParity, "No");
    ModalDriver modals;
    // The answer is queued before the click because the click returns only after the box has
    // closed.
    modals.answerBox();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("ButtonConnectPrinter")), Qt::LeftButton);
    ASSERT_EQ(modals.boxes().size(), 1u);
    EXPECT_EQ(modals.boxes()[0].text, QString::fromUtf8(GetParam().missingPort));
}

TEST_P(EachWindowLanguage, NoTextIsWiderThanItsWidget) {
    TForm1 form(opener, NoPorts);
    form.show();
    // Widths are measured once the window is exposed, when the layout has given the widgets their
    // sizes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TForm2 about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(TooNarrow(form), QStringList());
    EXPECT_EQ(TooNarrow(about), QStringList());
}

}  // namespace
