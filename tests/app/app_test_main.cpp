// The window tests' main(): GoogleTest's cases inside a QApplication, on Qt's offscreen
// platform unless QT_QPA_PLATFORM asks for another (listing the cases at build time, too), with
// messages checked.

#include <QApplication>

#include <gtest/gtest.h>

#include "support/message_check.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    lomvara::test::FailTestsOnUnfilledPlaceholders();
    return RUN_ALL_TESTS();
}
