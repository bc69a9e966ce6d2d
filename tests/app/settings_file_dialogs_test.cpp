// Saving and loading a settings file through the main window's real file dialogs.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "main_window.h"
#include "support/fake_link.h"
#include "support/temp_folder.h"

namespace lomvara {
namespace {

using test::ReadWholeFile;

// What the dialog showed before it was answered.
struct SeenDialog {
    QString name;
    QStringList filters;
    QString defaultSuffix;
    bool confirmsOverwrite = true;
    QString preselected;  // the path the dialog offered on opening
};

// Answers the next modal file dialog as a user would: types a name and accepts, or cancels.
// Any message box is recorded and closed, so that a failure shows as a test failure, not a hang.
class FileDialogAnswerer {
public:
    explicit FileDialogAnswerer(std::optional<QString> typedName) : typedName_(std::move(typedName)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }

    std::optional<SeenDialog> seen;
    QStringList messages;

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            box->done(QMessageBox::Ok);
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr || seen) return;
        const QStringList selected = dialog->selectedFiles();
        seen = SeenDialog{dialog->objectName(), dialog->nameFilters(), dialog->defaultSuffix(),
                          !dialog->testOption(QFileDialog::DontConfirmOverwrite),
                          selected.isEmpty() ? QString() : selected.constFirst()};
        if (!typedName_) {
            dialog->reject();
            return;
        }
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(*typedName_);
        static_cast<QDialog*>(dialog)->accept();  // the file dialog's own checks still run
    }

    std::optional<QString> typedName_;
    QTimer timer_;
};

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
    const QString typed = QString::fromStdString(folder.file("shop"));  // no extension
    const std::string saved = folder.file("shop.ini");
    {
        FileDialogAnswerer answerer(typed);
        trigger("N6");
        ASSERT_TRUE(answerer.seen);
        EXPECT_EQ(answerer.seen->name, "SaveDialog1");
        EXPECT_EQ(answerer.seen->filters, QStringList{"INI files (*.ini)"});
        EXPECT_EQ(answerer.seen->defaultSuffix, "ini");
        EXPECT_FALSE(answerer.seen->confirmsOverwrite);
        EXPECT_TRUE(answerer.messages.isEmpty()) << answerer.messages.join('\n').toStdString();
    }
    const std::string content = ReadWholeFile(saved);
    EXPECT_NE(content.find("\r\nParity=Even\r\n"), std::string::npos);
    EXPECT_TRUE(content.ends_with("\r\nIDPrinter=\xCA\xE0\xF1\xF1\xE0 1"));

    window.setText(Control::EditIDPrinter, "");
    window.setText(Control::ComboBoxSetParity, "");
    {
        FileDialogAnswerer answerer(QString::fromStdString(saved));
        trigger("N5");
        ASSERT_TRUE(answerer.seen);
        EXPECT_EQ(answerer.seen->name, "OpenDialog1");
        EXPECT_EQ(answerer.seen->filters, (QStringList{"INI files (*.ini)", "All files (*)"}));
        EXPECT_TRUE(answerer.messages.isEmpty()) << answerer.messages.join('\n').toStdString();
    }
    EXPECT_EQ(window.text(Control::EditIDPrinter), "Касса 1");
    EXPECT_EQ(window.text(Control::ComboBoxSetParity), "Even");

    // The save dialog offers the file last chosen in it; cancelling writes nothing.
    window.setText(Control::EditIDPrinter, "Касса 2");
    {
        FileDialogAnswerer answerer(std::nullopt);
        trigger("N6");
        ASSERT_TRUE(answerer.seen);
        // Qt's dialogs speak in '/' on every system; the file's path is the system's own.
        EXPECT_EQ(answerer.seen->preselected, QDir::fromNativeSeparators(QString::fromStdString(saved)));
    }
    EXPECT_EQ(ReadWholeFile(saved), content);
}

}  // namespace
}  // namespace lomvara

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
