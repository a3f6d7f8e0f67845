#pragma once
// The program's main window: the ribbon with its application button and
// panel images, tabs holding the open documents' child frames, the status
// bar with the website link, the instrument's name and the zoom controls,
// the visual style, the auto-zoom and page-margin options and the states of
// the area and palette commands. It owns the tune player and the movement
// palettes for its whole life, and holds the ribbon elements that other
// parts of the program read and set (tempo, instrument, part, the palette
// galleries with their item counts). Files dropped on it are opened, and
// the settings are saved as it closes.
//
// The ribbon is an embedded widget: the window that shows it hands it back
// (setParent(nullptr)) before that window is destroyed.

#include "app/AppMainFrame.h"
#include "app/RibbonApplicationButton.h"
#include "app/RibbonBar.h"
#include "app/RibbonTable.h"
#include "app/TVQToolbar.h"
#include "app/ToolbarImages.h"
#include "document/CommandIds.h"
#include "model/ScoreViewHook.h"
#include "platform/CommandTarget.h"
#include "playback/StopWatch.h"

#include <QImage>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CChildFrame;
struct ClassInfo;
class CTalvaskerrProApp;
class CTalvaskerrProView;
class CTalvaskerrProDoc;
class CAudioEngine;
class GuideWindow;
class CTunePlayer;
class QLabel;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QSlider;
class QStatusBar;
class QTimer;
class QToolButton;
class RibbonButton;
class RibbonCategory;
class RibbonComboBox;
class RibbonEdit;
class RibbonGallery;
class RibbonPanel;
class RibbonSlider;

// The current visual style id, kept in the framework profile as "ApplicationLook".
extern int g_nAppLook;

class CMainFrame : public AppMainFrame, public CommandTarget {
public:
    static constexpr int kDefaultAppLook = ID_VIEW_APPLOOK_OFF_2007_BLUE;
    static constexpr int kQuickStartTimer = 3773;
    // The tempos the tempo slider offers, and the tempo edit takes.
    static constexpr int kMinTempo = 20;
    static constexpr int kMaxTempo = 200;
    // How long a message stays in the status bar over the website link.
    static constexpr int kStatusMessageMs = 20000;
    static const QString kWebsite;
    static const QString kInstrumentLabelText;  // " Bagpipes          "

    // Without the application the frame only builds its ribbon (for tests).
    CMainFrame();
    explicit CMainFrame(CTalvaskerrProApp& app);
    ~CMainFrame() override;

    // Lays out the whole ribbon; called once while the frame is created.
    void BuildRibbon();
    void BuildMainPanel();
    void BuildInsertCategory();
    void BuildCategory(int index);  // RibbonTable::CategoryIndex

    // A bitmap resource by its number (":/bitmaps/<n>.png"); replaceable for tests.
    static QImage LoadBitmap(int id);
    static inline std::function<QImage(int)> s_bitmapLoader;

    bool LoadFrame() override;
    void ShowMaximized() override;
    void DragAcceptFiles(std::function<void(const QString&)> open) override;
    void StartQuickStartTimer() override;
    Document* GetActiveDocument() const override;
    CommandRouter::Route CommandRoute() override;
    void UpdateFrameTitles(Document& document) override;
    bool CreateDocFrame(Document& document) override;
    void ActivateDocFrame(Document& document) override;
    void ActivateFrame(CChildFrame* frame);
    // Close: the document's last window asks to save a modified document;
    // then every window of the document closes.
    void CloseDocument(CTalvaskerrProDoc& document);
    // New Window: another window with its own view on the active document.
    void OnWindowNew();
    // The Windows dialog: the open windows to activate, save or close.
    void OnWindowManager();
    // Opens the user guide (F1, and Help in the Help button's menu) in the
    // desktop's web browser, or in a window of the program when there is none.
    void OnHelpFile();
    // That window while it is open; null otherwise.
    GuideWindow* GetGuideWindow() const;

    // MainFrameHook.
    // The audio output's buffer exists and plays.
    bool IsPlaying() const override;
    void SetZoomDisplay(int percent) override { SetZoomPercent(percent); }
    void UpdateAllViews() override;
    void BindPlayer(CPlaySequence* sequence, PlaySelection* selection) override;
    // The tempo edit shows the text and the tempo slider moves to bpm.
    void SetTempoDisplay(const QString& text, int bpm) override;
    void TurnLoopOff() override;
    void OnStop() override;
    void OnNoteHighlight(CNoteEx* note, bool on) override;
    void KillPlayTimer() override;
    // The template of a combined palette index; null outside the list.
    CNoteBase* GetPaletteTemplate(int combinedIndex) const override;
    // The combined index of the item last chosen in the gallery of a palette
    // insert command, which its gallery button then shows; -1 for none.
    int ChoosePaletteItem(int insertCommandId) override;
    // The views of the open windows (not those closing) whose document holds
    // the object.
    std::vector<ScoreViewHook*> ViewsShowing(const CTVQObj* obj) const override;
    std::vector<ScoreViewHook*> ViewsOf(const ScoreDocument* document) const override;

    QMainWindow* Window() const;
    CChildFrame* GetActiveFrame() const;
    std::vector<CChildFrame*> Frames() const;
    // The windows of a document, in tab order.
    std::vector<CChildFrame*> FramesOf(const Document& document) const;
    // The active frame's score view and score document; null for none.
    CTalvaskerrProView* GetActiveView() const;
    CTalvaskerrProDoc* GetActiveScoreDocument() const;

    // The zoom slider goes to the percentage and the zoom pane shows it.
    void SetZoomPercent(int percent);

    void OnApplicationLook(int id);
    void OnUpdateApplicationLook(CmdUI& cmdUI) const;
    void OnAutoZoom();
    void OnUpdateAutoZoom(CmdUI& cmdUI) const;
    void OnMargins();
    void OnUpdateMargins(CmdUI& cmdUI) const;
    void OnUpdateInsertArea(CmdUI& cmdUI, const ClassInfo* areaClass) const;
    // Palette 0 Notes, 1 Doublings, 2 Embellishments, 3 Piobaireachd.
    void OnUpdatePalette(CmdUI& cmdUI, int palette) const;
    void OnWebsiteLink();
    void OnZoomSlider();
    void OnZoomPane();

    // The sound output works and is quiet, and the player holds a sample set
    // and the sequence of a document with a tune to play.
    bool IsPlayable() const;
    void OnPlay();
    void OnUpdatePlay(CmdUI& cmdUI);
    void OnRewind() override;
    void OnPause();
    // The play-position timer: the note highlight follows the play clock.
    void OnPlayTimer();
    void OnInstrument();
    void SelectBagpipes();
    void SelectChanter();
    void SelectSmallpipes(char key);  // 0 for B-flat, else 'a', 'c' or 'd'
    void OnExportWav();
    // The WAVE file proposed for a document's path, and the chosen path
    // with ".wav" added unless it ends so.
    static QString WaveFileName(const QString& documentPath);
    static QString WaveFilePath(const QString& chosen);
    void OnTempo();
    void OnTempoSlider();
    void OnUpdateTempo(CmdUI& cmdUI) const;
    void OnSelectPart();
    // Offers the parts of the active score in the part combo.
    void OnUpdateSelectPart(CmdUI& cmdUI);
    // The part combo lists "All" and the given number of parts; a choice
    // beyond them becomes "All".
    void OfferParts(int parts);
    void OnSinglePlay();
    void OnLoop();
    void OnUpdateLoop(CmdUI& cmdUI) const;
    void OnLock();
    void OnUpdateLock(CmdUI& cmdUI) const;
    // The frame's timers: the quick-start timer offers the dialog once while
    // no document is active.
    void OnTimer(int id);

    // The status bar's elements.
    QStatusBar* StatusBar() const { return m_wndStatusBar; }
    QLabel* WebsiteLink() const { return m_pWebsiteLink; }
    QToolButton* ZoomPane() const { return m_pZoomPane; }
    QSlider* ZoomSlider() const { return m_pZoomSlider; }

    // Opens an address (or a local file's URL) in the user's browser;
    // replaceable for tests.
    std::function<void(const QString&)> m_openUrl;
    // Starts the desktop's web browser on an address; false when there is
    // none. Replaceable for tests.
    std::function<bool(const QString&)> m_openInBrowser;
    // Shows the quick-start dialog; set by the part of the program that has one.
    std::function<void()> m_showQuickStart;

    RibbonBar m_wndRibbonBar;
    RibbonApplicationButton m_MainButton;
    ToolbarImages m_PanelImages;  // 16 x 16 panel icons
    QStatusBar* m_wndStatusBar = nullptr;  // owned by the window
    bool m_bFollowPlay = true;
    QTimer* m_pQuickStartTimer = nullptr;  // owned by the window; waits to show the quick start
    bool m_bQuickStartShown = false;
    // Null until the window is created; the audio output goes before the
    // player, because its refill thread uses the player.
    std::unique_ptr<CTunePlayer> m_pTunePlayer;
    std::unique_ptr<CAudioEngine> m_pAudioEngine;
    CStopWatch m_StopWatch;           // the play clock
    QTimer* m_pPlayTimer = nullptr;   // owned by the window; follows the play position
    std::unique_ptr<CTVQToolbar> m_pPalettes;    // null until the ribbon is built
    // Ribbon elements, owned by the ribbon.
    RibbonEdit* m_pTempoEdit = nullptr;
    RibbonSlider* m_pTempoSlider = nullptr;
    RibbonGallery* m_pInstrumentGallery = nullptr;
    RibbonComboBox* m_pPartCombo = nullptr;
    RibbonGallery* m_pNotesGallery = nullptr;
    RibbonGallery* m_pDoublingsGallery = nullptr;
    RibbonGallery* m_pEmbellishmentsGallery = nullptr;
    RibbonGallery* m_pPiobaireachdGallery = nullptr;
    QLabel* m_pInstrumentLabel = nullptr;  // in the status bar
    bool m_bLoop = false;
    bool m_bWasPlaying = false;
    float m_fFollowStaveY = 0.0f;
    int m_nPlayPart = -1;  // all parts
    // The Insert category's own images come first in its large images, the
    // palettes' item pictures after them; the four counts divide the
    // palettes' combined button list.
    int m_nInsertImageCount = 0;
    int m_nNotesCount = 0;
    int m_nDoublingsCount = 0;
    int m_nEmbellishmentsCount = 0;
    int m_nPiobaireachdCount = 0;
    QStringList m_arrInstrumentNames;  // index = instrument number

private:
    class MainWindow;
    // The ribbon's panels and elements from its table.
    void AddPanels(RibbonCategory* category, const RibbonTable::Category& table);
    void AddElement(RibbonCategory* category, RibbonPanel* panel, const RibbonTable::Element& element);
    static RibbonButton* MakeButton(const RibbonTable::Element& element);
    // One palette's gallery in the Notation panel, its pictures appended to
    // the category's large strip after those of the palettes before it.
    RibbonGallery* AddPaletteGallery(RibbonCategory* category, const RibbonTable::Element& element);
    RibbonEdit* AddTempoEdit(const RibbonTable::Element& element);
    RibbonSlider* AddTempoSlider(const RibbonTable::Element& element);
    RibbonGallery* AddInstrumentGallery(const RibbonTable::Element& element);
    RibbonComboBox* AddPartCombo(const RibbonTable::Element& element);
    // A palette's gallery and where its items stand among all palettes' items.
    struct Palette {
        RibbonGallery* gallery = nullptr;
        int first = 0, count = 0;
    };
    Palette PaletteOf(int insertCommandId) const;
    void BuildAccelerators();
    bool CreateStatusBar();
    void MapCommands();
    void MapTransportCommands();
    void MapPlayCommands();
    void MapInstrumentAndExportCommands();
    void ShowInstrument(int image, const QString& text);
    void RecreateAudioEngine();
    // Tells the user when the instrument's sample set could not be read, so
    // that Play stays off with a word rather than without one.
    void ReportSampleSet(const QString& instrument) const;
    // The player takes the active view's sequence unless it holds a usable one.
    void BindPlayerToActiveView();
    // The active views of the windows not closing that are wanted, in window order.
    std::vector<ScoreViewHook*> OpenViewsWhere(const std::function<bool(const CTalvaskerrProView&)>& wanted) const;
    // Pauses a running output, or resumes a paused one.
    void TogglePause();
    // Loop mode will restart the play that has just ended.
    bool IsLoopRestarting() const;
    void OnSubWindowActivated(QMdiSubWindow* window);
    CChildFrame* AddFrame(CTalvaskerrProDoc& document);
    // A window has gone: its document closes with its last window.
    void OnFrameClosed(CChildFrame& frame);
    void ConnectRecentFiles();
    void UpdateWindowTitle();

    CTalvaskerrProApp* m_pApp = nullptr;
    std::unique_ptr<MainWindow> m_window;
    QMdiArea* m_pMdiArea = nullptr;
    QLabel* m_pWebsiteLink = nullptr;
    QToolButton* m_pZoomPane = nullptr;
    QSlider* m_pZoomSlider = nullptr;
    QPointer<CTalvaskerrProView> m_pActiveView;
    QPointer<GuideWindow> m_pGuideWindow;
};
