/*
 * Checks LogFont's fixed face-name buffer, which is cut to 31 units and zero-terminated, and
 * PointFont, which turns tenths of a point into a negative pixel height at a given resolution.
 */
#include "platform/LogFont.h"

#include <gtest/gtest.h>

TEST(LogFontTest, FaceNameIsCutToThirtyOneUnitsAndTerminated)
{
    LogFont font;
    font.SetFaceName(QString(40, QLatin1Char('x')));
    EXPECT_EQ(font.FaceName(), QString(31, QLatin1Char('x')));
    EXPECT_EQ(font.faceName[31], 0);

    font.SetFaceName(QStringLiteral("Arial"));
    EXPECT_EQ(font.FaceName(), "Arial");
    EXPECT_EQ(font.faceName[5], 0);

    // A record read from a file may carry no terminator at all.
    for (char16_t& unit : font.faceName)
        unit = u'y';
    font.Terminate();
    EXPECT_EQ(font.FaceName(), QString(31, QLatin1Char('y')));
}

TEST(LogFontTest, PointFontHeightFollowsTheResolution)
{
    struct Case {
        int tenths, dpi, height;
    } cases[] = {{120, 96, -16}, {100, 96, -13}, {2082, 96, -278}, {120, 120, -20}, {0, 96, 0}};
    for (const Case& c : cases) {
        const LogFont font = LogFont::PointFont(c.tenths, QStringLiteral("Duviro"), c.dpi);
        EXPECT_EQ(font.height, c.height) << c.tenths << " " << c.dpi;
        EXPECT_EQ(font.FaceName(), "Duviro");
        EXPECT_EQ(font.weight, 0);
    }
}
