/*
 * Tests of the main window driven through the application object: one child frame per document,
 * command enabling and routing, the status bar's zoom, instrument and tempo controls, the visual
 * style, playback transport, and imported tunes read on their view's first paint. The fixture
 * makes an application with a main frame, initialises it with no arguments and sets paper
 * preference 1. Dialogs and message boxes are answered by ui() answers queued before the command
 * that raises them, and UnscriptedCount checks that nothing unanswered appeared. TearDown destroys
 * the application first, then puts back the global look and lock flags that tests change.
 */
#include "AppFixture.h"
#include "common/ImageLibraryScope.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/RibbonComboBox.h"
#include "app/RibbonEdit.h"
#include "app/RibbonGallery.h"
#include "app/RibbonSlider.h"
#include "document/TalvaskerrProDoc.h"
#include "model/ScoreViewHook.h"
#include "platform/DocTemplate.h"
#include "playback/AudioEngine.h"
#include "playback/TunePlayer.h"
#include "view/TalvaskerrProView.h"

#include "model/GlobalFlags.h"
#include "model/StaveGroup.h"
#include "model/StaveArea.h"
#include "model/Stave.h"
#include "model/BarEx.h"
#include "model/ImageArea.h"
#include "model/NoteEx.h"
#include "model/TextArea.h"
#include "model/TunePage.h"
#include "view/Selection.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace {

class MainFrameTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        app = MakeAppWithMainFrame(frame);
        ASSERT_TRUE(app->InitInstance({}));
        app->m_nPaperPreference = 1;
    }
    void TearDown() override
    {
        // The globals g_nAppLook and g_bTuneLocked are reset only after the app is gone, so the
        // next test starts from the default look and an unlocked tune.
        app.reset();
        g_nAppLook = CMainFrame::kDefaultAppLook;
        g_bTuneLocked = false;
        AppTest::TearDown();
    }
    RegKey WorkspaceKey()
    {
        // Opens the Workspace subkey under the application's profile key, where the chosen look is
        // kept as ApplicationLook.
        return registry.OpenKey(Registry::SplitPath(CTalvaskerrProApp::kProfileKey) << QStringLiteral("Workspace"));
    }
    // Runs the command's update handler and returns its enable and check state without running the
    // command.
    CmdUI Update(int id) { return app->UpdateCommand(id); }

    std::unique_ptr<CTalvaskerrProApp> app;
    CMainFrame* frame = nullptr;
};

// A new untitled document and an opened score each get a frame. The last one opened becomes
// active, and its view is the one Hooks::ActiveView reports.
TEST_F(MainFrameTest, EachDocumentGetsAChildFrameWithAnActiveView)
{
    app->OnFileNew();
    const QString score = MakeScore(QStringLiteral("Reel.tqb"));
    ui().AnswerFileDialog(score);
    app->OnFileOpen();

    ASSERT_EQ(frame->Frames().size(), 2u);
    CChildFrame* untitled = frame->Frames()[0];
    CChildFrame* reel = frame->GetActiveFrame();
    ASSERT_NE(reel, nullptr);
    EXPECT_EQ(reel->GetDocument().GetPathName(), score);
    EXPECT_EQ(reel->windowTitle(), QStringLiteral("Reel.tqb"));
    EXPECT_EQ(Hooks::ActiveView(), reel->GetActiveView());
    EXPECT_EQ(frame->GetActiveDocument(), &reel->GetDocument());

    frame->ActivateDocFrame(untitled->GetDocument());
    EXPECT_EQ(Hooks::ActiveView(), untitled->GetActiveView());
    // Opening the open file again brings its frame forward.
    app->OpenDocumentFile(score);
    EXPECT_EQ(frame->Frames().size(), 2u);
    EXPECT_EQ(frame->GetActiveFrame(), reel);
    EXPECT_EQ(Hooks::ActiveView(), reel->GetActiveView());
}

TEST_F(MainFrameTest, Version2ImportTitlesItsTab)
{
    // The tab title drops only the last extension, so Jig.No.1.tqa gives Jig.No.1.
    ui().AnswerFileDialog(QStringLiteral("/pipes/Jig.No.1.tqa"));
    app->OnImportVersion2();
    ASSERT_EQ(frame->Frames().size(), 1u);
    EXPECT_EQ(frame->Frames()[0]->windowTitle(), QStringLiteral("Jig.No.1"));
    // The document made for the import holds its path until its view
    // first paints; the frame keeps none.
    EXPECT_TRUE(frame->GetImportPath().isEmpty());
    auto& document = dynamic_cast<CTalvaskerrProDoc&>(frame->Frames()[0]->GetDocument());
    EXPECT_EQ(document.m_strImportPath, QStringLiteral("/pipes/Jig.No.1.tqa"));
}

// Another score's view that paints before the new one's never takes the
// import: the tune lands in the document made for it.
TEST_F(MainFrameTest, AnImportLandsInTheDocumentMadeForIt)
{
    const QString tune = scoreDir.filePath(QStringLiteral("Brave.bww"));
    {
        QFile file(tune);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A minimal tune: the title, type and composer texts, then one stave line of two bars in
        // 2/4.
        file.write("Bagpipe Reader:1.0\r\n\"Brave\",(T,L)\r\n\"March\",(Y,C)\r\n\"Trad.\",(M,R)\r\n"
                   "& 2_4 I! LA_4 D_4 ! E_4 F_4 !I\r\n");
    }
    app->OnFileNew();
    ASSERT_EQ(frame->Frames().size(), 1u);
    CChildFrame* other = frame->Frames()[0];
    ui().AnswerFileDialog(tune);
    app->OnImportBww();
    ASSERT_EQ(frame->Frames().size(), 2u);
    CChildFrame* imported = frame->Frames()[1];
    EXPECT_EQ(imported->windowTitle(), QStringLiteral("Brave"));
    auto pageChildren = [](CChildFrame* child) {
        return child->GetDocument().GetPages().at(0)->GetChildren().size();
    };

    frame->Window()->showNormal();
    // The other document's view paints first. Neither page gets children, because the pending
    // import belongs only to the document made for it.
    other->GetActiveView()->viewport()->grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(pageChildren(other), 0u);
    EXPECT_EQ(pageChildren(imported), 0u);

    // Only the imported view's own paint reads the tune onto its page.
    imported->GetActiveView()->viewport()->grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(pageChildren(other), 0u);
    EXPECT_GT(pageChildren(imported), 0u);
    EXPECT_EQ(ui().UnscriptedCount(), 0);
}

TEST_F(MainFrameTest, ClosingAFrameClosesItsDocumentUnlessTheSaveIsCancelled)
{
    app->OnFileNew();
    app->OnFileNew();
    CChildFrame* kept = frame->Frames()[0];
    CChildFrame* going = frame->Frames()[1];
    // The second document is marked unmodified, so closing it asks nothing. The first is modified,
    // and cancelling its save prompt makes close return false.
    going->GetDocument().SetModifiedFlag(false);

    kept->GetDocument().SetModifiedFlag();
    ui().AnswerMessageBox(IDCANCEL);  // "save changes?"
    EXPECT_FALSE(kept->close());
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);

    EXPECT_TRUE(going->close());
    // Deferred deletes are flushed so that the closed frame and its document are gone before the
    // frames and documents are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frame->Frames().size(), 1u);
    ASSERT_EQ(app->GetDocTemplate()->Documents().size(), 1u);
    EXPECT_EQ(app->GetDocTemplate()->Documents()[0].get(), &kept->GetDocument());
}

TEST_F(MainFrameTest, DocumentCommandsFollowTheActiveFrame)
{
    // With no document the file commands are disabled, and a new document enables them.
    for (int id : {ID_FILE_SAVE, ID_FILE_PRINT, ID_FILE_PAGE_SETUP})
        EXPECT_FALSE(app->UpdateCommand(id).IsEnabled()) << id;
    app->OnFileNew();
    for (int id : {ID_FILE_SAVE, ID_FILE_PRINT, ID_FILE_PAGE_SETUP})
        EXPECT_TRUE(app->UpdateCommand(id).IsEnabled()) << id;
    // A new score has nothing to play, so nothing to export.
    EXPECT_FALSE(app->UpdateCommand(ID_EXPORT_PLAYER_FILE).IsEnabled());

    const QString path = scoreDir.filePath(QStringLiteral("Saved.tqb"));
    ui().AnswerFileDialog(path);
    // Saving an untitled document asks for a path through the file dialog. After the save, the
    // document takes that path as its name.
    EXPECT_TRUE(app->RouteCommand(ID_FILE_SAVE));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(frame->GetActiveFrame()->GetDocument().GetPathName(), path);
}

TEST_F(MainFrameTest, StatusBarShowsTheLinkInstrumentAndZoomControls)
{
    QStatusBar* bar = frame->StatusBar();
    ASSERT_NE(bar, nullptr);
    // The status bar's widgets are found by object name, so renaming one breaks this lookup.
    for (const char* name : {"Link to website", "Instrument", "Zoom", "Zoom Slider"})
        EXPECT_NE(bar->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(frame->m_pInstrumentLabel->text(), QStringLiteral(" Bagpipes          "));
    EXPECT_EQ(frame->ZoomPane()->text(), QStringLiteral("100%"));
    EXPECT_EQ(frame->ZoomSlider()->minimum(), 50);
    EXPECT_EQ(frame->ZoomSlider()->maximum(), 300);
    EXPECT_EQ(frame->ZoomSlider()->value(), 100);
    // Six instrument names. Index 2 is the Bb smallpipes, matching the gallery labels checked
    // further down.
    EXPECT_EQ(frame->m_arrInstrumentNames.size(), 6);
    EXPECT_EQ(frame->m_arrInstrumentNames[2], QStringLiteral("Smallpipes Bb"));
    ASSERT_NE(frame->m_pTunePlayer, nullptr);
    ASSERT_NE(frame->m_pAudioEngine, nullptr);
    // With the installed samples the output is ready, and nothing plays.
    EXPECT_TRUE(frame->m_pAudioEngine->IsInitialised());
    EXPECT_FALSE(frame->IsPlaying());
    EXPECT_TRUE(ui().MessageBoxes().empty());

    QStringList opened;
    // The URL opener is replaced, so the website command is seen through the list of opened URLs
    // and no browser starts.
    frame->m_openUrl = [&](const QString& url) { opened << url; };
    EXPECT_TRUE(app->RouteCommand(ID_WEBSITE_LINK));
    EXPECT_EQ(opened, QStringList{CMainFrame::kWebsite});
    EXPECT_TRUE(Update(ID_WEBSITE_LINK).IsEnabled());
    EXPECT_TRUE(Update(ID_INSERT_PAGE).IsEnabled());
}

TEST_F(MainFrameTest, VisualStyleDefaultsToOffice2007BlueAndIsKeptAcrossStarts)
{
    // A fresh start uses look 215, already written to the Workspace key, and its command shows
    // checked.
    EXPECT_EQ(g_nAppLook, 215);
    EXPECT_EQ(WorkspaceKey().ReadDword(QStringLiteral("ApplicationLook"), 0), 215u);
    EXPECT_EQ(Update(215).GetCheck(), 1);

    const QColor blue = frame->Window()->palette().color(QPalette::Window);
    // Routing command 216 switches the look: 216 is radio-checked, 215 is unchecked, the window
    // palette changes and 216 is stored.
    EXPECT_TRUE(app->RouteCommand(216));
    EXPECT_EQ(Update(216).GetCheck(), 1);
    EXPECT_TRUE(Update(216).IsRadio());
    EXPECT_EQ(Update(215).GetCheck(), 0);
    EXPECT_NE(frame->Window()->palette().color(QPalette::Window), blue);
    EXPECT_EQ(WorkspaceKey().ReadDword(QStringLiteral("ApplicationLook"), 0), 216u);

    app.reset();
    // g_nAppLook is zeroed before the restart, so the 216 read back must come from the registry
    // and not from the global left behind.
    g_nAppLook = 0;
    app = MakeAppWithMainFrame(frame);
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_EQ(g_nAppLook, 216);
    EXPECT_EQ(Update(216).GetCheck(), 1);
}

TEST_F(MainFrameTest, AutoZoomAndMarginsToggleAndStayEnabled)
{
    const bool autoZoom = frame->m_bAutoZoom;
    // Auto zoom is toggled twice and must end where it started.
    EXPECT_TRUE(app->RouteCommand(ID_VIEW_AUTO_ZOOM));
    EXPECT_EQ(frame->m_bAutoZoom, !autoZoom);
    EXPECT_TRUE(app->RouteCommand(ID_VIEW_AUTO_ZOOM));
    EXPECT_EQ(frame->m_bAutoZoom, autoZoom);

    // Without a document only the flag changes, for the next drawn page.
    g_bShowMargins = false;
    EXPECT_TRUE(app->RouteCommand(ID_VIEW_MARGINS));
    EXPECT_TRUE(g_bShowMargins);
    EXPECT_EQ(Update(ID_VIEW_MARGINS).GetCheck(), 1);
    EXPECT_TRUE(app->RouteCommand(ID_VIEW_MARGINS));
    EXPECT_FALSE(g_bShowMargins);
    // Both commands stay enabled while no document is open.
    for (int id : {ID_VIEW_MARGINS, ID_VIEW_AUTO_ZOOM})
        EXPECT_TRUE(Update(id).IsEnabled()) << id;
    EXPECT_EQ(Update(ID_VIEW_MARGINS).GetCheck(), 0);
}

TEST_F(MainFrameTest, ZoomDisplayAndSliderReachTheActiveView)
{
    // With no document open, SetZoomPercent updates only the pane and the slider.
    frame->SetZoomPercent(75);
    EXPECT_EQ(frame->ZoomPane()->text(), QStringLiteral("75%"));
    EXPECT_EQ(frame->ZoomSlider()->value(), 75);

    app->OnFileNew();
    CTalvaskerrProView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    auto& doc = frame->GetActiveFrame()->GetDocument();
    ASSERT_FALSE(doc.GetPages().empty());
    // A text area is selected and fit-to-width is turned on, so the slider change can be seen to
    // clear both.
    auto* text = new CTextArea();
    doc.GetPages()[0]->AddChild(text, false);
    view->GetSelection()->Add(text);
    view->m_bFitToWidth = true;

    // Moving the slider to 150 sets the view's zoom to 1.5, turns fit-to-width off and empties the
    // selection.
    frame->ZoomSlider()->setValue(150);
    EXPECT_EQ(frame->ZoomPane()->text(), QStringLiteral("150%"));
    EXPECT_FLOAT_EQ(view->m_fZoom, 1.5f);
    EXPECT_FALSE(view->m_bFitToWidth);
    EXPECT_TRUE(view->GetSelection()->IsEmpty());

    // Showing a zoom the view chose does not zoom it again.
    frame->SetZoomPercent(200);
    EXPECT_FLOAT_EQ(view->m_fZoom, 1.5f);
}

TEST_F(MainFrameTest, ZoomPaneOnlyExplainsThatThereIsNoZoomDialog)
{
    app->OnFileNew();
    const float zoom = frame->GetActiveView()->m_fZoom;
    // Clicking the pane shows one message box and changes neither the zoom nor the pane text,
    // which stays the view's zoom as a whole percent.
    ui().AnswerMessageBox(IDOK);
    frame->ZoomPane()->click();
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);
    EXPECT_EQ(ui().MessageBoxes()[0].text, QStringLiteral("Zoom dialog not yet implemented."));
    EXPECT_EQ(frame->GetActiveView()->m_fZoom, zoom);
    EXPECT_EQ(frame->ZoomPane()->text(), QString::asprintf("%d%%", int(zoom * 100.0f)));
}

TEST_F(MainFrameTest, AreaCommandsAreCheckedForTheArmedAreaClass)
{
    // No score view: enabled, check mark left as it is.
    const CmdUI none = Update(ID_INSERT_TEXT);
    EXPECT_TRUE(none.IsEnabled());
    EXPECT_FALSE(none.IsCheckSet());

    app->OnFileNew();
    CTalvaskerrProView* view = frame->GetActiveView();
    // With the image area class armed, only ID_INSERT_IMAGE is checked. Every insert command is
    // enabled and has its check set explicitly, even those at 0.
    view->m_pArmedAreaClass = RUNTIME_CLASS(CImageArea);
    const std::pair<int, int> expected[] = {{ID_INSERT_TEXT, 0},
                                            {ID_INSERT_MUSIC, 0},
                                            {ID_INSERT_IMAGE, 1},
                                            {ID_INSERT_ABBREVIATION, 0}};
    for (auto [id, check] : expected) {
        const CmdUI state = Update(id);
        EXPECT_TRUE(state.IsEnabled()) << id;
        EXPECT_TRUE(state.IsCheckSet()) << id;
        EXPECT_EQ(state.GetCheck(), check) << id;
    }
    view->m_pArmedAreaClass = nullptr;
}

TEST_F(MainFrameTest, PaletteCommandsFollowTheArmedItemAndTheLock)
{
    // With no document the palettes are disabled, and their check is left unset.
    EXPECT_FALSE(Update(ID_PALETTE_NOTES).IsEnabled());
    EXPECT_FALSE(Update(ID_PALETTE_NOTES).IsCheckSet());

    // With palette sizes 7, 24 and 36, the armed item picks its palette by running totals: 0 to 6
    // notes, 7 to 30 doublings, 31 to 66 embellishments, and 67 onward piobaireachd. Item -1
    // checks none.
    frame->m_nNotesCount = 7;
    frame->m_nDoublingsCount = 24;
    frame->m_nEmbellishmentsCount = 36;
    app->OnFileNew();
    CTalvaskerrProView* view = frame->GetActiveView();
    const int palettes[] = {ID_PALETTE_NOTES, ID_PALETTE_DOUBLINGS,
                            ID_PALETTE_EMBELLISHMENTS, ID_PALETTE_PIOBAIREACHD};
    // Armed item and the palette it checks (-1 none).
    const std::pair<int, int> cases[] = {{-1, -1}, {0, 0}, {6, 0}, {7, 1}, {30, 1}, {31, 2}, {66, 2}, {67, 3}, {200, 3}};
    for (auto [item, checked] : cases) {
        view->m_nArmedPaletteItem = item;
        for (int p = 0; p < 4; ++p) {
            const CmdUI state = Update(palettes[p]);
            EXPECT_TRUE(state.IsEnabled()) << item;
            EXPECT_EQ(state.GetCheck(), p == checked ? 1 : 0) << "item " << item << " palette " << p;
        }
    }
    // Locking the document disables all four palettes, whatever item is armed.
    frame->GetActiveFrame()->GetDocument().m_bLocked = 1;
    for (int id : palettes)
        EXPECT_FALSE(Update(id).IsEnabled()) << id;
    view->m_nArmedPaletteItem = -1;
}

TEST_F(MainFrameTest, QuickStartIsOfferedOnceWhileNoDocumentIsActive)
{
    int shown = 0;
    // The quick start hook counts showings. Two timer ticks with no document show it only once.
    frame->m_showQuickStart = [&] { ++shown; };
    frame->StartQuickStartTimer();
    frame->OnTimer(CMainFrame::kQuickStartTimer);
    frame->OnTimer(CMainFrame::kQuickStartTimer);
    EXPECT_EQ(shown, 1);

    // After a new document, a tick shows nothing more, and the shown flag is cleared.
    app->OnFileNew();  // re-arms the timer
    frame->OnTimer(CMainFrame::kQuickStartTimer);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(frame->m_bQuickStartShown);
}

TEST_F(MainFrameTest, WindowTitleNamesTheActiveDocument)
{
    // With no document the title is the bare program name. An opened score puts its file name and
    // a dash before it.
    EXPECT_EQ(frame->Window()->windowTitle(), QStringLiteral("TalvaskerrPro"));
    const QString score = MakeScore(QStringLiteral("Strathspey.tqb"));
    ui().AnswerFileDialog(score);
    app->OnFileOpen();
    EXPECT_EQ(frame->Window()->windowTitle(), QStringLiteral("Strathspey.tqb - TalvaskerrPro"));
}

TEST_F(MainFrameTest, EditCommandsReachTheActiveView)
{
    app->OnFileNew();
    CTalvaskerrProDoc& document = frame->GetActiveFrame()->GetDocument();
    // Copy stays disabled until something is selected. Selecting the page enables the command and
    // lets it route.
    EXPECT_FALSE(app->UpdateCommand(ID_EDIT_COPY).IsEnabled());
    frame->GetActiveFrame()->GetActiveView()->SelectionAdd(document.GetPages()[0]);
    EXPECT_TRUE(app->UpdateCommand(ID_EDIT_COPY).IsEnabled());
    EXPECT_TRUE(app->RouteCommand(ID_EDIT_COPY));
}

}  // namespace

namespace {

TEST_F(MainFrameTest, PictureOfTwoOpenDocuments)
{
    TestSupport::RegisterBuildFonts();
    app->OnFileNew();
    app->OnFileNew();
    QMainWindow* window = frame->Window();
    window->showNormal();
    // Two new documents are shown in a 900 by 700 window and grabbed as 32-bit RGB pixels.
    window->resize(900, 700);
    QCoreApplication::processEvents();
    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The active view paints its grey surround and the white page inside the tab.
    const QRect viewArea = frame->GetActiveFrame()->GetActiveView()->geometry();
    EXPECT_FALSE(viewArea.isEmpty());
    // Exact pixel values are counted over the whole window. At least one surround pixel must
    // match, and white must cover more than a quarter of the window.
    int grey = 0, white = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            grey += picture.pixel(x, y) == 0xFF646464u;
            white += picture.pixel(x, y) == 0xFFFFFFFFu;
        }
    EXPECT_GT(grey, 0);
    EXPECT_GT(white, picture.width() * picture.height() / 4);
    TestSupport::SavePicture(picture, QStringLiteral("app-main-frame"));
}

}  // namespace

namespace {

TEST_F(MainFrameTest, ImportedBwwTuneIsReadWhenItsViewFirstPaints)
{
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QString corpus = TestSupport::CorpusDir();
    TestSupport::RegisterBuildFonts();
    const QString tune = corpus + QStringLiteral("/LimePipes-go__scotland_the_brave.bww");
    ASSERT_TRUE(QFile::exists(tune));

    // OnImportBww only makes the document and one empty page. The tune is not read yet.
    ui().AnswerFileDialog(tune);
    app->OnImportBww();
    ASSERT_EQ(frame->Frames().size(), 1u);
    auto& document = frame->Frames()[0]->GetDocument();
    ASSERT_EQ(document.GetPageCount(), 1);
    EXPECT_TRUE(document.GetPages()[0]->GetChildren().empty());

    frame->Window()->showNormal();
    // Up to five repaints, each followed by processed events, stopping once the page has children,
    // because the tune is read only when the view first paints.
    for (int i = 0; i < 5 && document.GetPages()[0]->GetChildren().empty(); ++i) {
        frame->Frames()[0]->GetActiveView()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    // Once the tune is read, the frame's pending import path is emptied and the document holds a
    // playable tune.
    EXPECT_TRUE(frame->m_strImportPath.isEmpty());
    EXPECT_FALSE(document.GetPages()[0]->GetChildren().empty());
    EXPECT_TRUE(document.HasPlayableTune());
    EXPECT_EQ(ui().UnscriptedCount(), 0);
}

 TEST_F(MainFrameTest, TempoEditAndSliderSetTheDocumentsTempo)
{
    app->OnFileNew();
    CTalvaskerrProDoc& doc = frame->GetActiveFrame()->GetDocument();
    doc.SetModifiedFlag(false);
    struct Case {
        const char* typed;
        int tempo;  // in the document afterwards
        const char* shown;
    };
    // Typed text is read for its leading number, ignoring spaces, a plus sign and trailing
    // letters. Fractions drop to whole numbers (90.6 gives 90), and the result is held to the
    // slider's range (400 gives 200, 12.5 gives 20). Text with no digits, or a value of zero or
    // less, keeps 96. The edit always shows the result followed by bpm.
    const Case cases[] = {{"120", 120, "120 bpm"}, {" 74 bpm", 74, "74 bpm"},
                          // The slider's range, and its whole numbers.
                          {"400", 200, "200 bpm"}, {"12.5", 20, "20 bpm"}, {"90.6", 90, "90 bpm"},
                          {"+96x", 96, "96 bpm"},
                          // No digits or no positive tempo: the tempo in force stays and is shown again.
                          {"bpm", 96, "96 bpm"}, {"-5", 96, "96 bpm"}, {"0", 96, "96 bpm"}};
    for (const Case& c : cases) {
        frame->m_pTempoEdit->SetEditText(QString::fromLatin1(c.typed));
        frame->OnTempo();
        EXPECT_EQ(doc.m_nTempo, c.tempo) << c.typed;
        EXPECT_EQ(frame->m_pTempoSlider->GetPos(), c.tempo) << c.typed;
        EXPECT_EQ(frame->m_pTempoEdit->GetEditText(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // The typed values changed the tempo, so the document is marked modified.
    EXPECT_TRUE(doc.IsModified());

    doc.SetModifiedFlag(false);
    // Setting the slider to the tempo already in force, 96, leaves the document unmodified.
    // Setting it to 80 changes the tempo, the edit text and the modified flag.
    frame->m_pTempoSlider->SetPos(96);
    frame->OnTempoSlider();
    EXPECT_FALSE(doc.IsModified());  // unchanged
    frame->m_pTempoSlider->SetPos(80);
    frame->OnTempoSlider();
    EXPECT_EQ(frame->m_pTempoEdit->GetEditText(), QStringLiteral("80 bpm"));
    EXPECT_EQ(doc.m_nTempo, 80);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(MainFrameTest, LoopSinglePlayAndPartReachThePlayer)
{
    app->OnFileNew();
    CTunePlayer& player = *frame->m_pTunePlayer;
    frame->m_bWasPlaying = true;
    // Turning loop on also sets the player's loop and clears m_bWasPlaying.
    frame->OnLoop();
    EXPECT_TRUE(frame->m_bLoop);
    EXPECT_TRUE(player.IsLoop());
    EXPECT_FALSE(frame->m_bWasPlaying);
    EXPECT_EQ(Update(ID_PLAY_LOOP).GetCheck(), 1);

    frame->OnSinglePlay();  // this play only: the Loop check stays
    EXPECT_FALSE(player.IsLoop());
    EXPECT_TRUE(frame->m_bLoop);

    // Two more toggles return loop to on. TurnLoopOff then clears it in both the frame and the
    // player.
    frame->OnLoop();
    frame->OnLoop();
    EXPECT_TRUE(player.IsLoop());
    frame->TurnLoopOff();
    EXPECT_FALSE(frame->m_bLoop);
    EXPECT_FALSE(player.IsLoop());

    // The played part is the combo item less one: item 2 plays part 1, and item 0 gives -1.
    frame->m_pPartCombo->SelectItem(2);
    frame->OnSelectPart();
    EXPECT_EQ(frame->m_nPlayPart, 1);
    frame->m_pPartCombo->SelectItem(0);
    frame->OnSelectPart();
    EXPECT_EQ(frame->m_nPlayPart, -1);
}

TEST_F(MainFrameTest, LockTogglesTheDocumentsLockWithoutModifyingIt)
{
    // With no document the lock is disabled and unchecked.
    CmdUI none = Update(ID_TOOLS_LOCK);
    EXPECT_FALSE(none.IsEnabled());
    EXPECT_EQ(none.GetCheck(), 0);

    app->OnFileNew();
    CTalvaskerrProDoc& doc = frame->GetActiveFrame()->GetDocument();
    doc.SetModifiedFlag(false);
    // Locking sets both the document's flag and the global g_bTuneLocked, yet it does not count as
    // an edit.
    frame->OnLock();
    EXPECT_EQ(doc.m_bLocked, 1);
    EXPECT_TRUE(g_bTuneLocked);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(Update(ID_TOOLS_LOCK).GetCheck(), 1);
    // Without instrument samples nothing is playable, so the lock stays put.
    EXPECT_FALSE(Update(ID_TOOLS_LOCK).IsEnabled());
    for (int id : {ID_PLAY_LOOP, ID_PLAY_SINGLE, ID_PLAY_PART, ID_PLAY_TEMPO, ID_PLAY_TEMPO_SLIDER})
        EXPECT_FALSE(Update(id).IsEnabled()) << id;
    frame->OnLock();
    EXPECT_EQ(doc.m_bLocked, 0);
    EXPECT_FALSE(g_bTuneLocked);
}

TEST_F(MainFrameTest, SoundingNoteIsDrawnOrangeRedThenGetsItsColourBack)
{
    CNoteEx loose;
    // Without a document the highlight is ignored, and the note is not marked as sounding.
    frame->OnNoteHighlight(&loose, true);  // no document: nothing
    EXPECT_FALSE(loose.IsSounding());

    app->OnFileNew();
    CTalvaskerrProView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    // A music area is laid out on the page, and one crotchet is placed in its first bar. The play
    // sequence is then rebuilt and bound to the player, so this note is one that the player's
    // records play.
    auto* music = new CStaveArea;
    view->GetDocument()->GetPages()[0]->AddChild(music, false);
    music->SetRect(0.5f, 1.4f, 7.0f, 2.2f);
    music->InitLayout();
    CBarEx* bar = music->GetStaveGroup(0)->GetStave(0)->GetBar(0);
    auto* note = new CNoteEx(CNoteEx::Crotchet);
    bar->AddChild(note, false);
    bar->PlaceNote(note, bar->GetRect().x + 0.3f, bar->GetRect().y);
    view->RebuildPlaySequence();
    frame->BindPlayer(view->GetPlaySequence(), nullptr);

    // Turning the highlight on gives the note kSoundingOrangeRed. Turning it off restores the
    // colour it had before.
    const Argb before = note->GetColour();
    frame->OnNoteHighlight(note, true);
    EXPECT_TRUE(note->IsSounding());
    EXPECT_EQ(note->GetColour(), CNoteBase::kSoundingOrangeRed);
    frame->OnNoteHighlight(note, false);
    EXPECT_FALSE(note->IsSounding());
    EXPECT_EQ(note->GetColour(), before);
    frame->OnNoteHighlight(nullptr, true);  // ignored
    // A queued notice of a note no record plays (an edit may have destroyed
    // it) is dropped.
    frame->OnNoteHighlight(&loose, true);
    EXPECT_FALSE(loose.IsSounding());
}

TEST_F(MainFrameTest, TransportWaitsForASoundOutputAndStopEndsThePlayTimer)
{
    app->OnFileNew();
    // With a new, empty score all four transport commands are disabled.
    for (int id : {ID_PLAY_PLAY, ID_PLAY_STOP, ID_PLAY_REWIND, ID_PLAY_PAUSE})
        EXPECT_FALSE(Update(id).IsEnabled()) << id;
    // Stop halts a running play timer and clears the was-playing flag, even though nothing is
    // playing.
    frame->m_pPlayTimer->start(10);
    frame->m_bWasPlaying = true;
    frame->OnStop();
    EXPECT_FALSE(frame->m_pPlayTimer->isActive());
    EXPECT_FALSE(frame->m_bWasPlaying);
    EXPECT_FALSE(frame->IsPlaying());
}

TEST_F(MainFrameTest, StopEndsAPauseSoTheNextPlayStartsAfresh)
{
    app->OnFileNew();
    // Pause leaves the stopwatch paused, and stop must end that pause.
    frame->OnPause();
    ASSERT_TRUE(frame->m_StopWatch.IsPaused());
    frame->OnStop();  // as when another view is activated during the pause
    EXPECT_FALSE(frame->m_StopWatch.IsPaused());
}

TEST_F(MainFrameTest, ChoosingAnInstrumentShowsItAndRemakesTheSoundOutput)
{
    // Gallery items 1, 5 and 2 give the labels Chanter, Smallpipes-D and Smallpipes-Bb, each with
    // a space on both sides.
    frame->m_pInstrumentGallery->SelectItem(1);
    frame->OnInstrument();
    EXPECT_EQ(frame->m_pInstrumentLabel->text(), QStringLiteral(" Chanter "));
    // The output is made again for the chanter's samples.
    ASSERT_NE(frame->m_pAudioEngine, nullptr);
    EXPECT_TRUE(frame->m_pAudioEngine->IsInitialised());

    frame->m_pInstrumentGallery->SelectItem(5);
    frame->OnInstrument();
    EXPECT_EQ(frame->m_pInstrumentLabel->text(), QStringLiteral(" Smallpipes-D "));
    frame->m_pInstrumentGallery->SelectItem(2);
    frame->OnInstrument();
    EXPECT_EQ(frame->m_pInstrumentLabel->text(), QStringLiteral(" Smallpipes-Bb "));
}

// Play stays off without samples, but never without a word: the start and
// every choice of an instrument whose set cannot be read say which file and
// what is wrong with it; a set that reads says nothing.
TEST_F(MainFrameTest, AnInstrumentWhoseSamplesCannotBeReadIsTold)
{
    // A shared data folder of this test's own, without samples.
    app.reset();
    ImageLibraryScope noSamples(false);
    // The app is remade inside the scope with no samples, after the message box log is cleared, so
    // the one box expected is the startup one.
    ui().Clear();
    app = MakeAppWithMainFrame(frame);
    ASSERT_TRUE(app->InitInstance({}));
    const QString folder = QDir::toNativeSeparators(Folders::InstrumentSamples());
    // Builds the expected text from the instrument name, the native samples folder with the file
    // name added, and what is wrong with the file.
    auto message = [&](const QString& instrument, const QString& file, const QString& wrong) {
        return QStringLiteral("The %1 samples cannot be read: %2%3 %4.\n\nTunes cannot be played on the %1 until its "
                              "samples are installed again.")
            .arg(instrument, folder, file, wrong);
    };
    const QString missing = QStringLiteral("is missing or cannot be read");
    // At the start (this test's set-up): the bagpipes.
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);
    EXPECT_EQ(ui().MessageBoxes()[0].text, message("Bagpipes", "bp1.wav", missing));

    // The chanter's set, its third file cut short.
    QDir().mkpath(Folders::InstrumentSamples());
    // Nine chanter samples are copied from the build's sample folder, replacing any already there.
    // Then ch3 is cut to 40000 bytes, under the 512 KB the message asks for.
    for (int n = 1; n <= 9; ++n) {
        const QString name = QStringLiteral("ch%1.wav").arg(n);
        QFile::remove(Folders::InstrumentSamples() + name);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TVQ_SAMPLES_DIR "/") + name, Folders::InstrumentSamples() + name));
    }
    QFile third(Folders::InstrumentSamples() + QStringLiteral("ch3.wav"));
    ASSERT_TRUE(third.open(QIODevice::ReadWrite));
    ASSERT_TRUE(third.resize(40000));
    third.close();

    const struct {
        int item;
        QString message;
    } choices[] = {
        {1, message("Chanter", "ch3.wav", "is not 44100 Hz 16-bit stereo sound of at least 512 KB")},
        {5, message("Smallpipes-D", "spd1.wav", missing)},
    };
    // Each choice clears earlier boxes first, so exactly one box per choice: the chanter blames
    // ch3, and Smallpipes-D finds its first file missing.
    for (const auto& choice : choices) {
        ui().Clear();
        frame->m_pInstrumentGallery->SelectItem(choice.item);
        frame->OnInstrument();
        ASSERT_EQ(ui().MessageBoxes().size(), 1u);
        EXPECT_EQ(ui().MessageBoxes()[0].text, choice.message);
    }

    // With ch3 restored, the chanter loads without any message and the player reports itself
    // loaded.
    ASSERT_TRUE(QFile::remove(third.fileName()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TVQ_SAMPLES_DIR "/ch3.wav"), third.fileName()));
    ui().Clear();
    frame->m_pInstrumentGallery->SelectItem(1);
    frame->OnInstrument();
    EXPECT_TRUE(ui().MessageBoxes().empty());
    EXPECT_TRUE(frame->m_pTunePlayer->IsLoaded());
    // The app is destroyed here, before the samples scope ends at the close of the test.
    app.reset();
}

TEST_F(MainFrameTest, WaveExportNamesItsFileAfterTheDocument)
{
    const std::pair<const char*, const char*> names[] = {
        {"/pipes/Tune.tqb", "Tune.wav"}, {"", "wav"}, {"/pipes/Reel", "Rwav"}};
    // Expected names: Tune.tqb gives Tune.wav, and an empty path gives wav.
    for (auto [path, name] : names)
        EXPECT_EQ(CMainFrame::WaveFileName(QString::fromLatin1(path)), QString::fromLatin1(name)) << path;
    const std::pair<const char*, const char*> paths[] = {
        {"/out/Tune", "/out/Tune.wav"}, {"/out/Tune.wav", "/out/Tune.wav"}, {"/out/Tune.WAV", "/out/Tune.WAV.wav"}};
    // WaveFilePath adds .wav unless the name already ends in lower-case .wav, so Tune.WAV becomes
    // Tune.WAV.wav.
    for (auto [chosen, path] : paths)
        EXPECT_EQ(CMainFrame::WaveFilePath(QString::fromLatin1(chosen)), QString::fromLatin1(path)) << chosen;

    app->OnFileNew();
    // Cancelling the export's file dialog ends the export without raising any further dialog.
    ui().CancelFileDialog();
    frame->OnExportWav();
    EXPECT_EQ(ui().UnscriptedCount(), 0);
}

}  // namespace
