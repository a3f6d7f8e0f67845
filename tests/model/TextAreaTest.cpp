// Text areas: the record, the font size at each zoom and mode, bold only at
// weight 700, alignment and colour in pictures, the in-place edit control's
// life (made, placed, shown, hidden, text kept), the font dialog and copies.

#include "FakeScoreDocument.h"
#include "GlyphTestSupport.h"
#include "RecordTestSupport.h"

#include "common/FakeActiveView.h"
#include "common/TestSupport.h"
#include "model/TextArea.h"
#include "platform/FontDialog.h"
#include "platform/Fonts.h"
#include "platform/Graphics.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using GlyphTest::InkBounds;
using RecordTest::Bytes;

constexpr float kDpi = 100.0f;

// A text area of the given text at (0.5, 0.5), 3 x 1 inches.
std::unique_ptr<CTextArea> MakeArea(const QString& text, uint32_t alignment = 1)
{
    auto area = std::make_unique<CTextArea>();
    area->m_rect = RectF(0.5f, 0.5f, 3.0f, 1.0f);
    area->m_strText = text;
    area->m_nAlignment = alignment;
    return area;
}

// The area drawn on a 4 x 2 inch picture at a page scale (the zoom).
QImage Draw(CTextArea& area, float zoom = 1.0f, int mode = Graphics::Screen)
{
    const int w = int(std::ceil(4 * kDpi * zoom)), h = int(std::ceil(2 * kDpi * zoom));
    return TestSupport::Paint(
        w, h, kDpi,
        [&](Graphics& g) {
            g.SetPageScale(zoom);
            area.Draw(g, mode);
        },
        mode);
}

QByteArray FontBytes(const LogFont& font)
{
    return QByteArray(reinterpret_cast<const char*>(&font), sizeof font);
}

TEST(TextArea, NewAreaDefaults)
{
    CTextArea area;
    EXPECT_FLOAT_EQ(area.m_fMarginLeft, 0.03f);
    EXPECT_FLOAT_EQ(area.m_fMarginRight, 0.03f);
    EXPECT_FLOAT_EQ(area.m_fMarginTop, 0.03f);
    EXPECT_FLOAT_EQ(area.m_fMarginBottom, 0.03f);
    EXPECT_FLOAT_EQ(area.m_fMinWidth, 2.0f);
    EXPECT_FLOAT_EQ(area.m_fMinHeight, 0.2f);
    EXPECT_EQ(area.m_nAlignment, 1u);
    EXPECT_EQ(area.m_crColour, 0u);
    EXPECT_EQ(area.m_logFont.height, -20);
    EXPECT_EQ(area.m_logFont.quality, 6);
    EXPECT_TRUE(Fonts::IsInstalled(area.m_logFont.FaceName()));
    EXPECT_FALSE(area.m_bMadeByCopy);
    EXPECT_FALSE(area.m_bEditCreated);
    EXPECT_EQ(area.GetEdit(), nullptr);
}

TEST(TextArea, RecordIsTheContainerThenTextColourFontAndAlignment)
{
    auto area = MakeArea(QStringLiteral("Hi"), 2);
    area->m_crColour = 0x00336699;
    area->m_logFont.weight = 700;
    area->m_logFont.faceName[30] = u'x';  // after the terminator: kept as it stands
    const QByteArray bytes = RecordTest::StoreRecord(*area);

    Bytes expected;
    for (float f : {0.5f, 0.5f, 3.0f, 1.0f, 0.03f, 0.03f, 0.03f, 0.03f})
        expected << f;
    expected << uint16_t(0);  // no children
    expected << uint8_t(0xFF) << uint16_t(0xFFFE) << uint8_t(2) << uint16_t('H') << uint16_t('i');
    expected << uint32_t(0x00336699);
    QByteArray want = expected.data() + FontBytes(area->m_logFont) + TestSupport::U32(2);
    EXPECT_EQ(bytes.toHex(), want.toHex());

    CTextArea loaded;
    EXPECT_EQ(RecordTest::LoadRecord(loaded, bytes), 0u);
    EXPECT_EQ(loaded.m_strText, QStringLiteral("Hi"));
    EXPECT_EQ(loaded.m_crColour, 0x00336699u);
    EXPECT_EQ(FontBytes(loaded.m_logFont), FontBytes(area->m_logFont));
    EXPECT_EQ(loaded.m_nAlignment, 2u);
    EXPECT_EQ(RecordTest::StoreRecord(loaded), bytes);

    // An alignment beyond right, from a damaged file, is held to right, so
    // the editor and the drawing agree.
    for (uint32_t stored : {3u, 7u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(stored);
        QByteArray odd = bytes;
        odd.replace(odd.size() - 4, 4, TestSupport::U32(stored));
        CTextArea held;
        EXPECT_EQ(RecordTest::LoadRecord(held, odd), 0u);
        EXPECT_EQ(held.m_nAlignment, 2u);
    }

    // A record cut short leaves the font description as it was.
    CTextArea cut;
    const LogFont before = cut.m_logFont;
    EXPECT_THROW(RecordTest::LoadRecord(cut, bytes.left(bytes.size() - 20)), ArchiveException);
    EXPECT_EQ(FontBytes(cut.m_logFont), FontBytes(before));
}

// Saving while the edit control is shown stores the text as typed so far;
// the text field follows only on deselection.
TEST(TextArea, StoringTakesTheEditControlsCurrentText)
{
    FakeActiveView view;
    ActiveViewScope scope(&view);
    auto area = MakeArea(QStringLiteral("old"));
    area->SetSelected(true);
    ASSERT_EQ(view.edits.size(), 1u);
    view.edits[0]->text = QStringLiteral("typed");
    EXPECT_EQ(area->m_strText, QStringLiteral("old"));

    CTextArea loaded;
    RecordTest::LoadRecord(loaded, RecordTest::StoreRecord(*area));
    EXPECT_EQ(loaded.m_strText, QStringLiteral("typed"));
}

// Height -20 is 0.2 inch at every zoom on the page; the zoom scales the
// height first and truncates, as the edit control's font is scaled.
TEST(TextArea, EmSizeScalesWithTheZoomAndTruncates)
{
    CTextArea area;
    struct Case {
        int32_t height;
        float zoom;
        int32_t scaledHeight;
        float em;
    };
    for (const Case& c : {Case{-20, 1.0f, -20, 0.2f}, Case{-20, 1.5f, -30, 0.2f}, Case{-15, 1.5f, -22, 0.22f / 1.5f},
                          Case{-20, 0.5f, -10, 0.2f}, Case{20, 1.0f, 20, 0.2f}, Case{-21, 0.75f, -15, 0.2f}}) {
        SCOPED_TRACE(testing::Message() << c.height << " at " << c.zoom);
        area.m_logFont.height = c.height;
        EXPECT_EQ(area.ScaledFont(c.zoom).height, c.scaledHeight);
        EXPECT_NEAR(area.EmSize(c.zoom), c.em, 1e-6);
    }
}

// On screen the surface is scaled by the zoom, so the text grows with the
// page: at zoom 1.5 its letters are 1.5 times as tall as at 1.0, as are the
// area and the edit control's font, and in print it is as tall as at 1.0.
TEST(TextArea, TextGrowsWithThePageOnScreenAndPrintsAtItsOwnSize)
{
    FakeActiveView view;
    view.makesEdits = false;
    ActiveViewScope scope(&view);
    auto area = MakeArea(QStringLiteral("HHH"));
    area->m_logFont.height = -40;

    const int atOne = InkBounds(Draw(*area, 1.0f)).height();
    view.zoom = 1.5f;
    const int screen = InkBounds(Draw(*area, 1.5f)).height();
    const int preview = InkBounds(Draw(*area, 1.5f, Graphics::PrintPreview)).height();
    const int print = InkBounds(Draw(*area, 1.0f, Graphics::Printing)).height();
    ASSERT_GT(atOne, 10);
    EXPECT_NEAR(screen, atOne * 1.5, 2.0);
    EXPECT_NEAR(preview, atOne * 1.5, 2.0);
    EXPECT_NEAR(print, atOne, 1.0);
}

TEST(TextArea, BoldOnlyAtWeight700AndTheStyleBytes)
{
    CTextArea area;
    for (int32_t weight : {400, 600, 700, 800, 0}) {
        area.m_logFont.weight = weight;
        EXPECT_EQ(area.DrawingFont().bold(), weight == 700) << weight;
    }
    area.m_logFont.italic = 1;
    area.m_logFont.underline = 2;  // only exactly 1 turns a style on
    area.m_logFont.strikeOut = 1;
    const QFont font = area.DrawingFont();
    EXPECT_TRUE(font.italic());
    EXPECT_FALSE(font.underline());
    EXPECT_TRUE(font.strikeOut());

    area.m_logFont.SetFaceName(QStringLiteral("No Such Face Anywhere"));
    EXPECT_EQ(area.DrawingFont().family(), Fonts::GenericSansSerif());
}

// Left, centred and right text sits against the inner rectangle's left
// edge, about its middle, and against its right edge.
TEST(TextArea, AlignmentPlacesTheTextInTheInnerRectangle)
{
    const float innerLeft = (0.5f + 0.03f) * kDpi, innerRight = (3.5f - 0.03f) * kDpi;
    const float middle = (innerLeft + innerRight) / 2;
    QImage strip(int(4 * kDpi), int(6 * kDpi), QImage::Format_ARGB32);
    strip.fill(Qt::white);
    for (uint32_t alignment : {0u, 1u, 2u}) {
        auto area = MakeArea(QStringLiteral("Pipe tune"), alignment);
        const QImage picture = Draw(*area);
        const QRect ink = InkBounds(picture, 200);  // every pixel the text darkens, grey text included
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.top(), int(0.53f * kDpi) - 1);
        EXPECT_LT(ink.top(), int(0.53f * kDpi) + 10);  // the first line at the top
        switch (alignment) {
        case 0: EXPECT_NEAR(ink.left(), innerLeft, 6); break;
        case 1: EXPECT_NEAR((ink.left() + ink.right()) / 2.0, middle, 3); break;
        default: EXPECT_NEAR(ink.right(), innerRight, 6); break;
        }
        QPainter(&strip).drawImage(0, int(alignment) * int(2 * kDpi), picture);
    }
    TestSupport::SavePicture(strip, QStringLiteral("text-area-alignments"));
}

// Long text wraps at the inner width and what does not fit is cut at the
// inner rectangle.
TEST(TextArea, TextWrapsAndStaysInsideTheArea)
{
    auto area = MakeArea(QStringLiteral("The Barren Rocks of Aden, a two-part march for the pipes, "
                                        "played at every games in the land and then some more"),
                         0);
    const QRect ink = InkBounds(Draw(*area));
    EXPECT_GT(ink.height(), 40);  // more than one line
    EXPECT_GE(ink.left(), int(0.53f * kDpi) - 1);
    EXPECT_LE(ink.right(), int(3.47f * kDpi) + 1);
    EXPECT_LE(ink.bottom(), int(1.47f * kDpi) + 1);
}

TEST(TextArea, ColourIsDrawnOpaqueFromItsRedGreenBlueBytes)
{
    auto area = MakeArea(QStringLiteral("█████"));
    area->m_crColour = 0x000000FF;  // red in the low byte
    EXPECT_EQ(area->TextArgb(), 0xFFFF0000u);
    area->m_crColour = 0x00804020;
    EXPECT_EQ(area->TextArgb(), 0xFF204080u);

    area->m_crColour = 0x00FF0000;  // blue
    const QImage picture = Draw(*area);
    int blue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            blue += picture.pixel(x, y) == qRgb(0, 0, 255) ? 1 : 0;
    EXPECT_GT(blue, 100);
}

TEST(TextArea, PictureOfStylesAndColours)
{
    struct Style {
        const char* text;
        int32_t weight;
        uint8_t italic, underline, strikeOut;
        uint32_t colour;
        uint32_t alignment;
    };
    const Style styles[] = {
        {"Regular black, left", 400, 0, 0, 0, 0x000000, 0},
        {"Bold red, centred", 700, 0, 0, 0, 0x0000FF, 1},
        {"Italic green, right", 400, 1, 0, 0, 0x008000, 2},
        {"Underlined blue", 400, 0, 1, 0, 0xFF0000, 0},
        {"Struck-out grey, weight 800", 800, 0, 0, 1, 0x808080, 1},
        {"Bold italic underlined purple", 700, 1, 1, 0, 0x800080, 2},
    };
    QImage sheet(int(4 * kDpi), int(6 * kDpi), QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int row = 0;
    for (const Style& s : styles) {
        auto area = MakeArea(QString::fromUtf8(s.text), s.alignment);
        area->m_rect = RectF(0.2f, 0.1f, 3.6f, 0.8f);
        area->m_logFont.weight = s.weight;
        area->m_logFont.italic = s.italic;
        area->m_logFont.underline = s.underline;
        area->m_logFont.strikeOut = s.strikeOut;
        area->m_crColour = s.colour;
        const QImage picture = Draw(*area);
        // The text's ink lies in the inner rectangle, on the side its
        // alignment gives it.
        SCOPED_TRACE(s.text);
        const QRect ink = InkBounds(picture, 200);  // every pixel the text darkens, grey text included
        ASSERT_FALSE(ink.isEmpty());
        const RectF inner = area->GetInnerRect();
        const QRect box(int(inner.x * kDpi), int(inner.y * kDpi), int(inner.width * kDpi), int(inner.height * kDpi));
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(ink));
        const int leftGap = ink.left() - box.left(), rightGap = box.right() - ink.right();
        if (s.alignment == 0) {
            EXPECT_LT(leftGap, 5);
        } else if (s.alignment == 2) {
            EXPECT_LT(rightGap, 5);
        } else {
            EXPECT_LE(std::abs(leftGap - rightGap), 4);
        }
        painter.drawImage(0, row++ * int(kDpi), picture.copy(0, 0, picture.width(), int(kDpi)));
    }
    painter.end();
    TestSupport::SavePicture(sheet, QStringLiteral("text-area-styles"));
}

// Without a score view there is no edit control: the area draws its text
// field, and the control is made once a view is there.
TEST(TextArea, WithoutAViewTheTextFieldIsDrawnAndNoControlIsMade)
{
    auto area = MakeArea(QStringLiteral("HHH"));
    EXPECT_FALSE(InkBounds(Draw(*area)).isEmpty());
    area->SetRect(RectF(0.5f, 0.5f, 3.0f, 1.2f));
    area->SetSelected(true);
    area->SetSelected(false);
    EXPECT_FALSE(area->m_bEditCreated);
    EXPECT_EQ(area->m_strText, QStringLiteral("HHH"));

    FakeActiveView view;
    ActiveViewScope scope(&view);
    area->CreateEditControl();
    ASSERT_EQ(view.edits.size(), 1u);
    EXPECT_EQ(view.edits[0]->text, QStringLiteral("HHH"));
    area->CreateEditControl();  // once only
    EXPECT_EQ(view.edits.size(), 1u);
}

// A new area draws nothing until text is typed; its control is made on the
// first drawing, resizing or selection, shown but empty-sized, moved over
// the area on resizing (under its siblings) and shown on top with the focus
// while selected; deselection keeps the typed text and hides it.
TEST(TextArea, EditControlLifeInTheView)
{
    FakeActiveView view;
    view.zoom = 1.5f;
    view.scroll = QPoint(10, 20);
    ActiveViewScope scope(&view);
    CTextArea area;
    area.m_crColour = 0x000000FF;
    area.m_nAlignment = 2;
    area.m_rect = RectF(1.0f, 1.0f, 3.0f, 1.0f);

    EXPECT_TRUE(GlyphTest::IsBlank(Draw(area, 1.5f)));
    ASSERT_EQ(view.edits.size(), 1u);
    FakeInPlaceEdit& edit = *view.edits[0];
    EXPECT_EQ(view.editOwners[0], &area);
    EXPECT_EQ(edit.alignment, 2);
    EXPECT_EQ(edit.colour, 0x000000FFu);
    EXPECT_TRUE(edit.visible);
    EXPECT_EQ(edit.places, 0);
    // Drawing hands the control the zoomed font without redrawing it.
    EXPECT_EQ(edit.font.height, -30);
    EXPECT_EQ(edit.fontRedraws, 1);  // only when it was made, unscaled

    area.SetRect(RectF(2.0f, 1.0f, 3.0f, 1.0f));
    const QRect expected(QPoint(int(2.03f * 144) - 10, int(1.03f * 144) - 20),
                         QPoint(int(4.97f * 144) - 10, int(1.97f * 144) - 20));
    EXPECT_EQ(edit.rect.topLeft(), expected.topLeft());
    EXPECT_EQ(edit.rect.left() + edit.rect.width(), expected.right());
    EXPECT_EQ(edit.rect.top() + edit.rect.height(), expected.bottom());
    EXPECT_FALSE(edit.onTop);

    area.SetSelected(true);
    EXPECT_TRUE(edit.onTop);
    EXPECT_TRUE(edit.visible);
    EXPECT_EQ(edit.focusCount, 1);

    edit.text = QStringLiteral("Scotland the Brave");
    area.SetSelected(false);
    EXPECT_EQ(area.m_strText, QStringLiteral("Scotland the Brave"));
    EXPECT_FALSE(edit.visible);
    EXPECT_EQ(view.focusCount, 1);
    EXPECT_EQ(view.edits.size(), 1u);
    EXPECT_FALSE(InkBounds(Draw(area, 1.5f)).isEmpty());
}

// The alignment commands remake the control with the new style; what was
// typed in the old one is kept.
TEST(TextArea, RemakingTheControlKeepsTheTypedText)
{
    FakeActiveView view;
    ActiveViewScope scope(&view);
    auto area = MakeArea(QString());
    area->SetSelected(true);
    view.edits[0]->text = QStringLiteral("Typed, not yet deselected");

    area->m_nAlignment = 0;
    area->m_bEditCreated = false;
    area->CreateEditControl();
    ASSERT_EQ(view.edits.size(), 2u);
    EXPECT_EQ(view.liveEdits, 1);
    EXPECT_EQ(view.edits[1]->alignment, 0);
    EXPECT_EQ(area->GetText(), QStringLiteral("Typed, not yet deselected"));
}

// A copy takes the settings and the text field, not the unsaved text of the
// source's control; its own control starts hidden over the same rectangle.
TEST(TextArea, CloneTakesTheTextFieldAndHidesItsControl)
{
    FakeActiveView view;
    ActiveViewScope scope(&view);
    auto area = MakeArea(QStringLiteral("saved"), 0);
    area->m_crColour = 0x00123456;
    area->m_logFont.italic = 1;
    area->SetSelected(true);
    view.edits[0]->text = QStringLiteral("unsaved");

    std::unique_ptr<CPageArea> copy = area->Clone();
    auto* text = dynamic_cast<CTextArea*>(copy.get());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->m_bMadeByCopy);
    EXPECT_EQ(text->m_strText, QStringLiteral("saved"));
    EXPECT_EQ(text->m_crColour, 0x00123456u);
    EXPECT_EQ(text->m_nAlignment, 0u);
    EXPECT_EQ(FontBytes(text->m_logFont), FontBytes(area->m_logFont));
    EXPECT_EQ(text->m_rect, area->m_rect);
    EXPECT_FLOAT_EQ(text->m_fMarginTop, 0.03f);
    ASSERT_EQ(view.edits.size(), 2u);
    EXPECT_FALSE(view.edits[1]->visible);
    EXPECT_EQ(view.edits[1]->text, QStringLiteral("saved"));
    EXPECT_EQ(view.edits[1]->places, 1);
}

TEST(TextArea, FontDialogOkTakesFontAndColourCancelChangesNothing)
{
    FakeActiveView view;
    view.zoom = 1.5f;
    ActiveViewScope scope(&view);
    auto area = MakeArea(QStringLiteral("x"));
    area->SetSelected(true);
    FakeInPlaceEdit& edit = *view.edits[0];
    ScriptedUi& ui = TestSupport::DefaultUi();

    LogFont offered;
    uint32_t offeredColour = 1;
    ui.AnswerDialog([&](ModalDialog& d) {
        auto& dialog = dynamic_cast<FontDialog&>(d);
        offered = dialog.m_logFont;
        offeredColour = dialog.m_colour;
        dialog.m_logFont.height = -33;
        dialog.m_logFont.weight = 700;
        dialog.m_logFont.quality = 0;
        dialog.m_colour = 0x0000FF00;
        return IDOK;
    });
    EXPECT_TRUE(area->ChooseFont());
    EXPECT_EQ(ui.Dialogs().back().name, QStringLiteral("CFontDialog"));
    EXPECT_EQ(offered.height, -20);
    EXPECT_EQ(offeredColour, 0u);
    EXPECT_EQ(area->m_logFont.height, -33);
    EXPECT_EQ(area->m_logFont.weight, 700);
    EXPECT_EQ(area->m_logFont.quality, 6);
    EXPECT_EQ(area->m_crColour, 0x0000FF00u);
    EXPECT_EQ(edit.font.height, -49);  // trunc(-33 x 1.5)
    EXPECT_EQ(edit.colour, 0x0000FF00u);

    ui.AnswerDialog(IDCANCEL);
    EXPECT_FALSE(area->ChooseFont());
    EXPECT_EQ(area->m_logFont.height, -33);
    EXPECT_EQ(area->m_crColour, 0x0000FF00u);
}

// The dialog's conversions: points on a 96-dpi screen, the colour bytes,
// and the fields it does not show kept.
TEST(TextArea, FontDialogConversions)
{
    LogFont base = CTextArea::DefaultFont();
    base.escapement = 7;
    base.weight = 700;
    base.underline = 1;
    const QFont font = FontDialog::ToQFont(base, 96);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 15.0);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.underline());
    const LogFont back = FontDialog::FromQFont(font, base, 96);
    EXPECT_EQ(back.height, -20);
    EXPECT_EQ(back.weight, 700);
    EXPECT_EQ(back.underline, 1);
    EXPECT_EQ(back.escapement, 7);
    EXPECT_EQ(back.FaceName(), font.family());
    EXPECT_EQ(FontDialog::FromQColor(FontDialog::ToQColor(0x00123456)), 0x00123456u);
    EXPECT_EQ(FontDialog::ToQColor(0x000000FF), QColor(255, 0, 0));
}

}  // namespace
