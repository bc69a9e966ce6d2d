#include "window/settings_file_commands.h"

#include "settings_file/file_io.h"
#include "settings_file/settings_file.h"
#include "window/states.h"

namespace lomvara {

void OpenSettingsFile(WindowContext& context) {
    Form& form = context.form;
    const auto path = form.askOpenFileName();
    if (!path) return;
    const auto content = ReadSettingsFileContent(*path);
    if (!content.ok()) {
        form.showMessage(content.error().message);
        return;
    }
    const SettingTexts texts = ReadSettingTexts(*content);
    for (std::size_t i = 0; i < kPrinterSettingsFields.size(); ++i) {
        form.setText(kPrinterSettingsFields[i], texts[i]);
    }
}

void SaveSettingsFile(WindowContext& context) {
    Form& form = context.form;
    const auto path = form.askSaveFileName();
    if (!path) return;
    const auto content = ComposeSettingsFile(PrinterSettingsTexts(form));
    if (!content.ok()) {
        form.showMessage(content.error().message);
        return;
    }
    const Status written = WriteFileAtomically(*path, *content);
    if (!written.ok()) form.showMessage(written.error().message);
}

}  // namespace lomvara
