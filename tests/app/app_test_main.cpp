// The window tests' main(): GoogleTest's cases inside a QApplication, on Qt's offscreen
// platform unless QT_QPA_PLATFORM asks for another (listing the cases at build time, too).

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
