// Image areas: the record, the aspect fit, linking the picture file (missing,
// outside or inside the image library, unreadable, name clashes, no library),
// the info text, copies, and drawing.

#include "FakeScoreDocument.h"
#include "RecordTestSupport.h"

#include "common/FakeActiveView.h"
#include "common/ImageLibraryScope.h"
#include "common/TestSupport.h"
#include "model/ImageArea.h"
#include "platform/Graphics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using RecordTest::Bytes;

class ImageAreaTest : public testing::Test {
protected:
    void SetUp() override { ui.Clear(); }

    // An area with a picture path set, as loading leaves it (state 0, not linked).
    static std::unique_ptr<CImageArea> AreaFor(const QString& path)
    {
        auto area = std::make_unique<CImageArea>();
        area->m_rect = RectF(0.5f, 0.5f, 2.06f, 2.06f);
        area->m_nState = CImageArea::kPictureSet;
        area->m_strPath = path;
        return area;
    }
    static QStringList LibraryFiles(const ImageLibraryScope& scope)
    {
        return QDir(scope.Library()).entryList(QDir::Files, QDir::Name);
    }

    ScriptedUi& ui = TestSupport::DefaultUi();
};

TEST_F(ImageAreaTest, NewAreaAndRecordOfStateThenPath)
{
    CImageArea area;
    EXPECT_EQ(area.m_nState, -1);
    EXPECT_FALSE(area.m_bLinked);
    EXPECT_FLOAT_EQ(area.m_fMinWidth, 0.2f);
    EXPECT_FLOAT_EQ(area.m_fMinHeight, 0.2f);
    EXPECT_FLOAT_EQ(area.m_fMarginLeft, 0.03f);
    EXPECT_FLOAT_EQ(area.m_fMarginBottom, 0.03f);
    EXPECT_TRUE(area.GetImageInfoText().isEmpty());

    auto set = AreaFor(QStringLiteral("/p/a.png"));
    const QByteArray bytes = RecordTest::StoreRecord(*set);
    Bytes expected;
    for (float f : {0.5f, 0.5f, 2.06f, 2.06f, 0.03f, 0.03f, 0.03f, 0.03f})
        expected << f;
    expected << uint16_t(0) << int32_t(0);
    expected << uint8_t(0xFF) << uint16_t(0xFFFE) << uint8_t(8);
    for (QChar c : QStringLiteral("/p/a.png"))
        expected << uint16_t(c.unicode());
    EXPECT_EQ(bytes.toHex(), expected.data().toHex());

    CImageArea loaded;
    EXPECT_EQ(RecordTest::LoadRecord(loaded, bytes), 0u);
    EXPECT_EQ(loaded.m_nState, 0);
    EXPECT_EQ(loaded.m_strPath, QStringLiteral("/p/a.png"));
    EXPECT_FALSE(loaded.m_bLinked);  // loading links nothing by itself
    EXPECT_EQ(RecordTest::StoreRecord(loaded), bytes);
}

TEST_F(ImageAreaTest, PictureIsFittedKeepingItsAspect)
{
    const RectF inner(1.0f, 2.0f, 2.0f, 2.0f);
    struct Case {
        float w, h;
        RectF expected;
    };
    for (const Case& c : {Case{4, 3, RectF(1.0f, 2.25f, 2.0f, 1.5f)}, Case{1, 2, RectF(1.5f, 2.0f, 1.0f, 2.0f)},
                          Case{5, 5, RectF(1.0f, 2.0f, 2.0f, 2.0f)}, Case{100, 1, RectF(1.0f, 2.99f, 2.0f, 0.02f)}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const RectF r = CImageArea::FitPicture(inner, c.w, c.h);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5);
        EXPECT_NEAR(r.y, c.expected.y, 1e-5);
        EXPECT_NEAR(r.width, c.expected.width, 1e-5);
        EXPECT_NEAR(r.height, c.expected.height, 1e-5);
    }
}

// A picture from elsewhere is copied into the library and the area then
// points at the copy; one already there is used where it is.
TEST_F(ImageAreaTest, LinkingCopiesAPictureFromElsewhereIntoTheLibrary)
{
    ImageLibraryScope library;
    const QString outside = ImageLibraryScope::WritePicture(library.Outside() + "crest.png", 4, 3, qRgb(200, 0, 0));
    auto area = AreaFor(outside);
    area->LinkImageFile(false);
    EXPECT_TRUE(area->m_bLinked);
    EXPECT_EQ(area->m_nState, 0);
    EXPECT_EQ(area->m_strPath, library.Library() + "crest.png");
    EXPECT_EQ(LibraryFiles(library), QStringList{"crest.png"});
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_EQ(area->m_image.size(), QSize(4, 3));
    EXPECT_EQ(area->GetImageInfoText(), library.Library() + "crest.png\nWidth: 4, Height: 3, Depth: 24-bit");
    EXPECT_TRUE(ui.MessageBoxes().empty());

    // Inside the library: nothing is copied.
    auto inside = AreaFor(library.Library() + "crest.png");
    inside->LinkImageFile(false);
    EXPECT_EQ(inside->m_strPath, library.Library() + "crest.png");
    EXPECT_EQ(LibraryFiles(library), QStringList{"crest.png"});
    EXPECT_EQ(inside->m_image.size(), QSize(4, 3));

    // The same picture again from elsewhere reuses the library's copy.
    auto again = AreaFor(outside);
    again->LinkImageFile(false);
    EXPECT_EQ(again->m_strPath, library.Library() + "crest.png");
    EXPECT_EQ(LibraryFiles(library), QStringList{"crest.png"});
}

// A different picture of a name the library already holds never replaces
// it (other scores link it): it is copied under a numbered name.
TEST_F(ImageAreaTest, ANameClashInTheLibraryKeepsBothPictures)
{
    ImageLibraryScope library;
    ImageLibraryScope::WritePicture(library.Library() + "logo.png", 2, 2, qRgb(0, 0, 200));
    const QByteArray theirs = [&] {
        QFile f(library.Library() + "logo.png");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QDir().mkpath(library.Outside() + "other");
    auto area = AreaFor(ImageLibraryScope::WritePicture(library.Outside() + "other/logo.png", 6, 3, qRgb(0, 200, 0)));
    area->LinkImageFile(false);
    EXPECT_EQ(area->m_strPath, library.Library() + "logo (2).png");
    EXPECT_EQ(area->m_image.size(), QSize(6, 3));
    QFile kept(library.Library() + "logo.png");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), theirs);
}

TEST_F(ImageAreaTest, AMissingPictureEmptiesTheAreaSilently)
{
    ImageLibraryScope library;
    auto area = AreaFor(library.Outside() + "gone.png");
    area->LinkImageFile(false);
    EXPECT_EQ(area->m_nState, -1);
    EXPECT_TRUE(area->m_strPath.isEmpty());
    EXPECT_TRUE(area->GetImageInfoText().isEmpty());
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_TRUE(LibraryFiles(library).isEmpty());
}

// A file that is not a picture (a damaged one, or no plain file at all) is
// reported with its path, then the area is emptied; nothing is copied.
TEST_F(ImageAreaTest, AnUnreadablePictureIsReportedAndEmptiesTheArea)
{
    ImageLibraryScope library;
    const QString good = ImageLibraryScope::WritePicture(library.Library() + "good.png", 8, 8, qRgb(1, 2, 3));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray png = goodFile.readAll();
    const std::pair<const char*, QByteArray> files[] = {
        {"notes.png", QByteArray("these are not the pixels you are looking for")},
        {"cut.png", png.left(png.size() / 2)},
        {"empty.png", QByteArray()},
    };
    QStringList paths;
    for (const auto& [name, bytes] : files) {
        paths << library.Library() + name;
        QFile f(paths.back());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Not plain files: read, they would never end or cannot be read at all.
    paths << QStringLiteral("/dev/zero") << library.Outside();
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        ui.Clear();
        auto area = AreaFor(path);
        area->LinkImageFile(false);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, "Error linking to image file: \n" + path);
        EXPECT_EQ(ui.MessageBoxes()[0].type, MB_OKCANCEL);
        EXPECT_EQ(area->m_nState, -1);
        EXPECT_TRUE(area->m_strPath.isEmpty());
        EXPECT_TRUE(area->m_image.isNull());
    }
    EXPECT_EQ(LibraryFiles(library), (QStringList{"cut.png", "empty.png", "good.png", "notes.png"}));

    // From outside the library such a file is read where it lies and never
    // copied in.
    ui.Clear();
    QFile outside(library.Outside() + "letter.png");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("Dear Sir");
    outside.close();
    auto area = AreaFor(outside.fileName());
    area->LinkImageFile(false);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Error linking to image file: \n" + outside.fileName());
    EXPECT_EQ(area->m_nState, -1);
    EXPECT_EQ(LibraryFiles(library), (QStringList{"cut.png", "empty.png", "good.png", "notes.png"}));
}

// With no library to copy into, the picture stays linked where it is
// rather than being pointed at a copy that does not exist.
TEST_F(ImageAreaTest, WithoutALibraryThePictureStaysWhereItIs)
{
    ImageLibraryScope library(false);
    const QString outside = ImageLibraryScope::WritePicture(library.Outside() + "crest.png", 4, 3, qRgb(200, 0, 0));
    auto area = AreaFor(outside);
    area->LinkImageFile(false);
    EXPECT_EQ(area->m_nState, 0);
    EXPECT_EQ(area->m_strPath, outside);
    EXPECT_EQ(area->m_image.size(), QSize(4, 3));
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// A score from another installation names its library pictures by that
// installation's folder; the picture of that name in this library is used.
TEST_F(ImageAreaTest, APathIntoAnotherInstallationsLibraryFindsThisLibrarysFile)
{
    ImageLibraryScope library;
    ImageLibraryScope::WritePicture(library.Library() + "badge.png", 3, 5, qRgb(9, 9, 9));
    auto area = AreaFor(QStringLiteral("C:\\ProgramData\\BrevandLtd\\TalvaskerrPro4\\Image Library\\badge.png"));
    area->LinkImageFile(false);
    EXPECT_EQ(area->m_strPath, library.Library() + "badge.png");
    EXPECT_EQ(area->m_image.size(), QSize(3, 5));

    // Elsewhere than a library folder the name alone is not enough.
    auto elsewhere = AreaFor(QStringLiteral("C:\\Pictures\\badge.png"));
    elsewhere->LinkImageFile(false);
    EXPECT_EQ(elsewhere->m_nState, -1);
}

// Linking happens once per area unless forced; an area without a picture
// links nothing.
TEST_F(ImageAreaTest, LinkingIsOnceUnlessForced)
{
    ImageLibraryScope library;
    const QString path = ImageLibraryScope::WritePicture(library.Library() + "a.png", 4, 3, qRgb(0, 0, 0));
    auto area = AreaFor(path);
    area->LinkImageFile(false);
    ASSERT_TRUE(QFile::remove(path));
    area->LinkImageFile(false);
    EXPECT_EQ(area->m_nState, 0);  // not looked at again
    area->LinkImageFile(true);
    EXPECT_EQ(area->m_nState, -1);

    CImageArea none;
    none.LinkImageFile(false);
    EXPECT_TRUE(none.m_bLinked);
    EXPECT_EQ(none.m_nState, -1);
}

// A bitmap file written by hand: the file header, the 40-byte information
// header (no compression) and rows of one grey, each padded to 4 bytes.
QByteArray HandMadeBitmap(int width, int height, int bitsPerPixel)
{
    const int row = (width * bitsPerPixel / 8 + 3) / 4 * 4;
    const int pixelBytes = row * height;
    Bytes b;
    b << uint8_t('B') << uint8_t('M') << uint32_t(14 + 40 + pixelBytes) << uint32_t(0) << uint32_t(14 + 40);
    b << uint32_t(40) << int32_t(width) << int32_t(height) << uint16_t(1) << uint16_t(bitsPerPixel) << uint32_t(0)
      << uint32_t(pixelBytes) << int32_t(3780) << int32_t(3780) << uint32_t(0) << uint32_t(0);
    return b.data() + QByteArray(pixelBytes, char(0x40));
}

// The depth is the file's, not that of the pixels it loads into: a 32-bit
// bitmap without alpha, a 24-bit one and a colour PNG all load as the same
// 32-bit pixels.
TEST_F(ImageAreaTest, DepthIsThatOfThePictureFile)
{
    ImageLibraryScope library;
    struct Case {
        const char* name;
        int depth;
    };
    for (int bits : {32, 24, 16}) {
        const QString name = QStringLiteral("grey%1.bmp").arg(bits);
        QFile f(library.Library() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(HandMadeBitmap(5, 7, bits));
    }
    struct Written {
        const char* name;
        QImage::Format format;
        const char* kind;
    };
    for (const Written& w : {Written{"rgb.png", QImage::Format_RGB888, "PNG"},
                             Written{"argb.png", QImage::Format_ARGB32, "PNG"},
                             Written{"grey.png", QImage::Format_Grayscale8, "PNG"},
                             Written{"colour.jpg", QImage::Format_RGB32, "JPEG"},
                             Written{"grey.jpg", QImage::Format_Grayscale8, "JPEG"}}) {
        QImage image(5, 7, w.format);
        image.fill(qRgb(50, 60, 70));
        ASSERT_TRUE(image.save(library.Library() + w.name, w.kind));
    }
    for (const Case& c : {Case{"grey32.bmp", 32}, Case{"grey24.bmp", 24}, Case{"grey16.bmp", 16}, Case{"rgb.png", 24},
                          Case{"argb.png", 32}, Case{"grey.png", 8}, Case{"colour.jpg", 24}, Case{"grey.jpg", 8}}) {
        SCOPED_TRACE(c.name);
        auto area = AreaFor(library.Library() + c.name);
        area->LinkImageFile(false);
        EXPECT_TRUE(ui.MessageBoxes().empty());
        EXPECT_EQ(area->GetImageInfoText(),
                  QStringLiteral("%1%2\nWidth: 5, Height: 7, Depth: %3-bit").arg(library.Library(), c.name).arg(c.depth));
    }
}

// SetImage takes the picture over and marks the active document modified;
// a copy has the path but not the picture until it is first linked.
TEST_F(ImageAreaTest, SetImageAndCopies)
{
    ImageLibraryScope library;
    FakeScoreDocument doc;
    FakeActiveView view;
    view.document = &doc;
    ActiveViewScope scope(&view);

    const QString path = ImageLibraryScope::WritePicture(library.Library() + "p.png", 4, 3, qRgb(0, 0, 0));
    QImage picture(path);
    CImageArea area;
    area.SetRect(RectF(0.5f, 0.5f, 2.0f, 1.0f));
    area.SetImage(path, &picture);
    EXPECT_TRUE(picture.isNull());
    EXPECT_EQ(area.m_image.size(), QSize(4, 3));
    EXPECT_EQ(area.m_nState, 0);
    EXPECT_EQ(doc.modifiedMarks, 1);

    std::unique_ptr<CPageArea> copy = area.Clone();
    auto* image = dynamic_cast<CImageArea*>(copy.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(doc.modifiedMarks, 2);
    EXPECT_EQ(image->m_rect, area.m_rect);
    EXPECT_EQ(image->m_strPath, path);
    EXPECT_EQ(image->m_nState, 0);
    EXPECT_TRUE(image->m_image.isNull());
    EXPECT_FALSE(image->m_bLinked);
    image->SetSelected(true);  // selection links it
    EXPECT_EQ(image->m_image.size(), QSize(4, 3));

    // Deselecting gives the view the focus back.
    image->SetSelected(false);
    EXPECT_EQ(view.focusCount, 1);
}

// A 4 x 3 picture in a square area fills its width and is centred
// vertically; the area's first drawing links it.
TEST_F(ImageAreaTest, DrawingFitsThePictureIntoTheInnerRectangle)
{
    ImageLibraryScope library;
    const QString path = ImageLibraryScope::WritePicture(library.Library() + "red.png", 40, 30, qRgb(255, 0, 0));
    auto area = AreaFor(path);
    const QImage picture = TestSupport::Paint(300, 300, 100.0f, [&](Graphics& g) { area->Draw(g, Graphics::Printing); },
                                              Graphics::Printing, qRgb(220, 220, 220));
    EXPECT_TRUE(area->m_bLinked);
    TestSupport::SavePicture(picture, QStringLiteral("image-area"));

    // Inner rectangle (0.53, 0.53, 2, 2): the picture at y 0.78 to 2.28.
    QRect red;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == qRgb(255, 0, 0))
                red |= QRect(x, y, 1, 1);
    EXPECT_NEAR(red.left(), 53, 1);
    EXPECT_NEAR(red.right(), 252, 1);
    EXPECT_NEAR(red.top(), 78, 1);
    EXPECT_NEAR(red.bottom(), 227, 1);
    EXPECT_EQ(picture.pixel(150, 60), qRgb(255, 255, 255));  // the area above the picture
}

}  // namespace
