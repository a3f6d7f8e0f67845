/*
 * Tests how Folders builds its paths from environment variables, with ScopedEnv setting or
 * unsetting one variable for a scope. The shared data folder and each of its named subfolders hang
 * under the common application-data folder. Each folder path in these cases ends in a slash.
 */
#include "platform/Folders.h"

#include "common/ScopedEnv.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

TEST(Folders, CommonAppDataFollowsTheEnvironment)
{
    const QString home = QDir::homePath();
    struct Case {
        std::optional<QString> common, dataHome;
        QString expected;
    };
    // The cases show the order of preference. TVQ_COMMON_APPDATA wins when set and non-empty, else
    // XDG_DATA_HOME when it is absolute, else ~/.local/share. A relative XDG_DATA_HOME is ignored,
    // and a trailing slash already given is not doubled.
    const Case cases[] = {
        {QStringLiteral("/srv/appdata"), QStringLiteral("/xdg/data"), QStringLiteral("/srv/appdata/")},
        {QStringLiteral("/srv/appdata/"), std::nullopt, QStringLiteral("/srv/appdata/")},
        {std::nullopt, QStringLiteral("/xdg/data"), QStringLiteral("/xdg/data/")},
        {QString(), QStringLiteral("/xdg/data"), QStringLiteral("/xdg/data/")},  // empty counts as unset
        {std::nullopt, QStringLiteral("relative/data"), home + QStringLiteral("/.local/share/")},
        {std::nullopt, std::nullopt, home + QStringLiteral("/.local/share/")},
    };
    for (const Case& c : cases) {
        ScopedEnv common("TVQ_COMMON_APPDATA", c.common);
        ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(Folders::CommonAppData(), c.expected) << qPrintable(c.common.value_or("-")) << " "
                                                        << qPrintable(c.dataHome.value_or("-"));
    }
}

TEST(Folders, SharedDataAndItsSubfolders)
{
    ScopedEnv common("TVQ_COMMON_APPDATA", QStringLiteral("/srv/appdata"));
    const QString shared = QStringLiteral("/srv/appdata/BrevandLtd/TalvaskerrPro4/");
    EXPECT_EQ(Folders::SharedData(), shared);
    EXPECT_EQ(Folders::MusicScores(), shared + QStringLiteral("Music Scores/"));
    EXPECT_EQ(Folders::InstrumentSamples(), shared + QStringLiteral("Instrument Samples/"));
    EXPECT_EQ(Folders::Templates(), shared + QStringLiteral("Templates/"));
    EXPECT_EQ(Folders::ImageLibrary(), shared + QStringLiteral("Image Library/"));
    EXPECT_EQ(Folders::Fonts(), shared + QStringLiteral("Fonts/"));
    EXPECT_EQ(Folders::LogFile(), shared + QStringLiteral("talvkpro.log"));
    EXPECT_FALSE(QDir(shared).exists());  // asking makes no folder
}

TEST(Folders, UserConfigFollowsXdgConfigHome)
{
    {
        ScopedEnv config("XDG_CONFIG_HOME", QStringLiteral("/xdg/config"));
        EXPECT_EQ(Folders::UserConfig(), QStringLiteral("/xdg/config/TalvaskerrPro/"));
    }
    // With XDG_CONFIG_HOME unset, the config folder falls back to ~/.config under the home folder.
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(Folders::UserConfig(), QDir::homePath() + QStringLiteral("/.config/TalvaskerrPro/"));
}
