// tools/guidepictures: the user guide's pictures of the ribbon, drawn again
// by the program as it is now, are the ones the guide ships (data/help).

#include "common/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The pixels in which two pictures of one size differ.
int DifferentPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

TEST(GuidePicturesTest, TheGuideShowsTheRibbonAsTheProgramDrawsIt)
{
    QTemporaryDir drawn;
    QProcess tool;
    tool.start(QStringLiteral(TVQ_BUILD_DIR "/bin/tvq_guidepictures"), {drawn.path()});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    for (const char* name : {"ribbon-insert.png", "ribbon-edit.png", "ribbon-play.png"}) {
        SCOPED_TRACE(name);
        const QImage now =
            QImage(QDir(drawn.path()).filePath(QLatin1String(name))).convertToFormat(QImage::Format_ARGB32);
        const QImage shipped = QImage(QStringLiteral(TVQ_SOURCE_DIR "/data/help/") + QLatin1String(name))
                                   .convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(now.isNull());
        ASSERT_FALSE(shipped.isNull());
        TestSupport::SavePicture(now, QStringLiteral("guide-") + QLatin1String(name).chopped(4));
        const char* redraw =
            "; draw the guide's pictures again (tools/guidepictures) and look at them before keeping them";
        ASSERT_EQ(now.size(), shipped.size()) << redraw;
        EXPECT_EQ(DifferentPixels(now, shipped), 0) << redraw;
    }
}

}  // namespace
