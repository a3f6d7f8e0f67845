// Shared main of the test executables: a headless Qt application, private
// settings and data folders, a scripted ui so that no prompt can wait for a
// user, then GoogleTest.

#include "TestSupport.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Keep tests away from the user's own settings and data folder.
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", qPrintable(home.filePath("config")), 1);
    setenv("TVQ_COMMON_APPDATA", qPrintable(home.filePath("appdata")), 1);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TestSupport::InstallDefaultUi();
    return RUN_ALL_TESTS();
}
