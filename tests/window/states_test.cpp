/*
 * Drives the window state functions against a fake form and checks the exact sequence of writes
 * they make. The form keeps a log of enable and text changes, and each test compares it with
 * ElementsAre, which fails on a missing, extra or reordered entry. Both tests therefore pin the
 * order of the writes as well as their result, so reordering the calls behind them breaks the
 * expectations.
 */
#include "window/states.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_form.h"

namespace lomvara::test {
namespace {

using ::testing::ElementsAre;

TEST(WindowStates, BothStatesSetTheSixFlagsInOneFixedOrderAndTouchNoText) {
    FakeForm form;
    // Filling leaves no log entry, so the six enable lines expected below come from the state
    // change alone.
    form.fill(Control::ComboBoxPorts, "/dev/ttyUSB0");
    form.fill(Control::EditCmd, "1B 69");

    SetConnectedState(form);
    EXPECT_THAT(form.log, ElementsAre("enable ButtonConnectPrinter=0",
                                      "enable ButtonDisconnectPrinter=1",
                                      "enable ButtonSetCmd=1", "enable ButtonCut=1",
                                      "enable ButtonSetSettingsPrinter=1",
                                      "enable ButtonAutoSettings=0"));
    EXPECT_TRUE(IsConnectedState(form));

    // Without this reset the log would hold twelve entries and the next match would fail.
    form.clearLog();
    SetDisconnectedState(form);
    EXPECT_THAT(form.log, ElementsAre("enable ButtonConnectPrinter=1",
                                      "enable ButtonDisconnectPrinter=0",
                                      "enable ButtonSetCmd=0", "enable ButtonCut=0",
                                      "enable ButtonSetSettingsPrinter=0",
                                      "enable ButtonAutoSettings=1"));
    EXPECT_FALSE(IsConnectedState(form));
    // These texts were filled before both transitions, so they show that connecting and then
    // disconnecting keeps what was entered.
    EXPECT_EQ(form.text(Control::ComboBoxPorts), "/dev/ttyUSB0");
    EXPECT_EQ(form.text(Control::EditCmd), "1B 69");
}

TEST(WindowStates, ClearingEmptiesOneGroupInItsOrderAndNothingElse) {
    FakeForm form;
    for (Control field : kConnectionFields) form.fill(field, "x");
    for (Control field : kPrinterSettingsFields) form.fill(field, "y");
    form.fill(Control::EditCmd, "1B 69");

    ClearConnectionFields(form);
    EXPECT_THAT(form.log, ElementsAre("text ComboBoxPorts=", "text ComboBoxBaudRate=",
                                      "text ComboBoxBitData=", "text ComboBoxParity="));
    // Still "y" because this control belongs to the other group, which has not been cleared yet.
    EXPECT_EQ(form.text(Control::ComboBoxSetBaudRate), "y");

    form.clearLog();
    ClearPrinterSettingsFields(form);
    EXPECT_THAT(form.log,
                ElementsAre("text ComboBoxSetBaudRate=", "text ComboBoxSetBitData=",
                            "text ComboBoxSetParity=", "text ComboBoxControlFlow=",
                            "text ComboBoxWidthPaper=", "text ComboBoxTypePaper=",
                            "text EditLengthPaperBeforeCut=", "text EditRetraction=",
                            "text ComboBoxTimePresenting=", "text EditHeightPrintedLine=",
                            "text EditLengthPaperBeforeStop=", "text EditIDPrinter="));
    EXPECT_EQ(form.text(Control::EditCmd), "1B 69");
    // Neither state was ever set on this form, so an untouched form must read as not connected,
    // even after clearing.
    EXPECT_FALSE(IsConnectedState(form));
}

}  // namespace
}  // namespace lomvara::test
