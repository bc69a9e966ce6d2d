// The window from the keyboard (menu letters in both languages, Alt and F10, Esc and Ctrl+W in
// the log window), help that opens whatever the machine lacks, and `lomvara --help`.

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "about_program.h"
#include "exchange_log_window.h"
#include "language_setup.h"
#include "main_window.h"
#include "modal_driver.h"
#include "window_keys.h"
#include "support/child_process.h"
#include "support/fake_link.h"

namespace lomvara {
namespace {

// The tests build their windows themselves, after choosing a language, and the fake opener with an
// empty port list keeps real serial ports out of them.
class KeyboardAndHelp : public ::testing::Test {
protected:
    // Waiting for activation matters because shortcuts and focus work only in the active window.
    // The wait is checked with EXPECT, since ASSERT cannot be used in a function that returns a
    // value.
    std::unique_ptr<TForm1> makeWindow() {
        auto window = std::make_unique<TForm1>(opener, [] { return Result<std::vector<PortInfo>>(std::vector<PortInfo>{}); });
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }
    void SetUp() override {
        SetApplicationIdentity();
        UseLanguage(Language::Russian);
    }
    // The language outlives a test, so one that ended in English must not pass it on to the next.
    void TearDown() override { UseLanguage(Language::Russian); }

    test::FakePortOpener opener;
};

// Gives null when there is no such child or it has another type, so a renamed object shows up as a
// null pointer in the test that looks for it.
template <class T>
T* named(QObject& parent, const char* name) {
    return parent.findChild<T*>(QLatin1String(name));
}

// The expected texts include the "&" that stands before the letter: "E&xit" is reached by x,
// "В&ыход" by ы. Moving a letter is therefore a change this test notices.
TEST_F(KeyboardAndHelp, EveryMenuAndCommandHasItsLetterInBothLanguages) {
    struct Expected {
        Language language;
        std::vector<std::pair<const char*, const char*>> menus;    // object name, title
        std::vector<std::pair<const char*, const char*>> actions;  // object name, text
    };
    const Expected languages[] = {
        {Language::Russian,
         {{"N4", "&Файл"}, {"N8", "&Вид"}, {"N1", "&Справка"}},
         {{"N5", "&Открыть файл настроек..."}, {"N6", "&Сохранить настройки в файл..."}, {"N7", "В&ыход"},
          {"N9", "&Журнал обмена"}, {"N3", "&Справка"}, {"N2", "&О программе..."}}},
        {Language::English,
         {{"N4", "&File"}, {"N8", "&View"}, {"N1", "&Help"}},
         {{"N5", "&Open settings file..."}, {"N6", "&Save settings to file..."}, {"N7", "E&xit"},
          {"N9", "Exchange &log"}, {"N3", "&Help"}, {"N2", "&About..."}}},
    };
    for (const Expected& expected : languages) {
        UseLanguage(expected.language);
        // Built anew after each language change, so the texts compared are those a window starts
        // with in that language.
        auto window = makeWindow();
        for (const auto& [name, title] : expected.menus)
            EXPECT_EQ(named<QMenu>(*window, name)->title(), QString::fromUtf8(title)) << name;
        for (const auto& [name, text] : expected.actions)
            EXPECT_EQ(named<QAction>(*window, name)->text(), QString::fromUtf8(text)) << name;
    }
}

// «Справка → О программе...» by its letters alone: Alt+С opens the menu, О the box.
TEST_F(KeyboardAndHelp, AboutIsReachedByItsLettersAndF10OpensTheMenuBar) {
    auto window = makeWindow();
    QMenu* help = named<QMenu>(*window, "N1");
    // Qt's code for a letter key is the capital's Unicode value, and Cyrillic letters have no
    // named constant, so the code is made from the character. This С is the Cyrillic letter, not
    // the Latin C it looks like.
    QTest::sendKeyEvent(QTest::Click, window.get(), Qt::Key(QChar(u'С').unicode()), QStringLiteral("С"),
                        Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return help->isVisible(); }));

    bool aboutShown = false;
    ModalDriver modals;
    // The handler has to be in place before О is pressed: the box is modal, and it is closed from
    // inside this handler. The flag proves that the box really appeared.
    modals.onceFocused<TForm2>([&](TForm2* about) {
        aboutShown = true;
        about->close();
    });
    // The key goes to the open menu rather than the window, as a popup takes the keyboard while it
    // is shown. No Alt is needed there.
    QTest::sendKeyEvent(QTest::Click, help, Qt::Key(QChar(u'О').unicode()), QStringLiteral("О"), Qt::NoModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return aboutShown; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !help->isVisible(); }));

    // As with a real key press, F10 goes to the widget that has the focus. The window itself
    // receives it only when nothing has.
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.get(), Qt::Key_F10);
    QMenu* file = named<QMenu>(*window, "N4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
    // Closes the popup so that it is not still open when its window is destroyed.
    file->close();
}

TEST_F(KeyboardAndHelp, EscapeAndCtrlWCloseTheLogWindow) {
    auto window = makeWindow();
    // The second pass triggers the action again, so it also shows that the log can be reopened
    // after Esc has closed it.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        named<QAction>(*window, "N9")->trigger();
        auto* log = named<ExchangeLogWindow>(*window, "ExchangeLogWindow");
        ASSERT_TRUE(QTest::qWaitForWindowActive(log));
        // The keys are sent to the filter field, not to the log window, so they must work while
        // the user is typing there.
        QTest::keySequence(named<QLineEdit>(*log, "LogFilter"), keys);
        EXPECT_FALSE(log->isVisible()) << keys.toString().toStdString();
    }
    // The log is still found among the window's children after being closed: closing hides it and
    // does not delete it.
    EXPECT_EQ(named<ExchangeLogWindow>(*window, "ExchangeLogWindow")->windowTitle(), QStringLiteral("Журнал обмена"));
}

// No page on disk here (the current folder is empty, and the build tree has no copy): the
// built-in page shows at once, with no box, in the window's language.
TEST_F(KeyboardAndHelp, HelpWithoutAPageOnDiskShowsTheBuiltInOne) {
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end, before the temporary folder is removed.
    const QString previous = QDir::currentPath();
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    for (Language language : {Language::Russian, Language::English}) {
        UseLanguage(language);
        auto window = makeWindow();
        named<QAction>(*window, "N3")->trigger();
        auto* help = named<QWidget>(*window, "HelpWindow");
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        // A message box about the absent page would show up here as an active modal widget.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The name of the exchange log in the page's text tells which language's page was shown.
        const QString page = named<QTextBrowser>(*help, "HelpText")->toPlainText();
        EXPECT_TRUE(page.contains(language == Language::English ? QStringLiteral("Exchange log")
                                                                : QStringLiteral("Журнал обмена")))
            << page.left(200).toStdString();
        QTest::keyClick(help, Qt::Key_Escape);
        EXPECT_FALSE(help->isVisible());
    }
    QDir::setCurrent(previous);
}

// The built-in page names every item of the window's menus as "Menu → Item", reads within its
// window's width, and takes every colour from the palette (a dark one too).
TEST_F(KeyboardAndHelp, TheBuiltInHelpListsEveryMenuItemFitsItsWidthAndTakesThePalettesColours) {
    const QString previous = QDir::currentPath();
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    for (Language language : {Language::Russian, Language::English}) {
        UseLanguage(language);
        auto window = makeWindow();
        named<QAction>(*window, "N3")->trigger();
        auto* help = named<QWidget>(*window, "HelpWindow");
        ASSERT_NE(help, nullptr);
        auto* page = named<QTextBrowser>(*help, "HelpText");
        const QString text = page->toPlainText();
        // The entries are built from the window's real menus, so a menu item added without a line
        // in the help fails here. For "&File" and "E&xit" the page must contain "File → Exit".
        for (QAction* menuAction : window->menuBar()->actions()) {
            const QString menu = WithoutMnemonic(menuAction->text());
            for (QAction* item : menuAction->menu()->actions()) {
                if (item->isSeparator()) continue;
                const QString entry = menu + QStringLiteral(" → ") + WithoutMnemonic(item->text());
                EXPECT_TRUE(text.contains(entry)) << entry.toStdString();
            }
        }
        // Widths are measured only once the window is on screen, because the page is laid out to
        // the size the viewport has then.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        EXPECT_LE(page->document()->size().width(), page->viewport()->width()) << "no sideways scroll";
        EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0);
        // Walks every piece of text that has one format. A colour set in the page itself would
        // appear as a brush property and stay the same under a dark palette, where the text could
        // become unreadable. Without such a property the palette decides.
        for (QTextBlock block = page->document()->begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextCharFormat format = fragment.fragment().charFormat();
                if (format.isAnchor()) continue;  // links take the palette's link colour
                EXPECT_FALSE(format.hasProperty(QTextFormat::BackgroundBrush) ||
                             format.hasProperty(QTextFormat::ForegroundBrush))
                    << fragment.fragment().text().toStdString();
            }
        }
        help->close();
    }
    QDir::setCurrent(previous);
}

// Without any display, as on a server or over ssh: the answer comes before Qt looks for one.
TEST_F(KeyboardAndHelp, HelpOnTheCommandLineNeedsNoDisplay) {
    // The old values are kept because the environment belongs to the whole test program and later
    // tests need it. QT_QPA_PLATFORM matters too: main() sets it to offscreen if it is empty,
    // which would let the child start without a display anyway.
    std::vector<std::pair<QByteArray, QByteArray>> kept;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        kept.emplace_back(name, qgetenv(name));
        qunsetenv(name);
    }
    // The child's locale chooses the language of the answer, so both usage texts are checked.
    for (const auto& [locale, usage] : {std::pair{"ru_RU.UTF-8", "Использование: lomvara"},
                                        std::pair{"en_GB.UTF-8", "Usage: lomvara"}}) {
        test::ChildProcess program(LOMVARA_WINDOW_PATH, {"--help"}, test::StandardOutput::Captured, locale);
        const test::Finished finished = program.wait();
        EXPECT_EQ(finished.status, 0) << finished.err;
        // Searching backwards from position 0 can match only at the very start, so the output has
        // to begin with the usage line and nothing may be printed before it.
        EXPECT_EQ(finished.out.rfind(usage, 0), 0u) << finished.out;
        EXPECT_NE(finished.out.find("-platform"), std::string::npos);
    }
    // A null value means that the variable was not set, and it stays unset. One that was set but
    // empty is not null and is put back as empty.
    for (const auto& [name, value] : kept)
        if (!value.isNull()) qputenv(name.constData(), value);
}

}  // namespace
}  // namespace lomvara
