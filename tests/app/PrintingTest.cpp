// Printing a score in the running program: each print job starts from the
// application's settings whatever the job before it did, and a print to a
// file proposes the score's own name.

#include "OpenScoreFixture.h"

#include "model/TextArea.h"
#include "platform/Dialog.h"
#include "view/PageSetup.h"
#include "view/PrintDialog.h"
#include "view/PrintPreviewDialog.h"

#include <QAction>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class PrintingTest : public OpenScoreTest {
protected:
    // Ctrl+P; the print dialog's file is typed over with `path` and
    // confirmed. Answers the file the dialog proposed.
    QString PrintTo(const QString& path)
    {
        QString proposed;
        ui().AnswerDialog([&](ModalDialog& dialog) {
            QPrinter* printer = dynamic_cast<PrintDialog&>(dialog).GetPrinter();
            proposed = printer->outputFileName();
            printer->setOutputFileName(path);
            return IDOK;
        });
        Key(Qt::Key_P, QString(), Qt::ControlModifier);
        return proposed;
    }
    // The texts of the message boxes shown since the last look.
    std::vector<QString> NewMessages()
    {
        std::vector<QString> texts;
        for (size_t i = seen; i < ui().MessageBoxes().size(); ++i)
            texts.push_back(ui().MessageBoxes()[i].text);
        seen = ui().MessageBoxes().size();
        return texts;
    }
    size_t seen = 0;

    // The score of the fixture on upright A4, with a heading above its music
    // and a footnote at the foot of the page.
    void OpenUprightScore()
    {
        OpenScore(QStringLiteral("Upright.tqb"), [](CTalvaskerrProDoc& written, CStaveArea&) {
            written.m_fPaperWidth = CTalvaskerrProDoc::kA4Short;
            written.m_fPaperHeight = CTalvaskerrProDoc::kA4Long;
            written.LayoutPages();
            CTunePage* page = written.GetPages()[0];
            for (const RectF& r : {RectF(1.0f, 0.6f, 5.0f, 0.6f), RectF(1.0f, 10.3f, 5.0f, 0.8f)}) {
                auto* text = new CTextArea;
                page->AddChild(text, false);
                text->SetRect(r);
            }
        });
    }
    // The next page setup turns the paper (upright or on its side) and is
    // confirmed.
    void AnswerPageSetup(bool landscape)
    {
        ui().AnswerDialog([landscape](ModalDialog& modal) {
            auto& setup = dynamic_cast<CPageSetup&>(modal);
            return setup.RunScript([&] {
                setup.ClickButton(landscape ? CPageSetup::IDC_LANDSCAPE : CPageSetup::IDC_PORTRAIT);
                setup.ClickButton(IDOK);
            });
        });
    }
    // Every area of the page lies on it, inside its margins, and each keeps
    // its place in the order from top to bottom.
    void ExpectAreasInside()
    {
        const CTunePage* page = Doc()->GetPages()[0];
        const RectF inner = page->GetInnerRect();
        float top = inner.y;
        for (const CTVQObj* area : {page->GetChild(1), page->GetChild(0), page->GetChild(2)}) {
            const RectF r = area->m_rect;
            EXPECT_GE(r.x, inner.x - 1e-4f);
            EXPECT_LE(r.right(), inner.right() + 1e-4f);
            EXPECT_GE(r.y, top - 1e-4f);
            EXPECT_LE(r.bottom(), inner.bottom() + 1e-4f);
            top = r.bottom();
        }
    }
};

TEST_F(PrintingTest, APrintAfterAFailedPrintJobStartsAfreshAndProposesTheScoresName)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed: the print dialog proposes it rather than a file";
    OpenScore(QStringLiteral("Reel.tqb"));
    ui().Clear();
    const QString proposed = scoreDir.filePath(QStringLiteral("Reel.pdf"));
    const QString failed = QStringLiteral("Failed to start print job.");

    // Without a printer a Quick Print has nowhere to go.
    ASSERT_TRUE(Command(ID_FILE_PRINT_DIRECT));
    EXPECT_EQ(NewMessages(), std::vector<QString>{failed});
    // Nor has a print to a file in a folder that is not there.
    EXPECT_EQ(PrintTo(scoreDir.filePath(QStringLiteral("missing/Reel.pdf"))), proposed);
    EXPECT_EQ(NewMessages(), std::vector<QString>{failed});

    // The next print proposes the score's name again and prints where the
    // piper typed.
    const QString typed = scoreDir.filePath(QStringLiteral("Typed.pdf"));
    EXPECT_EQ(PrintTo(typed), proposed);
    EXPECT_TRUE(NewMessages().empty());
    EXPECT_EQ(TestSupport::PdfPageCount(typed), 1);

    // A Quick Print goes where that print went.
    ASSERT_TRUE(QFile::remove(typed));
    ASSERT_TRUE(Command(ID_FILE_PRINT_DIRECT));
    EXPECT_TRUE(NewMessages().empty());
    EXPECT_EQ(TestSupport::PdfPageCount(typed), 1);
    EXPECT_EQ(ui().Dialogs().size(), 2u);
}

TEST_F(PrintingTest, TurningThePaperBringsTheAreasOntoIt)
{
    OpenUprightScore();
    ui().Clear();
    AnswerPageSetup(true);
    ASSERT_TRUE(Command(ID_FILE_PAGE_SETUP));
    EXPECT_FLOAT_EQ(Doc()->m_fPaperWidth, CTalvaskerrProDoc::kA4Long);
    EXPECT_FLOAT_EQ(Doc()->m_fPaperHeight, CTalvaskerrProDoc::kA4Short);
    ExpectAreasInside();
    EXPECT_EQ(NotesOf(Bar(1)).size(), 2u);
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(PrintingTest, PrintPreviewOffersItsPageSetupButtonAndNoOrientationButtons)
{
    OpenUprightScore();
    ui().Clear();
    std::vector<QString> shown;
    QPageLayout::Orientation after = QPageLayout::Portrait;
    ui().AnswerDialog([&](ModalDialog& dialog) {
        auto& preview = dynamic_cast<PrintPreviewDialog&>(dialog);
        std::unique_ptr<QPrintPreviewDialog> window = preview.MakeWindow();
        QAction* pageSetup = nullptr;
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->isVisible() && !action->text().isEmpty())
                shown.push_back(action->text());
            if (action->text() == QStringLiteral("Page setup"))
                pageSetup = action;
        }
        if (!pageSetup)
            return IDCANCEL;
        // Its page setup is the score's, and the pages are shown again on
        // the paper turned.
        AnswerPageSetup(true);
        pageSetup->trigger();
        after = preview.GetPrinter()->pageLayout().orientation();
        return IDCANCEL;
    });
    ASSERT_TRUE(Command(ID_FILE_PRINT_PREVIEW));
    ASSERT_EQ(ui().Dialogs().size(), 2u);
    EXPECT_EQ(ui().Dialogs()[1].name, "CPageSetup");
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), QStringLiteral("Page setup")) != shown.end());
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), QStringLiteral("Print")) != shown.end());
    for (const char* turn : {"Portrait", "Landscape"})
        EXPECT_TRUE(std::find(shown.begin(), shown.end(), QString::fromLatin1(turn)) == shown.end()) << turn;
    EXPECT_EQ(after, QPageLayout::Landscape);
    EXPECT_FLOAT_EQ(Doc()->m_fPaperWidth, CTalvaskerrProDoc::kA4Long);
    ExpectAreasInside();
}

}  // namespace
