// The head of a stave as a piper sees it on the screen and on paper: a
// score opened in the running program, drawn by its view and in print mode,
// and each symbol's ink found in the pictures by drawing the head of the
// stave with and without it.

#include "OpenScoreFixture.h"

#include "model/BarConfig.h"
#include "view/PrintInfo.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QSlider>

#include <functional>

namespace {

class StaveHeaderTest : public OpenScoreTest {
protected:
    static constexpr float kPrintDpi = 150.0f;

    // A score whose music area opens with the time signature, its third bar
    // starting a repeat with a change of time signature.
    void OpenScoreWith(int type, bool keySignature)
    {
        OpenScore(QStringLiteral("Header%1%2.tqb").arg(type).arg(keySignature ? "Key" : ""), [&](CTalvaskerrProDoc&, CStaveArea& music) {
            music.GetTimeSig().SetType(type);
            music.m_bShowKeySig = keySignature;
            CBarConfig* third = music.GetStaveGroup(0)->GetBarConfig(2);
            third->m_bStartRepeat = true;
            third->m_timeSig.SetType(CTimeSig::SixEight);
            // Its notes spaced after the change, as Auto organise sets them.
            CBarEx* bar = music.GetStaveGroup(0)->GetStave(0)->GetBar(2);
            bar->UpdateMargins();
            bar->SpaceNotesEvenly();
        });
        frame->ZoomSlider()->setValue(200);  // as the user drags the slider
        Settle();
    }
    CStave* FirstStave() const { return Music()->GetStaveGroup(0)->GetStave(0); }

    // The part `area` of the score drawn on the screen (in the viewport's
    // pixels), or of its first page printed at kPrintDpi (in the page's).
    QImage Screen(const QRect& area)
    {
        View()->viewport()->update();
        return View()->viewport()->grab(area).toImage();
    }
    QImage Printed(const QRect& area)
    {
        QPrinter printer(QPrinter::HighResolution);
        PrintInfo info;
        info.m_pPrinter = &printer;
        info.m_nCurPage = 1;
        QImage image(area.size(), QImage::Format_RGB32);
        image.setDotsPerMeterX(int(kPrintDpi / 0.0254f));
        image.setDotsPerMeterY(int(kPrintDpi / 0.0254f));
        image.fill(Qt::white);
        CTunePage* page = Doc()->GetPages().at(0);
        const RectF inches(float(area.x()) / kPrintDpi, float(area.y()) / kPrintDpi, float(area.width()) / kPrintDpi,
                           float(area.height()) / kPrintDpi);
        View()->OnBeginPrinting(printer, info);
        {
            // As the view prints the page, the rest of the page clipped away.
            QPainter painter(&image);
            Graphics g(&painter, kPrintDpi, kPrintDpi, Graphics::Printing);
            g.TranslateTransform(-page->m_rect.x - inches.x, -page->m_rect.y - inches.y);
            g.SetClip(RectF(page->m_rect.x + inches.x, page->m_rect.y + inches.y, inches.width, inches.height));
            page->Draw(g, Graphics::Printing);
        }
        View()->OnEndPrinting(info);
        return image;
    }
    // A page rectangle in the pixels of a picture.
    QRect ScreenRect(const RectF& r) const { return QRect(At(r.x, r.y), At(r.right(), r.bottom())); }
    static QRect PrintRect(const RectF& r)
    {
        return QRect(QPoint(int(r.x * kPrintDpi), int(r.y * kPrintDpi)),
                     QPoint(int(r.right() * kPrintDpi), int(r.bottom() * kPrintDpi)));
    }

    // The ink a change takes away: the pixels inside the region dark in
    // the first picture and not in the second.
    static QRect InkOf(const QImage& with, const QImage& without, const QRect& region)
    {
        QRect ink;
        const QRect inside = region.intersected(with.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (qGray(with.pixel(x, y)) < 128 && qGray(without.pixel(x, y)) >= 128)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    }
};

TEST_F(StaveHeaderTest, TheTimeSignatureStandsClearOfTheClefTheSharpsAndTheRepeatDots)
{
    struct Render {
        const char* name;
        std::function<QImage(const QRect&)> picture;
        bool print;
    };
    const Render renders[] = {
        {"screen", [this](const QRect& area) { return Screen(area); }, false},
        {"print", [this](const QRect& area) { return Printed(area); }, true},
    };
    for (int type : {CTimeSig::TwoFour, CTimeSig::SixEight, CTimeSig::TwelveEight}) {
        for (bool key : {false, true}) {
            OpenScoreWith(type, key);
            CStave* stave = FirstStave();
            CStaveArea* music = Music();
            CBarConfig* third = music->GetStaveGroup(0)->GetBarConfig(2);
            const float gap = 2.0f * stave->GetGridStep();
            for (const Render& render : renders) {
                SCOPED_TRACE(testing::Message() << CTimeSig::GetTypeName(type).toStdString() << (key ? " with" : " without")
                                                << " the key signature, " << render.name);
                const auto pixels = [&](const RectF& r) { return render.print ? PrintRect(r) : ScreenRect(r); };
                // Only the stave's head and its third bar are drawn: the
                // regions in the pixels of those pictures.
                const QRect headerOnPage = pixels(RectF(stave->m_rect.x, stave->m_rect.y - gap,
                                                        stave->GetBar(0)->m_rect.x - stave->m_rect.x,
                                                        stave->m_rect.height + 2 * gap));
                const QRect repeatBarOnPage = pixels(stave->GetBar(2)->m_rect.inflated(0.0f, gap));
                const QRect area = headerOnPage.united(repeatBarOnPage);
                const QRect header = headerOnPage.translated(-area.topLeft());
                const QRect repeatBar = repeatBarOnPage.translated(-area.topLeft());
                const auto picture = [&] { return render.picture(area); };
                const int clearance = int(0.5f * gap * (render.print ? kPrintDpi : float(At(1, 0).x() - At(0, 0).x())));

                const QImage shown = picture();
                music->m_bShowTimeSig = false;
                const QImage withoutSignature = picture();
                stave->m_clef.SetClefType(CClef::None);
                const QImage bare = picture();
                music->m_bShowKeySig = false;
                const QImage plain = picture();
                stave->m_clef.SetClefType(CClef::Treble);
                music->m_bShowKeySig = key;
                music->m_bShowTimeSig = true;

                const QRect signature = InkOf(shown, withoutSignature, header);
                const QRect clef = InkOf(withoutSignature, bare, header);
                ASSERT_FALSE(signature.isEmpty());
                ASSERT_FALSE(clef.isEmpty());
                EXPECT_GE(signature.left() - clef.right(), clearance);
                if (key) {
                    const QRect sharps = InkOf(bare, plain, header);
                    ASSERT_FALSE(sharps.isEmpty());
                    EXPECT_GE(sharps.left() - clef.right(), clearance);
                    EXPECT_GE(signature.left() - sharps.right(), clearance);
                }

                // The change of time in the third bar stands clear of the
                // dots of its start repeat.
                third->m_timeSig.SetType(CTimeSig::None);
                const QImage repeat = picture();
                third->m_bStartRepeat = false;
                third->m_bStartDoubleLine = true;
                const QImage doubled = picture();
                third->m_bStartDoubleLine = false;
                third->m_bStartRepeat = true;
                third->m_timeSig.SetType(CTimeSig::SixEight);
                const QImage changed = picture();
                const QRect dots = InkOf(repeat, doubled, repeatBar);
                const QRect change = InkOf(changed, repeat, repeatBar);
                ASSERT_FALSE(dots.isEmpty());
                ASSERT_FALSE(change.isEmpty());
                EXPECT_GE(change.left() - dots.right(), clearance);
                if (type == CTimeSig::SixEight && key)
                    TestSupport::SavePicture(shown,
                                             QStringLiteral("stave-header-%1").arg(QLatin1String(render.name)));
            }
        }
    }
}

// On the screen the five lines of a stave are one weight and black in every
// bar, at 100 and 150 per cent as at any zoom.
TEST_F(StaveHeaderTest, TheStaveLinesAreOneWeightOnTheScreen)
{
    OpenScore(QStringLiteral("Lines.tqb"));
    for (int percent : {100, 150, 200}) {
        SCOPED_TRACE(percent);
        frame->ZoomSlider()->setValue(percent);  // as the user drags the slider
        Settle();
        const CStave* stave = FirstStave();
        const RectF lines(stave->m_rect.x, Bar(2)->m_rect.y, stave->m_rect.width, Bar(2)->m_rect.height);
        const QImage screen = Screen(ScreenRect(lines));
        // A column in each bar, clear of notes and bar lines: the darkest
        // pixel of each line is black.
        const float xs[] = {Bar(1)->GetInnerRect().right() - 0.1f, Bar(2)->GetInnerRect().right() - 0.1f,
                            Bar(3)->GetInnerRect().right() - 0.1f};
        std::vector<std::vector<int>> darkest;
        for (float x : xs) {
            const int column = At(x, 0.0f).x() - At(lines.x, 0.0f).x();
            std::vector<int> runs;
            bool inLine = false;
            for (int y = 0; y < screen.height(); ++y) {
                const int grey = qGray(screen.pixel(column, y));
                if (grey < 200 && !inLine)
                    runs.push_back(grey);
                else if (grey < 200)
                    runs.back() = std::min(runs.back(), grey);
                inLine = grey < 200;
            }
            darkest.push_back(runs);
        }
        ASSERT_EQ(darkest[0].size(), 5u);
        for (int grey : darkest[0])
            EXPECT_LT(grey, 60);
        EXPECT_EQ(darkest[1], darkest[0]);
        EXPECT_EQ(darkest[2], darkest[0]);
    }
}

}  // namespace
