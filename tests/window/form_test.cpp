/*
 * Walks the twelve printer settings by index and checks that the field table, the settings table
 * and the written list of control names agree. An index that shifts in one table would put a value
 * under another setting's name.
 */
#include "window/form.h"

#include <gtest/gtest.h>

#include <string_view>

#include "protocol/command_set.h"
#include "window/states.h"

namespace lomvara {
namespace {

TEST(PrinterSettingsFields, AreNamedAfterTheSettingsTheyHold) {
    const std::string_view expected[] = {
        "ComboBoxSetBaudRate",      "ComboBoxSetBitData",    "ComboBoxSetParity",
        "ComboBoxControlFlow",      "ComboBoxWidthPaper",    "ComboBoxTypePaper",
        "EditLengthPaperBeforeCut", "EditRetraction",        "ComboBoxTimePresenting",
        "EditHeightPrintedLine",    "EditLengthPaperBeforeStop", "EditIDPrinter",
    };
    for (std::size_t i = 0; i < kPrinterSettingCount; ++i) {
        const PrinterSettingInfo& info = AllPrinterSettings()[i];
        const std::string_view control = ControlName(kPrinterSettingsFields[i]);
        SCOPED_TRACE(control);
        EXPECT_EQ(control, expected[i]);
        // The file key is the control's name without its kind and without "Set".
        std::string_view key = control;
        // "ComboBoxSetBaudRate" loses 8 characters, then "Set", and leaves "BaudRate";
        // "EditRetraction" loses 4 and leaves "Retraction".
        key.remove_prefix(key.starts_with("ComboBox") ? 8 : 4);
        if (key.starts_with("Set")) key.remove_prefix(3);
        EXPECT_EQ(info.key, key);
    }
}

}  // namespace
}  // namespace lomvara
