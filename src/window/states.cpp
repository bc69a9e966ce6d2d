/*
 * Moves the main window's form between its connected and disconnected states and carries texts
 * between its fields and the session's types. The state is not stored here: setState writes it
 * into the buttons' enabled flags, and IsConnectedState reads it back from one of them. Which
 * fields a group holds, and in what order, comes from the arrays in the header.
 */
#include "window/states.h"

namespace lomvara {

namespace {

void setState(Form& form, bool connected) {
    for (StateButton button : kStateButtonOrder) {
        // Connecting and the automatic search belong to the disconnected state, the other four
        // buttons to the connected one. For ButtonCut this is true, so connected = false gives
        // false == true and disables it.
        const bool enabledWhenConnected = button != StateButton::ButtonConnectPrinter &&
                                          button != StateButton::ButtonAutoSettings;
        form.setEnabled(button, connected == enabledWhenConnected);
    }
}

template <std::size_t N>
void clearFields(Form& form, const std::array<Control, N>& fields) {
    for (Control field : fields) form.setText(field, "");
}

}  // namespace

void SetConnectedState(Form& form) { setState(form, true); }
void SetDisconnectedState(Form& form) { setState(form, false); }

bool IsConnectedState(const Form& form) {
    return form.isEnabled(StateButton::ButtonDisconnectPrinter);
}

void ClearConnectionFields(Form& form) { clearFields(form, kConnectionFields); }
void ClearPrinterSettingsFields(Form& form) {
    clearFields(form, kPrinterSettingsFields);
    // The default marks go together with the texts, so an emptied field is not left marked as a
    // default.
    for (Control field : kPrinterSettingsFields) form.markDefault(field, false);
}

ConnectionTexts ConnectionFieldTexts(const Form& form) {
    return {form.text(Control::ComboBoxPorts), form.text(Control::ComboBoxBaudRate),
            form.text(Control::ComboBoxBitData), form.text(Control::ComboBoxParity)};
}

void ShowConnectionSettings(Form& form, const std::string& port, const LineSettings& settings) {
    form.setText(Control::ComboBoxPorts, port);
    form.setText(Control::ComboBoxBaudRate, std::to_string(settings.baudRate));
    form.setText(Control::ComboBoxParity, std::string(ParityText(settings.parity)));
    form.setText(Control::ComboBoxBitData, std::to_string(settings.dataBits));
}

SettingTexts PrinterSettingsTexts(const Form& form) {
    SettingTexts texts;
    for (std::size_t index = 0; index < kPrinterSettingsFields.size(); ++index)
        texts[index] = form.text(kPrinterSettingsFields[index]);
    return texts;
}

}  // namespace lomvara
