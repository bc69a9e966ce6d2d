#include "window/settings_file_commands.h"

#include "settings_file/file_io.h"
#include "settings_file/settings_file.h"
#include "window/states.h"

namespace lomvara {

void N5Click(WindowContext& context) {
    Form& form = context.form;
    const auto path = form.askOpenFileName();
    if (!path) return;
    const auto content = ReadSettingsFileContent(*path);
    if (!content) {
        form.showMessage(content.error().message);
        return;
    }
    const SettingTexts texts = ReadSettingTexts(*content);
    for (std::size_t i = 0; i < kPrinterSettingsFields.size(); ++i) {
        form.setText(kPrinterSettingsFields[i], texts[i]);
    }
}

void N6Click(WindowContext& context) {
    Form& form = context.form;
    const auto path = form.askSaveFileName();
    if (!path) return;
    SettingTexts texts;
    for (std::size_t i = 0; i < kPrinterSettingsFields.size(); ++i) {
        texts[i] = form.text(kPrinterSettingsFields[i]);
    }
    const auto content = ComposeSettingsFile(texts);
    if (!content) {
        form.showMessage(content.error().message);
        return;
    }
    const Status written = WriteFileAtomically(*path, *content);
    if (!written) form.showMessage(written.error().message);
}

}  // namespace lomvara
