// Shared main of the test executables: a headless Qt application with the
// build's fonts, private settings and data folders, a scripted ui so that no
// prompt can wait for a user, then GoogleTest.

#include "TestSupport.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// With the leak checker on (TVQ_SANITIZE builds): the sound server's client
// library keeps a few small requests of SDL's device watcher to the end; they
// are no leak of ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libpulse.so\n";
}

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
    // As the program's main does, before any score object exists: the music
    // font's family is looked up by the first glyph owner and kept while any
    // lives, and a fixture's members are made before its SetUp runs.
    TestSupport::RegisterBuildFonts();
    return RUN_ALL_TESTS();
}
