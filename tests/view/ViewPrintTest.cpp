// Printing and print preview from the score view: one tune page per sheet
// with its top-left corner at the printable origin, clipped 0.105 inch inside
// the page edge; mode 2 when printing and 1 in preview, with the view off the
// screen meanwhile; the print dialog's range; A4 in the application's printer
// settings; a printer that cannot start.

#include "ViewTestSupport.h"

#include "common/TestSupport.h"
#include "model/ScoreViewHook.h"
#include "view/PrintDialog.h"
#include "view/PrintPreviewDialog.h"

#include <QFile>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

// Fixture: a two-page score in which each page holds one black RecordingArea covering the page's
// whole rectangle, so every printed page shows as filled black and logs its draw mode and whether
// the active view reported screen drawing.
class ViewPrintTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // The PDF path lies inside this temporary directory, so the fixture stops here if the
        // directory could not be made.
        ASSERT_TRUE(dir.isValid());
        MakeDocument(2);
        for (int i = 0; i < 2; ++i) {
            areas[i] = new RecordingArea;
            areas[i]->m_rect = Page(i)->GetRect();
            Page(i)->AddChild(areas[i], false);
        }
        MakeView(600, 400);
        // RecordingArea::Draw asks the active view for IsScreen, so this view must be active for
        // the screens entries to mean anything.
        Hooks::SetActiveView(view.get());
        for (RecordingArea* area : areas) {  // forget the screen's drawing
            area->modes.clear();
            area->screens.clear();
        }
        // PDF output to a file lets the tests count sheets with PdfPageCount and check whether
        // anything was written at all.
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(PdfPath());
    }

    QString PdfPath() const { return dir.filePath(QStringLiteral("score.pdf")); }

    std::vector<int> Modes(int page) const { return areas[page]->modes; }

    QTemporaryDir dir;
    QPrinter pdf{QPrinter::HighResolution};
    RecordingArea* areas[2] = {};
};

TEST_F(ViewPrintTest, PrintingATwoPageScoreGivesTwoSheetsInModeTwoOffTheScreen)
{
    PrintInfo info;
    info.m_pPrinter = &pdf;
    // Even when the dialog is cancelled, m_nMaxPage has already been set to the score's two pages.
    EXPECT_FALSE(view->OnPreparePrinting(info));  // the print dialog, cancelled unscripted
    EXPECT_EQ(info.m_nMaxPage, 2);
    EXPECT_EQ(TestSupport::DefaultUi().Dialogs().size(), 1u);

    // With m_bDirect set, preparation passes without a dialog, and PrintPages writes one PDF sheet
    // per tune page.
    info.m_bDirect = true;
    ASSERT_TRUE(view->OnPreparePrinting(info));
    ASSERT_TRUE(view->PrintPages(pdf, info));
    EXPECT_EQ(TestSupport::PdfPageCount(PdfPath()), 2);
    EXPECT_EQ(Modes(0), std::vector<int>{Graphics::Printing});
    EXPECT_EQ(Modes(1), std::vector<int>{Graphics::Printing});
    // False shows the view was off the screen while drawing; m_bScreen being true afterwards shows
    // it was switched back.
    EXPECT_EQ(areas[0]->screens, std::vector<bool>{false});
    EXPECT_TRUE(view->m_bScreen);
}

TEST_F(ViewPrintTest, PreviewDrawsInModeOne)
{
    PrintInfo info;
    info.m_pPrinter = &pdf;
    // Preview also prepares without a dialog, yet draws in PrintPreview mode rather than Printing.
    info.m_bPreview = true;
    ASSERT_TRUE(view->OnPreparePrinting(info));
    ASSERT_TRUE(view->PrintPages(pdf, info));
    EXPECT_EQ(Modes(0), std::vector<int>{Graphics::PrintPreview});
    EXPECT_EQ(Modes(1), std::vector<int>{Graphics::PrintPreview});
    EXPECT_TRUE(TestSupport::DefaultUi().Dialogs().empty());
}

TEST_F(ViewPrintTest, ASheetShowsItsPageFromTheOriginClippedInsideTheEdge)
{
    // 100 pixels an inch, white paper.
    QImage sheet(900, 1200, QImage::Format_RGB32);
    // 3937 dots per metre is 100 per inch (3937 / 39.37), so pixel coordinates read as hundredths
    // of an inch.
    sheet.setDotsPerMeterX(3937);
    sheet.setDotsPerMeterY(3937);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    PrintInfo info;
    info.m_nMaxPage = 2;
    // Pages count from 1 here: page 2 draws only areas[1], as the mode checks below confirm.
    info.m_nCurPage = 2;
    view->OnPrint(painter, info);
    painter.end();
    TestSupport::SavePicture(sheet, QStringLiteral("view-print-second-page"));

    EXPECT_TRUE(Modes(0).empty());
    EXPECT_EQ(Modes(1), std::vector<int>{Graphics::Printing});
    const QRgb black = 0xFF000000, white = 0xFFFFFFFF;
    // The page's area fills the whole page; 0.105 inch stays white on every side.
    EXPECT_EQ(sheet.pixel(5, 5), white);
    // The 0.105 inch clip is 10.5 pixels at this resolution, so (5, 5) lies outside the print and
    // (12, 12) inside it.
    EXPECT_EQ(sheet.pixel(12, 12), black);
    // A4's 8.267 inches less 0.105 gives 8.162, pixel 816.2, so 815 is drawn and 818 is not; the
    // bottom works the same from 11.692 inches, giving pixel 1158.7.
    EXPECT_EQ(sheet.pixel(815, 600), black);   // 8.162 inches is the right of the print
    EXPECT_EQ(sheet.pixel(818, 600), white);
    EXPECT_EQ(sheet.pixel(400, 1157), black);  // 11.587 inches its bottom
    EXPECT_EQ(sheet.pixel(400, 1160), white);
}

TEST_F(ViewPrintTest, PagesBeyondTheScoreAndNullPagesPrintNothing)
{
    QImage sheet(100, 100, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    PrintInfo info;
    // Page 0, page 3 past the two-page score, and -1 all lie outside 1 to 2, and none of them may
    // draw an area.
    for (int page : {0, 3, -1}) {
        info.m_nCurPage = page;
        view->OnPrint(painter, info);
    }
    EXPECT_TRUE(Modes(0).empty());
    EXPECT_TRUE(Modes(1).empty());
}

TEST_F(ViewPrintTest, PrintSetsTheApplicationPrinterToA4ByThePaperShape)
{
    // Letter landscape here lets the test show that both the size and the orientation get
    // overwritten.
    QPrinter settings;
    settings.setPageSize(QPageSize(QPageSize::Letter));
    settings.setPageOrientation(QPageLayout::Landscape);
    app.printer = &settings;
    PrintInfo info;
    // Both the application's settings and the printer in use come out A4 portrait, because the
    // score's paper is taller than it is wide.
    view->OnBeginPrinting(pdf, info);
    view->OnEndPrinting(info);
    for (QPrinter* printer : {&settings, &pdf}) {
        EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A4);
        EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
    }

    // With width and height swapped, the paper is wider than tall, so the orientation turns
    // landscape while the size stays A4.
    std::swap(doc->m_fPaperWidth, doc->m_fPaperHeight);
    view->OnBeginPrinting(settings, info);
    EXPECT_FALSE(view->m_bScreen);
    view->OnEndPrinting(info);
    EXPECT_TRUE(view->m_bScreen);
    EXPECT_EQ(settings.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(settings.pageLayout().pageSize().id(), QPageSize::A4);
}

TEST_F(ViewPrintTest, PrintCommandPrintsTheRangeChosenInTheDialog)
{
    app.printer = &pdf;
    ScriptedUi& ui = TestSupport::DefaultUi();
    int offeredMin = 0, offeredMax = 0;
    // The answer records the range offered, picks page 2 alone and accepts, so the PDF gets one
    // sheet drawn from areas[1] only.
    ui.AnswerDialog([&](ModalDialog& dialog) {
        auto& print = dynamic_cast<PrintDialog&>(dialog);
        offeredMin = print.m_nMinPage;
        offeredMax = print.m_nMaxPage;
        print.m_nFromPage = 2;
        print.m_nToPage = 2;
        print.GetPrinter()->setOutputFileName(PdfPath());  // the file chosen in the dialog
        return IDOK;
    });
    view->OnFilePrint();
    ASSERT_EQ(ui.Dialogs().size(), 1u);
    EXPECT_EQ(ui.Dialogs()[0].name, "Print");
    EXPECT_EQ(offeredMin, 1);
    EXPECT_EQ(offeredMax, 2);
    EXPECT_EQ(TestSupport::PdfPageCount(PdfPath()), 1);
    EXPECT_TRUE(Modes(0).empty());
    EXPECT_EQ(Modes(1), std::vector<int>{Graphics::Printing});
}

TEST_F(ViewPrintTest, CancelledPrintWritesNothingAndQuickPrintAsksNothing)
{
    app.printer = &pdf;
    // A cancelled print dialog prints nothing, so the PDF file never appears.
    TestSupport::DefaultUi().AnswerDialog(IDCANCEL);
    view->OnFilePrint();
    EXPECT_FALSE(QFile::exists(PdfPath()));

    // Quick print opens no dialog: the count stays at the one cancelled print dialog, and both
    // pages are printed.
    view->OnFilePrintDirect();
    EXPECT_EQ(TestSupport::DefaultUi().Dialogs().size(), 1u);
    EXPECT_EQ(TestSupport::PdfPageCount(PdfPath()), 2);
}

TEST_F(ViewPrintTest, PreviewWindowShowsThePagesInModeOneAndItsPrintButtonPrints)
{
    app.printer = &pdf;
    // The preview's printer carries the application printer's output file; a preview widget
    // drawing through PaintPages counts the pages, then its print() prints them in Printing mode.
    TestSupport::DefaultUi().AnswerDialog([&](ModalDialog& dialog) {
        auto& preview = dynamic_cast<PrintPreviewDialog&>(dialog);
        // A printer of its own with the application's settings.
        EXPECT_EQ(preview.GetPrinter()->outputFileName(), PdfPath());
        QPrintPreviewWidget window(preview.GetPrinter());
        QObject::connect(&window, &QPrintPreviewWidget::paintRequested,
                         [&](QPrinter* printer) { preview.PaintPages(printer); });
        window.updatePreview();
        EXPECT_EQ(window.pageCount(), 2);
        EXPECT_EQ(Modes(1), std::vector<int>{Graphics::PrintPreview});
        window.print();
        return IDOK;
    });
    view->OnFilePrintPreview();
    EXPECT_EQ(TestSupport::DefaultUi().Dialogs()[0].name, "Print Preview");
    EXPECT_EQ(TestSupport::PdfPageCount(PdfPath()), 2);
    // The preview draw comes first, then the draw made for printing.
    EXPECT_EQ(Modes(1), (std::vector<int>{Graphics::PrintPreview, Graphics::Printing}));
    EXPECT_TRUE(view->m_bScreen);
}

TEST_F(ViewPrintTest, APrinterThatCannotStartIsReported)
{
    // An output folder that does not exist keeps the PDF printer from starting; the view reports
    // this in a message box, draws no page and stays on the screen.
    pdf.setOutputFileName(dir.filePath(QStringLiteral("missing/folder/score.pdf")));
    app.printer = &pdf;
    view->OnFilePrintDirect();
    ASSERT_EQ(TestSupport::DefaultUi().MessageBoxes().size(), 1u);
    EXPECT_EQ(TestSupport::DefaultUi().MessageBoxes()[0].text, "Failed to start print job.");
    EXPECT_TRUE(Modes(0).empty());
    EXPECT_TRUE(view->m_bScreen);
}

TEST_F(ViewPrintTest, AScoreWithoutPagesHasNothingToPrint)
{
    // With no pages at all, neither print nor preview opens a dialog or writes a file.
    MakeDocument(0);
    MakeView(600, 400);
    app.printer = &pdf;
    view->OnFilePrint();
    view->OnFilePrintPreview();
    EXPECT_TRUE(TestSupport::DefaultUi().Dialogs().empty());
    EXPECT_FALSE(QFile::exists(PdfPath()));
}

}  // namespace
