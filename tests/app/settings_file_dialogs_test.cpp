// Saving and loading a settings file through the main window's real file dialogs.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QDir>

#include <vector>

#include <gtest/gtest.h>

#include "main_window.h"
#include "modal_driver.h"
#include "support/fake_link.h"
#include "support/temp_folder.h"
#include "window_test_support.h"

namespace lomvara {
namespace {

using test::ReadWholeFile;

// Each test gets its own window on a fake port opener, so no device is needed, and a temporary
// folder for its files. `opener` is declared before `window` because the window's constructor
// takes it.
class SettingsFileDialogs : public ::testing::Test {
protected:
    test::FakePortOpener opener;
    TForm1 window{opener, [] { return Result<std::vector<PortInfo>>(std::vector<PortInfo>{}); }};
    test::TempFolder folder;

    void trigger(const char* action) { window.findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
};

TEST_F(SettingsFileDialogs, SavesAndLoadsThroughTheRealDialogs) {
    window.setText(Control::EditIDPrinter, "Касса 1");
    window.setText(Control::ComboBoxSetParity, "Even");
    // The name is given as "shop" while the file is looked for as "shop.ini": the dialog's default
    // suffix has to supply the rest.
    const QString typed = QString::fromStdString(folder.file("shop"));  // no extension
    const std::string saved = folder.file("shop.ini");
    {
        // A driver for each dialog, so fileDialogs() holds just the one opened in this block and
        // index 0 is that one.
        ModalDriver modals;
        // Armed before the trigger, since the dialog's loop runs inside it.
        modals.chooseFile(typed);
        trigger("N6");
        ASSERT_EQ(modals.fileDialogs().size(), 1u);
        const SeenFileDialog& seen = modals.fileDialogs()[0];
        EXPECT_EQ(seen.name, "SaveDialog1");
        EXPECT_EQ(seen.filters, QStringList{"Файлы INI (*.ini)"});
        EXPECT_EQ(seen.defaultSuffix, "ini");
        EXPECT_FALSE(seen.confirmsOverwrite);
        EXPECT_EQ(modals.strayBoxes(), QStringList());
    }
    const std::string content = ReadWholeFile(saved);
    // The line breaks on both sides make this match a whole line, not the end of a longer key.
    EXPECT_NE(content.find("\r\nParity=Even\r\n"), std::string::npos);
    // The Cyrillic name is stored in Windows-1251, one byte per letter, and the file ends without
    // a line break after the last value.
    EXPECT_TRUE(content.ends_with("\r\nIDPrinter=\xCA\xE0\xF1\xF1\xE0 1"));

    // Emptied so that the values checked after loading can come from the file alone.
    window.setText(Control::EditIDPrinter, "");
    window.setText(Control::ComboBoxSetParity, "");
    {
        ModalDriver modals;
        modals.chooseFile(QString::fromStdString(saved));
        trigger("N5");
        ASSERT_EQ(modals.fileDialogs().size(), 1u);
        EXPECT_EQ(modals.fileDialogs()[0].name, "OpenDialog1");
        EXPECT_EQ(modals.fileDialogs()[0].filters, (QStringList{"Файлы INI (*.ini)", "Все файлы (*)"}));
        EXPECT_EQ(modals.strayBoxes(), QStringList());
    }
    EXPECT_EQ(window.text(Control::EditIDPrinter), "Касса 1");
    EXPECT_EQ(window.text(Control::ComboBoxSetParity), "Even");

    // The save dialog offers the file last chosen in it; cancelling writes nothing.
    window.setText(Control::EditIDPrinter, "Касса 2");
    {
        ModalDriver modals;
        modals.cancelFile();
        trigger("N6");
        ASSERT_EQ(modals.fileDialogs().size(), 1u);
        // Qt's dialogs speak in '/' on every system; the file's path is the system's own.
        EXPECT_EQ(modals.fileDialogs()[0].preselected, QDir::fromNativeSeparators(QString::fromStdString(saved)));
        EXPECT_TRUE(modals.fileDialogs()[0].nameSelected);
    }
    // The field now says "Касса 2", so a save that went through despite the cancel would change
    // the bytes.
    EXPECT_EQ(ReadWholeFile(saved), content);
}

// The mark is a tint of the field's own colour, in a light palette and in a dark one, with the
// tooltip that says why; the user's typing or choosing takes it away.
TEST_F(SettingsFileDialogs, AFileOpenedMarksTheFieldsItDidNotFillUntilTheUserChangesThem) {
    const std::string path = folder.file("partial.ini");
    // Has a value for the paper width but none for the printer's ID or the flow control: the first
    // field must stay plain, the other two must be marked.
    test::WriteWholeFile(path, "[Lomvara]\r\nWidthPaper=60\r\nTypePaper=2\r\nRetraction=7\r\n");
    // The application's palette is shared by the whole process; this copy is what the end of the
    // test puts back.
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    for (const QPalette& palette : {light, dark}) {
        QApplication::setPalette(palette);
        // Built after setPalette, one window per palette, so no mark is carried from the light
        // round into the dark one.
        TForm1 shown{opener, [] { return Result<std::vector<PortInfo>>(std::vector<PortInfo>{}); }};
        auto* id = Named<QLineEdit>(shown, "EditIDPrinter");
        auto* flow = Named<QComboBox>(shown, "ComboBoxControlFlow");
        auto* width = Named<QComboBox>(shown, "ComboBoxWidthPaper");
        // Read before loading, from a field the file fills, so it is the unmarked colour to
        // compare with.
        const QColor plain = width->palette().color(QPalette::Base);
        SCOPED_TRACE(plain.name().toStdString());
        {
            ModalDriver modals;
            modals.chooseFile(QString::fromStdString(path));
            shown.findChild<QAction*>(QStringLiteral("N5"))->trigger();
        }
        EXPECT_EQ(width->toolTip(), QString());
        for (QWidget* marked : {static_cast<QWidget*>(id), static_cast<QWidget*>(flow)}) {
            EXPECT_EQ(marked->toolTip(), QStringLiteral("Нет в файле: значение по умолчанию"))
                << marked->objectName().toStdString();
            const QColor tint = marked->palette().color(QPalette::Base);
            EXPECT_NE(tint, plain);
            // Still a field of its palette: light stays light, dark stays dark.
            EXPECT_EQ(tint.lightness() > 128, plain.lightness() > 128) << tint.name().toStdString();
        }
        // Real key events, as from a user, rather than a value set by code.
        QTest::keyClicks(id, "5");
        EXPECT_FALSE(shown.isMarkedDefault(Control::EditIDPrinter));
        EXPECT_EQ(id->toolTip(), QString());
        EXPECT_EQ(id->palette().color(QPalette::Base), plain);
        // Qt emits this signal when a user picks an entry, even the current one, so emitting it
        // stands for a choice.
        flow->activated(0);
        EXPECT_FALSE(shown.isMarkedDefault(Control::ComboBoxControlFlow));
        // Marks go field by field: changing two fields leaves the third one marked.
        EXPECT_TRUE(shown.isMarkedDefault(Control::EditLengthPaperBeforeStop));
    }
    QApplication::setPalette(light);
}

}  // namespace
}  // namespace lomvara
