// What the screen shows after each edit in the running program: the view
// repaints only what the edit invalidated, onto the picture it showed before,
// and that must be the picture a full repaint of the changed score gives. A
// part left out of the invalidated region shows up as a stale piece.

#include "RealAppFixture.h"

#include "document/CommandIds.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TunePage.h"
#include "platform/ManualClock.h"
#include "view/Selection.h"

#include <QPainter>
#include <QSlider>
#include <QScreen>

namespace {

using View = CTalvaskerrProView;

// With the samples, so that the tune can be played.
class RepaintTest : public RealAppWithSamplesTest {
protected:
    static constexpr int kNoise = 8;  // per colour channel

    // A score of one music area of two lines with two parts each, four
    // crotchets in each of the first three bars of the upper part, opened
    // through the Open command.
    void OpenScore()
    {
        CTalvaskerrProDoc written;
        CStaveArea* music = AddMusicArea(written, RectF(0.8f, 1.5f, 6.5f, 3.4f));
        music->SetStavesPerGroup(2);
        music->ArrangeAll(true, false);
        CBarEx* bar = music->GetStaveGroup(0)->GetStave(0)->GetBar(0);
        for (int b = 0; b < 3 && bar; ++b, bar = bar->GetStave()->GetBar(b))
            for (int i = 0; i < 4; ++i)
                AddCrotchet(bar, 0.2f + 0.25f * float(i), CNoteEx::LowA - i);
        OpenWritten(written, QStringLiteral("Repaint.tqb"));
        frame->ZoomSlider()->setValue(150);
        Settle();
    }
    CStaveArea* Music() const { return dynamic_cast<CStaveArea*>(Doc()->GetPages()[0]->GetChild(0)); }
    CBarEx* Bar(int line, int part, int n) const
    {
        return Music()->GetStaveGroup(line)->GetStave(part)->GetBar(n - 1);
    }
    // A band drawn around the notes' heads from above their left.
    void Band(const std::vector<CNoteEx*>& notes)
    {
        RectF around = notes.front()->m_headRect;
        for (const CNoteEx* note : notes) {
            const RectF head = note->m_headRect;
            const float right = std::max(around.right(), head.right());
            const float bottom = std::max(around.bottom(), head.bottom());
            around.x = std::min(around.x, head.x);
            around.y = std::min(around.y, head.y);
            around.width = right - around.x;
            around.height = bottom - around.y;
        }
        Drag(At(around.x - 0.04f, around.y - 0.04f), At(around.right() + 0.04f, around.bottom() + 0.04f));
    }
    // The blue pixels the screen shows over a bar.
    int BlueOnScreen(const CBarEx* bar)
    {
        const QImage shown = OnScreen();
        const QRect r = View()->PageToDeviceRect(bar->GetRect(), false, false).intersected(shown.rect());
        int blue = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb c = shown.pixel(x, y);
                blue += qBlue(c) > 200 && qRed(c) < 80 && qGreen(c) < 80;
            }
        return blue;
    }
    // The pointer goes from the view onto the ribbon.
    void HoverOutside()
    {
        QWidget* ribbon = &frame->m_wndRibbonBar;
        const QPointF local(ribbon->mapTo(frame->Window(), QPoint(5, 5)));
        QMouseEvent move(QEvent::MouseMove, local, local, QPointF(ribbon->mapToGlobal(QPoint(5, 5))), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QGuiApplication::sendEvent(Window(), &move);
        Settle();
    }

    // The view as the screen shows it: the pictures its paints left there.
    QImage OnScreen()
    {
        Settle();
        QWidget* viewport = View()->viewport();
        const QPoint at = viewport->mapTo(frame->Window(), QPoint(0, 0));
        const QPixmap shown = Window()->screen()->grabWindow(Window()->winId(), at.x(), at.y(), viewport->width(),
                                                             viewport->height());
        return shown.toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The view painted whole, afresh.
    QImage Repainted()
    {
        QWidget* viewport = View()->viewport();
        QImage picture(viewport->size(), QImage::Format_RGB32);
        QPainter painter(&picture);
        View()->OnDraw(painter, viewport->rect());
        return picture;
    }
    // The screen shows what a full repaint shows (but for the last bit of
    // antialiasing where a repaint's clip cuts a curve); else the pictures
    // are written for a look and the stale part is named.
    void ExpectUpToDate(const QString& after)
    {
        const QImage shown = OnScreen();
        const QImage full = Repainted();
        ASSERT_EQ(shown.size(), full.size());
        QRect stale;
        for (int y = 0; y < full.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(full.constScanLine(y));
            for (int x = 0; x < full.width(); ++x)
                if (std::abs(qRed(a[x]) - qRed(b[x])) > kNoise || std::abs(qGreen(a[x]) - qGreen(b[x])) > kNoise
                    || std::abs(qBlue(a[x]) - qBlue(b[x])) > kNoise)
                    stale |= QRect(x, y, 1, 1);
        }
        if (!stale.isEmpty()) {
            const QString name = QStringLiteral("repaint-") + QString(after).replace(QLatin1Char(' '), QLatin1Char('-'));
            TestSupport::SavePicture(shown, name + QStringLiteral("-shown"));
            TestSupport::SavePicture(full, name + QStringLiteral("-full"));
        }
        EXPECT_TRUE(stale.isEmpty()) << "stale after " << after.toStdString() << ": " << stale.x() << ", "
                                     << stale.y() << " " << stale.width() << " x " << stale.height();
    }
};

TEST_F(RepaintTest, TheScreenShowsTheScoreAsItIsAfterEveryEdit)
{
    OpenScore();
    ExpectUpToDate(QStringLiteral("opening"));
    auto step = [this](const char* what, const std::function<void()>& edit) {
        SCOPED_TRACE(what);
        edit();
        ExpectUpToDate(QString::fromLatin1(what));
    };

    step("selecting a note", [&] { Click(HeadOf(NotesOf(Bar(0, 0, 1))[3])); });
    step("deleting it", [&] { Key(Qt::Key_Delete); });
    step("selecting a bar", [&] { ClickBar(Bar(0, 0, 2)); });
    step("inserting repeats", [&] { ASSERT_TRUE(Command(ID_EDIT_INSERT_REPEATS)); });
    step("dragging the ending's end", [&] {
        const CRepeatTiming* ending = Bar(0, 0, 2)->m_pRepeatTiming;
        ASSERT_NE(ending, nullptr);
        const RectF tick = ending->m_endTick.GetBounds();
        const QPoint at = At(tick.x, tick.y + tick.height / 2.0f);
        Drag(at, at + QPoint(-40, 0));
    });
    step("deleting repeats", [&] {
        ClickBar(Bar(0, 0, 2));
        ASSERT_TRUE(Command(ID_EDIT_DELETE_REPEATS));
    });
    step("inserting a bar", [&] { ASSERT_TRUE(Command(ID_EDIT_INSERT_BAR)); });
    step("deleting the new bar", [&] {
        ClickBar(Bar(0, 0, 2));
        ASSERT_TRUE(NotesOf(Bar(0, 0, 2)).empty());
        Key(Qt::Key_Delete);
    });
    step("selecting notes with a band", [&] { Band(NotesOf(Bar(0, 0, 1))); });
    step("tying them", [&] { Key(Qt::Key_T, QStringLiteral("t")); });
    step("dotting them", [&] { Key(Qt::Key_D, QStringLiteral("d")); });
    step("cutting them", [&] { Key(Qt::Key_C, QStringLiteral("c")); });
    step("cutting two notes to the clipboard", [&] {
        const std::vector<CNoteEx*> notes = NotesOf(Bar(0, 0, 2));
        Band({notes[2], notes[3]});
        ASSERT_TRUE(Command(ID_EDIT_CUT));
    });
    step("pasting them into a bar", [&] {
        ClickBar(Bar(1, 0, 1));
        ASSERT_TRUE(Command(ID_EDIT_PASTE));
        EXPECT_EQ(NotesOf(Bar(1, 0, 1)).size(), 2u);
    });
    step("grouping two notes", [&] {
        const std::vector<CNoteEx*> notes = NotesOf(Bar(0, 0, 3));
        Band({notes[0], notes[1]});
        Key(Qt::Key_G, QStringLiteral("g"));
    });
    step("ungrouping one", [&] {
        const CNoteGroupEx* group = nullptr;
        for (const CTVQObj* child : Bar(0, 0, 3)->GetChildren())
            if (!group)
                group = dynamic_cast<const CNoteGroupEx*>(child);
        ASSERT_NE(group, nullptr);
        Click(HeadOf(static_cast<const CNoteEx*>(group->GetChild(1))));
        Key(Qt::Key_U, QStringLiteral("u"));
    });
    step("moving a note", [&] {
        CNoteEx* note = NotesOf(Bar(0, 0, 2))[1];
        Click(HeadOf(note));
        Drag(HeadOf(note), HeadOf(note) + QPoint(6, -20));
    });
    step("sizing a bar", [&] {
        const CBarEx* bar = Bar(1, 0, 2);
        const QPoint line = At(bar->m_rect.x + 0.005f, bar->m_rect.y + bar->m_rect.height / 2.0f);
        Drag(line, line + QPoint(30, 0));
    });
    step("auto organising a bar", [&] {
        ClickBar(Bar(0, 0, 2));
        ASSERT_TRUE(Command(ID_EDIT_AUTO_ORGANISE));
    });
    step("checking values", [&] {
        Click(At(Music()->m_rect.x + 0.1f, Music()->m_rect.bottom() - 0.05f));
        ASSERT_TRUE(Command(ID_EDIT_CHECK_VALUES));
        ASSERT_TRUE(Doc()->IsValueCheck());
    });
    step("dotting a note of a checked bar", [&] {
        CBarEx* bar = Bar(0, 0, 3);
        const Argb checked = bar->m_crColour;
        Click(HeadOf(NotesOf(bar).back()));
        Key(Qt::Key_D, QStringLiteral("d"));
        EXPECT_NE(bar->m_crColour, checked);  // the whole bar takes the new colour
    });
    step("placing a note from the palette", [&] {
        const int item = PaletteIndex(QStringLiteral("Crotchet"), 0);
        ASSERT_TRUE(ChooseGalleryItem(frame->m_pNotesGallery, item));
        const CBarEx* bar = Bar(0, 1, 2);
        const QPoint at = At(bar->GetInnerRect().x + 0.3f, bar->m_rect.y + 8.0f * bar->m_rect.height / 19.0f);
        Hover(at);
        EXPECT_GT(BlueOnScreen(bar), 0);  // the preview
        Click(at);
        ASSERT_EQ(NotesOf(bar).size(), 1u);
        // The note is shown black, not under the blue preview.
        EXPECT_EQ(BlueOnScreen(bar), 0);
    });
    step("pointing further on", [&] {
        const CBarEx* bar = Bar(0, 1, 2);
        Hover(At(bar->GetInnerRect().x + 0.8f, bar->m_rect.y + 8.0f * bar->m_rect.height / 19.0f));
        EXPECT_GT(BlueOnScreen(bar), 0);
    });
    step("leaving the view", [&] {
        HoverOutside();
        EXPECT_EQ(BlueOnScreen(Bar(0, 1, 2)), 0);
    });
    step("disarming", [&] { Click(HeadOf(NotesOf(Bar(0, 0, 2))[0]), Qt::RightButton); });
    step("copying and pasting the area", [&] {
        Click(At(Music()->m_rect.x + 0.1f, Music()->m_rect.bottom() - 0.05f));
        ASSERT_TRUE(Command(ID_EDIT_COPY));
        Click(At(Music()->m_rect.x + 1.0f, Music()->m_rect.y - 0.5f));
        ASSERT_TRUE(Command(ID_EDIT_PASTE));
    });
    step("sending the copy back", [&] {
        CTVQObj* copy = Doc()->GetPages()[0]->GetChild(1);
        Click(At(copy->m_rect.right() - 0.1f, copy->m_rect.bottom() - 0.05f));
        ASSERT_TRUE(Command(ID_EDIT_SEND_TO_BACK));
    });
    step("bringing it to the front", [&] { ASSERT_TRUE(Command(ID_EDIT_BRING_TO_FRONT)); });
    step("deleting it", [&] { Key(Qt::Key_Delete); });
}

TEST_F(RepaintTest, ThePlayHighlightLeavesATripletsArcWhole)
{
    OpenScore();
    Band({NotesOf(Bar(0, 0, 1))[0], NotesOf(Bar(0, 0, 1))[1], NotesOf(Bar(0, 0, 1))[2]});
    Key(Qt::Key_T, QStringLiteral("t"));
    ASSERT_NE(NotesOf(Bar(0, 0, 1))[0]->GetTie(), nullptr);
    Click(At(Music()->m_rect.x + 1.0f, Music()->m_rect.y - 0.5f));  // nothing blue
    ExpectUpToDate(QStringLiteral("tying"));

    // The play's clock moves with the sound, a twentieth of a second a step.
    ManualClock clock;
    Clock::Scoped useClock(clock);
    ASSERT_TRUE(Command(ID_PLAY_PLAY));
    // Note by note through the first bar and into the second.
    std::vector<const CNoteEx*> lit;
    for (int step = 0; step < 200 && lit.size() < 5; ++step) {
        soundDriver.Advance(44100 * 4 / 20);
        clock.AdvanceMs(50.0);
        frame->OnPlayTimer();
        Settle();
        for (const CBarEx* bar : {Bar(0, 0, 1), Bar(0, 0, 2)})
            for (const CNoteEx* note : NotesOf(bar))
                if (note->IsSounding() && std::find(lit.begin(), lit.end(), note) == lit.end()) {
                    lit.push_back(note);
                    ExpectUpToDate(QStringLiteral("lighting note %1").arg(lit.size()));
                }
    }
    EXPECT_GE(lit.size(), 4u);
    ASSERT_TRUE(Command(ID_PLAY_STOP));
    ExpectUpToDate(QStringLiteral("stopping"));
}

}  // namespace
