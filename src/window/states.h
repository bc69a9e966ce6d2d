#pragma once
// The named groups of the main window, in their binding order, and its two states.

#include <array>

#include "protocol/command_set.h"
#include "session/connection.h"
#include "window/form.h"

namespace lomvara {

inline constexpr std::array<Control, 4> kConnectionFields = {
    Control::ComboBoxPorts, Control::ComboBoxBaudRate, Control::ComboBoxBitData,
    Control::ComboBoxParity};

// In PrinterSetting order: the first four are the printer port fields.
inline constexpr std::array<Control, 12> kPrinterSettingsFields = {
    Control::ComboBoxSetBaudRate,      Control::ComboBoxSetBitData,
    Control::ComboBoxSetParity,        Control::ComboBoxControlFlow,
    Control::ComboBoxWidthPaper,       Control::ComboBoxTypePaper,
    Control::EditLengthPaperBeforeCut, Control::EditRetraction,
    Control::ComboBoxTimePresenting,   Control::EditHeightPrintedLine,
    Control::EditLengthPaperBeforeStop, Control::EditIDPrinter};

// The order in which both state changes set the flags.
inline constexpr std::array<StateButton, 6> kStateButtonOrder = {
    StateButton::ButtonConnectPrinter, StateButton::ButtonDisconnectPrinter,
    StateButton::ButtonSetCmd,         StateButton::ButtonCut,
    StateButton::ButtonSetSettingsPrinter, StateButton::ButtonAutoSettings};

void SetConnectedState(Form& form);
void SetDisconnectedState(Form& form);
bool IsConnectedState(const Form& form);
void ClearConnectionFields(Form& form);
void ClearPrinterSettingsFields(Form& form);

ConnectionTexts ConnectionFieldTexts(const Form& form);
// Written in the order the fields are filled, then read back: a port opened at the texts
// the user sees is opened exactly as a later connect would open it.
void ShowConnectionSettings(Form& form, const std::string& port, const LineSettings& settings);
SettingTexts PrinterSettingsTexts(const Form& form);

}  // namespace lomvara
