/*
 * Tests the quick-start dialog against an initialised application whose recording main frame holds
 * the document frames opened and a count of quick-start timers. Picking a picture makes a document
 * from a saved template or a blank A4 page. Double-clicking a recent name opens that score.
 * Cancelling through the scripted ui changes nothing. The templates folder is emptied before and
 * after each test, so a template exists only when a test saves one.
 */
#include "AppFixture.h"

#include "app/QuickStartDlg.h"
#include "platform/DocTemplate.h"

namespace {

class QuickStartTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        app = MakeApp();
        ASSERT_TRUE(app->InitInstance({}));
        frame = lastFrame;
        // Zeroed so a test counts only the timers its own dialog starts, not any from start-up.
        frame->quickStartTimers = 0;
        QDir(Folders::Templates()).removeRecursively();
    }
    void TearDown() override
    {
        QDir(Folders::Templates()).removeRecursively();
        AppTest::TearDown();
    }
    CTalvaskerrProDoc* LastDocument() const
    {
        // Null both when no frame has been opened and when the last one is not a
        // CTalvaskerrProDoc.
        return frame->frames.empty() ? nullptr : dynamic_cast<CTalvaskerrProDoc*>(frame->frames.back());
    }

    std::unique_ptr<CTalvaskerrProApp> app;
    RecordingMainFrame* frame = nullptr;
};

TEST(QuickStartCaptionTest, CaptionIsCentredUnderItsPictureWithIntegerHalves)
{
    struct Case {
        int left, right, width, expected;
    } cases[] = {
        {96, 173, 50, 109},  // (96 + 173) / 2 + 25 - 50
        {96, 173, 51, 108},  // 134 + 25 - 51
        {0, 10, 10, 0},
        {7, 140, 200, -27},  // a caption wider than its picture overhangs both sides
    };
    // The failure message prints left and width so the failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(CQuickStartDlg::CaptionLeft(c.left, c.right, c.width), c.expected) << c.left << " " << c.width;
}

TEST_F(QuickStartTest, ConstructingAsksForPaperAgain)
{
    // Any non-zero preference works here; constructing the dialog must reset it to 0.
    app->m_nPaperPreference = 1;
    CQuickStartDlg dialog(*app);
    EXPECT_EQ(app->m_nPaperPreference, 0);
}

TEST_F(QuickStartTest, MissingTemplateOrBlankPageMakesAnA4DocumentWithoutAskingForPaper)
{
    struct Case {
        int picture;
        bool portrait;
    } cases[] = {
        {CQuickStartDlg::IDC_PORTRAIT_3X2, true},
        {CQuickStartDlg::IDC_LANDSCAPE_2, false},
        {CQuickStartDlg::IDC_BLANK_PORTRAIT, true},
        {CQuickStartDlg::IDC_BLANK_LANDSCAPE, false},
    };
    // Frames pile up across cases, so the count is taken before each pick, while the ui and the
    // timer count are cleared for every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        ui().Clear();
        frame->quickStartTimers = 0;
        const size_t before = frame->frames.size();
        CQuickStartDlg dialog(*app);
        dialog.OnInitDialog();
        dialog.OnPictureClicked(c.picture);

        ASSERT_EQ(frame->frames.size(), before + 1);
        const CTalvaskerrProDoc* doc = LastDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_FLOAT_EQ(doc->m_fPaperWidth, c.portrait ? CTalvaskerrProDoc::kA4Short : CTalvaskerrProDoc::kA4Long);
        EXPECT_FLOAT_EQ(doc->m_fPaperHeight, c.portrait ? CTalvaskerrProDoc::kA4Long : CTalvaskerrProDoc::kA4Short);
        EXPECT_TRUE(ui().Dialogs().empty());  // no page setup
        EXPECT_EQ(app->m_nPaperPreference, 0);
        EXPECT_EQ(dialog.EndCode(), IDOK);
        EXPECT_GE(frame->quickStartTimers, 1);
    }
}

TEST_F(QuickStartTest, TemplateOpensAsAnUntitledScoreKeptOutOfTheRecentFiles)
{
    QDir().mkpath(Folders::Templates());
    CTalvaskerrProDoc source;
    source.m_fPaperWidth = 5.0f;
    // The non-A4 width of 5 tells the template's page apart from a blank one;
    // IDC_LANDSCAPE_4_REPEATS has to load this file name.
    const QString path = Folders::Templates() + QStringLiteral("4_Parts_Start_2ndTime_Landscape.tqb");
    ASSERT_TRUE(source.OnSaveDocument(path));

    CQuickStartDlg dialog(*app);
    dialog.OnInitDialog();
    dialog.OnPictureClicked(CQuickStartDlg::IDC_LANDSCAPE_4_REPEATS);

    const CTalvaskerrProDoc* doc = LastDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_FLOAT_EQ(doc->m_fPaperWidth, 5.0f);  // the template's own page, not a blank one
    EXPECT_TRUE(doc->GetPathName().isEmpty());  // the first save asks for a name
    EXPECT_FALSE(doc->GetTitle().contains(QStringLiteral("4_Parts")));
    EXPECT_TRUE(app->GetRecentFileList().Files().isEmpty());
    EXPECT_EQ(dialog.EndCode(), IDOK);
    EXPECT_EQ(frame->quickStartTimers, 1);
    // Opening from a template must leave the template file on disk.
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(QuickStartTest, RecentListShowsEachNameOnceAndOpensTheMoreRecentPath)
{
    QDir dir(scoreDir.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("old")) && dir.mkpath(QStringLiteral("new")));
    const QString oldReel = MakeScore(QStringLiteral("old/Reel.tqb"));
    const QString newReel = MakeScore(QStringLiteral("new/Reel.tqb"));
    // Two scores share the name Reel.tqb in different folders, and newReel is added last, so it is
    // the more recent of the two.
    const QString jig = MakeScore(QStringLiteral("jig.tqb"));
    for (const QString& path : {oldReel, jig, newReel})
        app->AddToRecentFileList(path);

    CQuickStartDlg dialog(*app);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.RecentNames(), (QStringList{QStringLiteral("jig.tqb"), QStringLiteral("Reel.tqb")}));

    // An empty selection opens nothing and leaves the end code at 0, so the later double-click is
    // the only one that counts.
    dialog.OnRecentDoubleClick(QString());  // no selection
    EXPECT_TRUE(frame->frames.empty());
    EXPECT_EQ(dialog.EndCode(), 0);

    dialog.OnRecentDoubleClick(QStringLiteral("Reel.tqb"));
    ASSERT_EQ(frame->frames.size(), 1u);
    EXPECT_EQ(frame->frames[0]->GetPathName(), newReel);
    // Opening the score moves its path to the head of the recent list.
    EXPECT_EQ(app->GetRecentFileList().Files().front(), newReel);
    EXPECT_EQ(dialog.EndCode(), IDOK);
    EXPECT_EQ(frame->quickStartTimers, 1);
}

TEST_F(QuickStartTest, RunsThroughTheUiAndCloseLeavesTheTimerAlone)
{
    // The scripted ui answers the modal by cancelling it, and DoModal returns whatever end code
    // this callback returns.
    ui().AnswerDialog([](ModalDialog& modal) {
        auto& dialog = dynamic_cast<CQuickStartDlg&>(modal);
        dialog.OnInitDialog();
        dialog.OnCancel();
        return dialog.EndCode();
    });
    CQuickStartDlg dialog(*app);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(ui().Dialogs().size(), 1u);
    EXPECT_EQ(ui().Dialogs()[0].name, QStringLiteral("CQuickStartDlg"));
    EXPECT_EQ(frame->quickStartTimers, 0);
    EXPECT_TRUE(frame->frames.empty());
}

}  // namespace
