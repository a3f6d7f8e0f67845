// Scores in their windows on the running program: each score keeps its own
// zoom beside a new one, a score is closed from the menu or its tab while it
// plays, and a new score without a printer is on the paper the locale uses.

#include "OpenScoreFixture.h"
#include "common/ScopedEnv.h"

#include "document/TalvaskerrProDoc.h"
#include "platform/Dialog.h"
#include "view/PrintPreviewDialog.h"

#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>

#include <optional>

namespace {

class ScoreWindowsTest : public OpenScoreTest {
protected:
    // The New command, its page setup confirmed with OK as it opens.
    void NewScore()
    {
        CTalvaskerrProView* before = View();
        ui().AnswerDialog([](ModalDialog& dialog) {
            auto& setup = static_cast<Dialog&>(dialog);
            return setup.RunScript([&] { setup.ClickButton(IDOK); });
        });
        ASSERT_TRUE(Command(ID_FILE_NEW));
        ASSERT_TRUE(WaitFor([&] { return View() != nullptr && View() != before; }));
    }
    QTabBar* Tabs() const { return frame->Window()->findChild<QTabBar*>(); }
    // A click on a score's tab, or on the close button the tab shows.
    void ClickTab(int index) { ClickOn(Tabs(), Tabs()->tabRect(index).center()); }
    void ClickTabClose(int index)
    {
        QWidget* close = Tabs()->tabButton(index, QTabBar::RightSide);
        ASSERT_NE(close, nullptr);
        ClickOn(close, close->rect().center());
    }
    QString ZoomShown() const { return frame->ZoomPane()->text(); }
    static QString Percent(float zoom) { return QStringLiteral("%1%").arg(int(zoom * 100.0f)); }
};

TEST_F(ScoreWindowsTest, EachScoreKeepsItsZoomAndTheStatusBarShowsTheOneInFront)
{
    OpenScore(QStringLiteral("Reel.tqb"));
    CTalvaskerrProView* reel = View();
    frame->ZoomSlider()->setValue(150);  // as the user drags the slider
    Settle();
    ASSERT_FLOAT_EQ(reel->m_fZoom, 1.5f);

    NewScore();
    CTalvaskerrProView* fresh = View();
    // Laying out the new score's page leaves the other score as it was.
    EXPECT_FLOAT_EQ(reel->m_fZoom, 1.5f);
    EXPECT_FALSE(reel->m_bFitToWidth);
    ASSERT_NE(Percent(fresh->m_fZoom), Percent(1.5f));
    EXPECT_EQ(ZoomShown(), Percent(fresh->m_fZoom));

    ClickTab(0);
    ASSERT_EQ(View(), reel);
    EXPECT_EQ(ZoomShown(), "150%");
    EXPECT_EQ(frame->ZoomSlider()->value(), 150);
    ClickTab(1);
    ASSERT_EQ(View(), fresh);
    EXPECT_EQ(ZoomShown(), Percent(fresh->m_fZoom));
    EXPECT_EQ(frame->ZoomSlider()->value(), int(fresh->m_fZoom * 100.0f));
    EXPECT_FLOAT_EQ(reel->m_fZoom, 1.5f);

    // A page added to the new score refits that score only.
    ASSERT_TRUE(Command(ID_INSERT_PAGE));
    EXPECT_FLOAT_EQ(reel->m_fZoom, 1.5f);
}

TEST_F(ScoreWindowsTest, ClosingAScoreWhileItPlaysStopsThePlayAndAsksToSave)
{
    OpenScore(QStringLiteral("Reel.tqb"));
    ClickNote(NotesOf(Bar(1))[1]);
    Key(Qt::Key_Delete);
    ASSERT_TRUE(Doc()->IsModified());

    // From the menu, the save question cancelled: the score stays, silent.
    PlayAWhile();
    ui().Clear();
    ui().AnswerMessageBox(IDCANCEL);
    ASSERT_TRUE(Command(ID_FILE_CLOSE));
    EXPECT_FALSE(frame->IsPlaying());
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);
    EXPECT_EQ(ui().MessageBoxes()[0].text, "Save changes to Reel.tqb?");
    ASSERT_NE(View(), nullptr);

    // The tab's close button, not saved: the score goes.
    PlayAWhile();
    ui().AnswerMessageBox(IDNO);
    ClickTabClose(0);
    EXPECT_FALSE(frame->IsPlaying());
    EXPECT_EQ(ui().MessageBoxes().size(), 2u);
    EXPECT_TRUE(WaitFor([this] { return View() == nullptr; }));
    EXPECT_EQ(ui().UnscriptedCount(), 0);
}

TEST_F(ScoreWindowsTest, WithoutAPrinterANewScoreIsOnTheLocalesPaperUprightAndPreviewsUpright)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is installed: its paper is used";
    struct Case {
        const char* locale;
        float width, height;
        QPageSize::PageSizeId sheet;
    };
    const Case cases[] = {
        {"en_GB.UTF-8", CTalvaskerrProDoc::kA4Short, CTalvaskerrProDoc::kA4Long, QPageSize::A4},
        {"en_US.UTF-8", 8.5f, 11.0f, QPageSize::Letter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const ScopedEnv all("LC_ALL", std::nullopt);
        const ScopedEnv paper("LC_PAPER", QString::fromLatin1(c.locale));
        NewScore();
        EXPECT_FLOAT_EQ(Doc()->m_fPaperWidth, c.width);
        EXPECT_FLOAT_EQ(Doc()->m_fPaperHeight, c.height);
        EXPECT_EQ(Doc()->GetPages().at(0)->m_rect, RectF(0.0f, 0.0f, c.width, c.height));

        std::optional<QPageLayout> sheet;
        int previewPages = 0;
        ui().AnswerDialog([&](ModalDialog& dialog) {
            auto& preview = dynamic_cast<PrintPreviewDialog&>(dialog);
            QPrintPreviewWidget window(preview.GetPrinter());
            QObject::connect(&window, &QPrintPreviewWidget::paintRequested,
                             [&](QPrinter* printer) { preview.PaintPages(printer); });
            window.updatePreview();
            previewPages = window.pageCount();
            sheet = preview.GetPrinter()->pageLayout();
            return IDCANCEL;
        });
        ASSERT_TRUE(Command(ID_FILE_PRINT_PREVIEW));
        ASSERT_TRUE(sheet.has_value());
        EXPECT_EQ(previewPages, 1);
        EXPECT_EQ(sheet->orientation(), QPageLayout::Portrait);
        EXPECT_EQ(sheet->pageSize().id(), c.sheet);
    }
}

}  // namespace
