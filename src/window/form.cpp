/*
 * Turns the two enums into text by using each value's number as an index, so the arrays must keep
 * the order of the enums: ComboBoxParity is 3 and finds the fourth name. A number past the end
 * makes at() throw std::out_of_range; an array enlarged without a new name would yield an empty
 * one.
 */
#include "window/form.h"

#include <array>

namespace lomvara {

std::string_view ControlName(Control control) {
    static constexpr std::array<std::string_view, 17> kNames = {
        "ComboBoxPorts",          "ComboBoxBaudRate",        "ComboBoxBitData",
        "ComboBoxParity",         "ComboBoxSetBaudRate",     "ComboBoxSetBitData",
        "ComboBoxSetParity",      "ComboBoxControlFlow",     "ComboBoxWidthPaper",
        "ComboBoxTypePaper",      "EditLengthPaperBeforeCut", "EditRetraction",
        "ComboBoxTimePresenting", "EditHeightPrintedLine",   "EditLengthPaperBeforeStop",
        "EditIDPrinter",          "EditCmd"};
    return kNames.at(static_cast<std::size_t>(control));
}

std::string_view StateButtonName(StateButton button) {
    static constexpr std::array<std::string_view, 6> kNames = {
        "ButtonAutoSettings",       "ButtonConnectPrinter", "ButtonDisconnectPrinter",
        "ButtonSetSettingsPrinter", "ButtonSetCmd",         "ButtonCut"};
    return kNames.at(static_cast<std::size_t>(button));
}

}  // namespace lomvara
