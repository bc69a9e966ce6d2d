// GoogleTest with a QApplication on Qt's offscreen platform unless the environment names another.

#include <QApplication>

#include <gtest/gtest.h>

#include "language_setup.h"
#include "main_window.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetApplicationIdentity();
    UseLanguage(lomvara::Language::Russian);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
