/*
 * Tests the plain main frame, which gives each new, opened or imported document its own child
 * frame and active view inside one window. The fixture builds the app with a frame factory that
 * records the frame it makes, so tests can inspect frames, the active frame and the pending import
 * path. Commands sent to the app reach the active frame's document or view, and closing a frame
 * closes its document. An imported tune is read only when its view first paints.
 */
#include "AppFixture.h"

#include "app/ChildFrame.h"
#include "app/PlainMainFrame.h"
#include "model/TunePage.h"
#include "platform/DocTemplate.h"
#include "model/TunePage.h"
#include "view/TalvaskerrProView.h"

#include <QCoreApplication>
#include <QMainWindow>

namespace {

class PlainMainFrameTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        app = MakeApp();
        // The factory hands ownership of the frame to the app and keeps a raw pointer in `frame`,
        // which stays null until the app calls the factory.
        app->SetMainFrameFactory([this] {
            auto made = std::make_unique<PlainMainFrame>(*app);
            frame = made.get();
            return made;
        });
        ASSERT_TRUE(app->InitInstance({}));
        app->m_nPaperPreference = 1;
    }
    void TearDown() override
    {
        // The app owns the frame, so `frame` dangles after this reset and must not be used in
        // teardown.
        app.reset();
        AppTest::TearDown();
    }

    std::unique_ptr<CTalvaskerrProApp> app;
    PlainMainFrame* frame = nullptr;
};

TEST_F(PlainMainFrameTest, EachDocumentGetsAChildFrameWithAnActiveView)
{
    app->OnFileNew();
    const QString score = MakeScore(QStringLiteral("Reel.tqb"));
    ui().AnswerFileDialog(score);
    app->OnFileOpen();

    // One frame from New and one from Open.
    ASSERT_EQ(frame->Frames().size(), 2u);
    CChildFrame* untitled = frame->Frames()[0];
    CChildFrame* reel = frame->GetActiveFrame();
    ASSERT_NE(reel, nullptr);
    EXPECT_EQ(reel->GetDocument().GetPathName(), score);
    EXPECT_EQ(reel->windowTitle(), QStringLiteral("Reel.tqb"));
    EXPECT_EQ(Hooks::ActiveView(), reel->GetActiveView());
    EXPECT_EQ(frame->GetActiveDocument(), &reel->GetDocument());

    // Moving activation to the untitled frame first means the checks below show that reopening
    // brings the reel frame forward, not that it was still active.
    frame->ActivateDocFrame(untitled->GetDocument());
    EXPECT_EQ(Hooks::ActiveView(), untitled->GetActiveView());
    // Opening the open file again brings its frame forward.
    app->OpenDocumentFile(score);
    EXPECT_EQ(frame->Frames().size(), 2u);
    EXPECT_EQ(frame->GetActiveFrame(), reel);
    EXPECT_EQ(Hooks::ActiveView(), reel->GetActiveView());
}

TEST_F(PlainMainFrameTest, Version2ImportTitlesItsTab)
{
    ui().AnswerFileDialog(QStringLiteral("/pipes/Jig.No.1.tqa"));
    app->OnImportVersion2();
    ASSERT_EQ(frame->Frames().size(), 1u);
    // Only the last suffix is dropped: "Jig.No.1.tqa" becomes "Jig.No.1", with its inner dots
    // kept.
    EXPECT_EQ(frame->Frames()[0]->windowTitle(), QStringLiteral("Jig.No.1"));
    // The view takes the pending import when it first paints.
    EXPECT_EQ(frame->m_strImportPath, QStringLiteral("/pipes/Jig.No.1.tqa"));
    // Taking the path clears it, so a view paints the import only once.
    EXPECT_EQ(frame->TakeImportPath(), QStringLiteral("/pipes/Jig.No.1.tqa"));
    EXPECT_TRUE(frame->GetImportPath().isEmpty());
}

TEST_F(PlainMainFrameTest, ClosingAFrameClosesItsDocumentUnlessTheSaveIsCancelled)
{
    app->OnFileNew();
    app->OnFileNew();
    CChildFrame* kept = frame->Frames()[0];
    CChildFrame* going = frame->Frames()[1];
    // Marked unmodified, this document closes without a prompt, so the one message box counted
    // below belongs to the kept document.
    going->GetDocument().SetModifiedFlag(false);

    kept->GetDocument().SetModifiedFlag();
    // Answering Cancel to the save prompt makes close() return false and leaves the frame and its
    // document open.
    ui().AnswerMessageBox(IDCANCEL);  // "save changes?"
    EXPECT_FALSE(kept->close());
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);

    EXPECT_TRUE(going->close());
    // Closed frames are deleted later, so deferred deletes are flushed before frames and documents
    // are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frame->Frames().size(), 1u);
    ASSERT_EQ(app->GetDocTemplate()->Documents().size(), 1u);
    EXPECT_EQ(app->GetDocTemplate()->Documents()[0].get(), &kept->GetDocument());
}

TEST_F(PlainMainFrameTest, DocumentCommandsFollowTheActiveFrame)
{
    // With no document open there is no active frame, so every document command is disabled.
    for (int id : {CChildFrame::ID_FILE_SAVE, CChildFrame::ID_FILE_PRINT, CTalvaskerrProApp::ID_FILE_PAGE_SETUP})
        EXPECT_FALSE(app->UpdateCommand(id).IsEnabled()) << id;
    app->OnFileNew();
    for (int id : {CChildFrame::ID_FILE_SAVE, CChildFrame::ID_FILE_PRINT, CTalvaskerrProApp::ID_FILE_PAGE_SETUP})
        EXPECT_TRUE(app->UpdateCommand(id).IsEnabled()) << id;
    // A new score has nothing to play, so nothing to export.
    EXPECT_FALSE(app->UpdateCommand(CTalvaskerrProDoc::ID_EXPORT_PLAYER_FILE).IsEnabled());

    const QString path = scoreDir.filePath(QStringLiteral("Saved.tqb"));
    ui().AnswerFileDialog(path);
    // An untitled document has no path, so Save asks for one through the file dialog answered
    // above.
    EXPECT_TRUE(app->RouteCommand(CChildFrame::ID_FILE_SAVE));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(frame->GetActiveFrame()->GetDocument().GetPathName(), path);
}

TEST_F(PlainMainFrameTest, EditCommandsReachTheActiveView)
{
    app->OnFileNew();
    CTalvaskerrProDoc& document = frame->GetActiveFrame()->GetDocument();
    EXPECT_FALSE(app->UpdateCommand(CTalvaskerrProView::ID_EDIT_COPY).IsEnabled());
    // Copy is enabled only once the view has a selection; selecting the first page gives it one.
    frame->GetActiveFrame()->GetActiveView()->SelectionAdd(document.GetPages()[0]);
    EXPECT_TRUE(app->UpdateCommand(CTalvaskerrProView::ID_EDIT_COPY).IsEnabled());
    EXPECT_TRUE(app->RouteCommand(CTalvaskerrProView::ID_EDIT_COPY));
}

}  // namespace

namespace {

TEST_F(PlainMainFrameTest, PictureOfTwoOpenDocuments)
{
    TestSupport::RegisterBuildFonts();
    app->OnFileNew();
    app->OnFileNew();
    QMainWindow* window = frame->Window();
    window->showNormal();
    window->resize(900, 700);
    QCoreApplication::processEvents();
    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The active view paints its grey surround and the white page inside the tab.
    const QRect viewArea = frame->GetActiveFrame()->GetActiveView()->geometry();
    EXPECT_FALSE(viewArea.isEmpty());
    int grey = 0, white = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            grey += picture.pixel(x, y) == 0xFF646464u;
            white += picture.pixel(x, y) == 0xFFFFFFFFu;
        }
    EXPECT_GT(grey, 0);
    // The white page must cover more than a quarter of the picture: at 900 by 700 that is more
    // than 157,500 pixels.
    EXPECT_GT(white, picture.width() * picture.height() / 4);
    TestSupport::SavePicture(picture, QStringLiteral("app-plain-main-frame"));
}

}  // namespace

namespace {

TEST_F(PlainMainFrameTest, ImportedBwwTuneIsReadWhenItsViewFirstPaints)
{
    const QString corpus = TestSupport::CorpusDir();
    if (corpus.isEmpty())
        GTEST_SKIP() << "no tune corpus beside this checkout";
    TestSupport::RegisterBuildFonts();
    const QString tune = corpus + QStringLiteral("/LimePipes-go__scotland_the_brave.bww");
    ASSERT_TRUE(QFile::exists(tune));

    ui().AnswerFileDialog(tune);
    app->OnImportBww();
    ASSERT_EQ(frame->Frames().size(), 1u);
    auto& document = frame->Frames()[0]->GetDocument();
    ASSERT_EQ(document.GetPageCount(), 1);
    // Right after the import the page is still empty, because the tune is read when the view first
    // paints.
    EXPECT_TRUE(document.GetPages()[0]->GetChildren().empty());

    frame->Window()->showNormal();
    // Up to five repaints, processing events after each, until the page gains children.
    for (int i = 0; i < 5 && document.GetPages()[0]->GetChildren().empty(); ++i) {
        frame->Frames()[0]->GetActiveView()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(frame->m_strImportPath.isEmpty());
    EXPECT_FALSE(document.GetPages()[0]->GetChildren().empty());
    EXPECT_TRUE(document.HasPlayableTune());
    // The import must not raise any dialog the test did not script.
    EXPECT_EQ(ui().UnscriptedCount(), 0);
}

}  // namespace
