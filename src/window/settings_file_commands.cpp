/*
 * Carries the printer settings between the form's fields and a settings file. Loading reads the
 * content, finds the texts it holds and fills the gaps with defaults before it sets any field, so
 * an unreadable file changes nothing. Saving composes the content from the fields and writes it;
 * values a printer write would refuse do not undo the save, they are only named in the result.
 */
#include "window/settings_file_commands.h"

#include "protocol/settings_write_plan.h"
#include "settings_file/file_io.h"
#include "settings_file/settings_file.h"
#include "window/states.h"

namespace lomvara {

namespace {

// A file that lacks keys loads their defaults, which a later write sends like any value: the
// user learns which ones, the port settings first, as the table has them.
Message loadedResult(const std::string& path, const HeldSettingTexts& found) {
    // Both lists grow together, so each key in the message stands at the same place as its default
    // value.
    std::vector<PrinterSetting> missing;
    std::vector<Message> defaults;
    for (const PrinterSettingInfo& info : AllPrinterSettings()) {
        // Indexed by the setting's own number, not by its place in the table, so the table may
        // have an order of its own.
        if (found[static_cast<std::size_t>(info.setting)]) continue;
        missing.push_back(info.setting);
        defaults.push_back(Verbatim(std::string(info.defaultText)));
    }
    const Argument file{"file", path};
    // With 12 settings and 3 of them missing, this says 9.
    const Argument held{"held", static_cast<long long>(kPrinterSettingCount - missing.size())};
    if (missing.empty()) return {MessageId::ResultFileLoaded, {file, held}};
    return {MessageId::ResultFileLoadedWithDefaults,
            {file, held, {"keys", JoinSettingKeys(missing)}, {"values", std::move(defaults)}}};
}

// The file keeps what the fields held, as the user typed it; the user learns which of it a
// write would refuse before the file reaches a printer.
Message savedResult(const std::string& path, const std::vector<RefusedSetting>& refused) {
    const Argument file{"file", path};
    if (refused.empty()) return {MessageId::ResultFileSaved, {file}};
    std::vector<Message> values;
    for (const RefusedSetting& entry : refused)
        values.push_back({MessageId::SettingWithValue,
                          {{"setting", Message(SettingInfo(entry.setting).label)}, {"value", entry.text}}});
    return {MessageId::ResultFileSavedWithRefusals, {file, {"values", std::move(values)}}};
}

}  // namespace

void OpenSettingsFile(WindowContext& context) {
    const auto path = context.form.askOpenFileName();
    if (!path) {
        context.form.showResult(MessageId::ResultNoFileChosen);
        return;
    }
    LoadSettingsFile(context, *path);
}

void LoadSettingsFile(WindowContext& context, const std::string& path) {
    Form& form = context.form;
    const auto content = ReadSettingsFileContent(path);
    if (!content.ok()) {
        form.showMessage(content.error().message);
        return;
    }
    const HeldSettingTexts held = FindSettingTexts(*content);
    const SettingTexts texts = WithDefaults(held);
    // One index serves all three: the field, its text and its held entry must belong to the same
    // setting, so kPrinterSettingsFields has to follow the order of PrinterSetting.
    for (std::size_t i = 0; i < kPrinterSettingsFields.size(); ++i) {
        form.setText(kPrinterSettingsFields[i], texts[i]);
        // Called for found values too, which takes off a mark left by an earlier load.
        form.markDefault(kPrinterSettingsFields[i], !held[i]);
    }
    // The fields are already filled here; a missing section only changes which result is shown.
    if (!HasIniSection(*content, kSettingsSection)) {
        form.showResult(MessageId::ResultFileWithoutSection);
        return;
    }
    form.showResult(loadedResult(path, held));
}

void SaveSettingsFile(WindowContext& context) {
    Form& form = context.form;
    const auto path = form.askSaveFileName();
    if (!path) return;
    const SettingTexts texts = PrinterSettingsTexts(form);
    const auto content = ComposeSettingsFile(texts);
    if (!content.ok()) {
        form.showMessage(content.error().message);
        return;
    }
    const Status written = WriteFileAtomically(*path, *content);
    if (!written.ok()) {
        form.showMessage(written.error().message);
        return;
    }
    // Judges the same texts that went into the file, not the fields read again.
    form.showResult(savedResult(*path, RefusedSettings(texts)));
}

}  // namespace lomvara
