/*
 * Implements the application's main frame on a QMainWindow whose tabbed MDI area holds one child
 * frame per document window. Construction reads the saved visual style and maps every command
 * handler. LoadFrame must follow to build the window, ribbon, status bar, shortcuts, timers, tune
 * player and audio engine. Child frames come from AddFrame with Host callbacks that count sibling
 * windows, close whole documents and report frames that have gone. The last frame of a document
 * removes it from the template. Command routing, title numbering, view activation and zoom all
 * start from GetActiveFrame, which falls back to the topmost live window when the area names none.
 */
#include "app/MainFrame.h"

#include "app/ChildFrame.h"
#include "app/GuideWindow.h"
#include "app/QuickStartDlg.h"
#include "app/RibbonMainPanel.h"
#include "app/RibbonRecentFilesList.h"
#include "app/TVQToolbar.h"
#include "app/TalvaskerrProApp.h"
#include "app/WebBrowser.h"
#include "app/WindowsDlg.h"
#include "document/TalvaskerrProDoc.h"
#include "model/AbbreviationArea.h"
#include "model/GlobalFlags.h"
#include "model/ImageArea.h"
#include "model/ScoreViewHook.h"
#include "model/StaveArea.h"
#include "model/TextArea.h"
#include "platform/DocTemplate.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/Ui.h"
#include "playback/AudioEngine.h"
#include "playback/TunePlayer.h"
#include "view/Selection.h"
#include "view/TalvaskerrProView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMimeData>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

// The current look id, shared with other code. The constructor overwrites it from the registry,
// and each OnApplicationLook call stores the new id.
int g_nAppLook = CMainFrame::kDefaultAppLook;

const QString CMainFrame::kWebsite = QStringLiteral("https://www.brevand-software.example/");
const QString CMainFrame::kInstrumentLabelText = QStringLiteral(" Bagpipes          ");

namespace {
const QString kApplicationLook = QStringLiteral("ApplicationLook");
const QString kWorkspace = QStringLiteral("Workspace");
const QString kWebsiteTip = QStringLiteral(
    "Visit the Brevand Software website for more information about our products\nBrevand Software website");

// The user guide, below the shared data folder.
const QString kHelpFile = QStringLiteral("Help/TalvaskerrPro.html");

// Registry path of the workspace settings: the application's profile key split into parts, with
// Workspace appended.
QStringList WorkspacePath()
{
    return Registry::SplitPath(CTalvaskerrProApp::kProfileKey) << kWorkspace;
}

RegKey ProfileKey()
{
    return Registry::Get().OpenKey(WorkspacePath());
}

// The window colours of each visual style; an unknown id keeps the
// Office 2007 look that is in force.
struct LookColours {
    int id;
    QColor window, base, button;
};
// Each entry gives the window, base and button colours for one look command id. Ids outside the
// table leave the palette unchanged.
const LookColours kLooks[] = {
    {210, QColor(0xF0, 0xF0, 0xF0), QColor(0xFF, 0xFF, 0xFF), QColor(0xE1, 0xE1, 0xE1)},
    {211, QColor(0xF7, 0xF6, 0xF3), QColor(0xFF, 0xFF, 0xFF), QColor(0xEC, 0xE9, 0xD8)},
    {212, QColor(0xEC, 0xE9, 0xD8), QColor(0xFF, 0xFF, 0xFF), QColor(0xF4, 0xF3, 0xEE)},
    {213, QColor(0xD6, 0xE5, 0xF5), QColor(0xFF, 0xFF, 0xFF), QColor(0xC3, 0xDA, 0xF9)},
    {214, QColor(0xEE, 0xED, 0xE5), QColor(0xFF, 0xFF, 0xFF), QColor(0xE0, 0xDF, 0xE3)},
    {215, QColor(0xBF, 0xDB, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0xDA, 0xE6, 0xF4)},
    {216, QColor(0x53, 0x53, 0x53), QColor(0xEB, 0xEB, 0xEB), QColor(0x8C, 0x8C, 0x8C)},
    {217, QColor(0xD0, 0xD4, 0xDD), QColor(0xFF, 0xFF, 0xFF), QColor(0xE5, 0xE8, 0xED)},
    {218, QColor(0xC9, 0xD7, 0xE6), QColor(0xFF, 0xFF, 0xFF), QColor(0xDD, 0xE6, 0xF0)},
};

// Linear search over a small table whose ids are all distinct, so the first match is the only one.
const LookColours* FindLook(int id)
{
    for (const LookColours& look : kLooks)
        if (look.id == id)
            return &look;
    return nullptr;
}

QPalette LookPalette(const LookColours& look)
{
    // Starts from the style's standard palette, so the roles not set here keep the style's
    // colours. Without a style, a default QPalette is used.
    QPalette palette = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    palette.setColor(QPalette::Window, look.window);
    palette.setColor(QPalette::Base, look.base);
    palette.setColor(QPalette::Button, look.button);
    // Light text on the dark style. Most ribbon buttons are flat, so their
    // text stands on the window's colour too. Disabled text lies half way to
    // that ground, so that a command without a picture also looks unavailable.
    const QColor text = look.window.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    // Per-channel average of the text and window colours. Example: black text on a window channel
    // of 240 gives 120 in that channel.
    const QColor faint((text.red() + look.window.red()) / 2, (text.green() + look.window.green()) / 2,
                       (text.blue() + look.window.blue()) / 2);
    // Only the text roles change. Active and Inactive get the full-contrast colour, and Disabled
    // gets the faint one.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, role, text);
        palette.setColor(QPalette::Disabled, role, faint);
    }
    return palette;
}
}  // namespace

// The QMainWindow subclass that owns the MDI area. It hands the area back through the reference,
// so the frame holds its pointer before any other setup uses it.
class CMainFrame::MainWindow : public QMainWindow {
public:
    MainWindow(CTalvaskerrProApp& app, QMdiArea*& area) : m_app(app)
    {
        setWindowTitle(QStringLiteral("TalvaskerrPro"));
        area = new QMdiArea(this);
        area->setViewMode(QMdiArea::TabbedView);
        area->setTabsClosable(true);  // a close button on the tabs
        area->setTabsMovable(true);
        area->setDocumentMode(true);  // no document icons on the tabs
        setCentralWidget(area);
        m_area = area;
    }

    // The handler for dropped files, set by DragAcceptFiles. While it is empty, drags are not
    // accepted.
    std::function<void(const QString&)> m_open;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Every document may refuse to close (its save question cancelled).
        m_area->closeAllSubWindows();
        // closeAllSubWindows runs each child frame's closeEvent. A frame that refused stays in the
        // list, and then the main window stays open and custom state is not saved.
        if (!m_area->subWindowList().isEmpty()) {
            event->ignore();
            return;
        }
        m_app.SaveCustomState();
        QMainWindow::closeEvent(event);
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (m_open && event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        // Non-local URLs are skipped; each local file goes to the open handler in drop order.
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                m_open(url.toLocalFile());
        event->acceptProposedAction();
    }

private:
    CTalvaskerrProApp& m_app;
    QMdiArea* m_area = nullptr;
};

// Without an application, this constructor leaves m_pApp null, so a later LoadFrame returns false.
// It also resets the margin and lock flags and maps all command handlers.
CMainFrame::CMainFrame()
    : m_openUrl([](const QString& url) { QDesktopServices::openUrl(QUrl(url)); }),
      m_openInBrowser([](const QString& url) { return WebBrowser::Open(url); }),
      m_arrInstrumentNames{QStringLiteral("Bagpipes"),      QStringLiteral("Chanter"),
                           QStringLiteral("Smallpipes Bb"), QStringLiteral("Smallpipes A"),
                           QStringLiteral("Smallpipes C"),  QStringLiteral("Smallpipes D")}
{
    // ReadDword falls back to the default look when the setting is absent.
    g_nAppLook = int(ProfileKey().ReadDword(kApplicationLook, kDefaultAppLook));
    g_bShowMargins = false;
    g_bTuneLocked = false;
    MapCommands();
    MapTransportCommands();
    MapPlayCommands();
    MapInstrumentAndExportCommands();
}

// Delegates all command mapping to the default constructor, then adds the application and a
// quick-start action that opens the dialog modally.
CMainFrame::CMainFrame(CTalvaskerrProApp& app) : CMainFrame()
{
    m_pApp = &app;
    m_showQuickStart = [this] {
        CQuickStartDlg dialog(*m_pApp);
        dialog.DoModal();
    };
}

CMainFrame::~CMainFrame()
{
    // The timer is null when LoadFrame never ran. Stopping it keeps a quick-start tick from
    // running during teardown.
    if (m_pQuickStartTimer)
        m_pQuickStartTimer->stop();
    // The play timer is stopped before the engine and player it drives are destroyed below.
    KillPlayTimer();
    // The ribbon is our member, not the window's.
    m_wndRibbonBar.setParent(nullptr);
    // The sound stops and the refill thread ends before the views go with
    // the sequences it mixes: a view's own stop reaches this frame only while
    // it is the installed frame, which the application's end undoes first.
    m_pAudioEngine.reset();
    // Child frames close their documents as they go, while the template and
    // the player live; the views let go of the player as they go. A frame
    // already closed but not yet deleted (no event loop ran since) goes
    // here too, before the area it would call back into is half destroyed.
    if (m_pMdiArea)
        for (CChildFrame* frame : m_pMdiArea->findChildren<CChildFrame*>())
            delete frame;
    // Palettes and the tune player go last, after the frames and their views have been deleted
    // above.
    m_pPalettes.reset();
    m_pTunePlayer.reset();
}

// Binds the main frame's own command ids. The frame is the last target on the route that
// CommandRoute builds.
void CMainFrame::MapCommands()
{
    // One handler covers the whole range of look ids; the command id itself is the look passed to
    // OnApplicationLook and stored.
    OnCommandRange(ID_VIEW_APPLOOK_BASIC, ID_VIEW_APPLOOK_OFF_2007_AQUA, [this](int id) { OnApplicationLook(id); });
    OnUpdateRange(ID_VIEW_APPLOOK_BASIC, ID_VIEW_APPLOOK_OFF_2007_AQUA,
                  [this](CmdUI& cmdUI) { OnUpdateApplicationLook(cmdUI); });
    OnCommand(ID_HELP, [this] { OnHelpFile(); });  // F1
    // Exit closes the main window, so it goes through the same document save questions as the
    // close box.
    OnCommand(ID_APP_EXIT, [this] {
        if (m_window)
            m_window->close();
    });
    OnCommand(ID_VIEW_STATUS_BAR, [this] {
        // Toggles visibility; the update handler shows a check while the bar is visible.
        if (m_wndStatusBar)
            m_wndStatusBar->setVisible(m_wndStatusBar->isHidden());
    });
    OnUpdate(ID_VIEW_STATUS_BAR, [this](CmdUI& cmdUI) { cmdUI.SetCheck(m_wndStatusBar && !m_wndStatusBar->isHidden()); });
    OnCommand(ID_VIEW_AUTO_ZOOM, [this] { OnAutoZoom(); });
    OnUpdate(ID_VIEW_AUTO_ZOOM, [this](CmdUI& cmdUI) { OnUpdateAutoZoom(cmdUI); });
    OnCommand(ID_VIEW_MARGINS, [this] { OnMargins(); });
    OnUpdate(ID_VIEW_MARGINS, [this](CmdUI& cmdUI) { OnUpdateMargins(cmdUI); });
    // Both ids are always enabled here. Insert page itself runs in the child frame.
    for (int id : {ID_INSERT_PAGE, ID_WEBSITE_LINK})
        OnUpdate(id, [](CmdUI& cmdUI) { cmdUI.Enable(); });
    OnUpdate(ID_INSERT_TEXT, [this](CmdUI& cmdUI) { OnUpdateInsertArea(cmdUI, RUNTIME_CLASS(CTextArea)); });
    OnUpdate(ID_INSERT_MUSIC, [this](CmdUI& cmdUI) { OnUpdateInsertArea(cmdUI, RUNTIME_CLASS(CStaveArea)); });
    OnUpdate(ID_INSERT_IMAGE, [this](CmdUI& cmdUI) { OnUpdateInsertArea(cmdUI, RUNTIME_CLASS(CImageArea)); });
    OnUpdate(ID_INSERT_ABBREVIATION,
             [this](CmdUI& cmdUI) { OnUpdateInsertArea(cmdUI, RUNTIME_CLASS(CAbbreviationArea)); });
    // The number selects the palette's slice of the armed-item index in OnUpdatePalette: 0 notes,
    // 1 doublings, 2 embellishments, 3 piobaireachd.
    OnUpdate(ID_PALETTE_NOTES, [this](CmdUI& cmdUI) { OnUpdatePalette(cmdUI, 0); });
    OnUpdate(ID_PALETTE_DOUBLINGS, [this](CmdUI& cmdUI) { OnUpdatePalette(cmdUI, 1); });
    OnUpdate(ID_PALETTE_EMBELLISHMENTS, [this](CmdUI& cmdUI) { OnUpdatePalette(cmdUI, 2); });
    OnUpdate(ID_PALETTE_PIOBAIREACHD, [this](CmdUI& cmdUI) { OnUpdatePalette(cmdUI, 3); });
    OnCommand(ID_WEBSITE_LINK, [this] { OnWebsiteLink(); });
    OnCommand(ID_WINDOW_NEW, [this] { OnWindowNew(); });
    // New Window needs an active frame whose document the new window shows.
    OnUpdate(ID_WINDOW_NEW, [this](CmdUI& cmdUI) { cmdUI.Enable(GetActiveFrame() != nullptr); });
    OnCommand(ID_WINDOW_MANAGER, [this] { OnWindowManager(); });
    for (int id : {ID_HELP_FILE, ID_HELP_FINDER, ID_DEFAULT_HELP})
        OnCommand(id, [this] { OnHelpFile(); });
    OnCommand(ID_ZOOM_SLIDER, [this] { OnZoomSlider(); });
    OnCommand(ID_ZOOM_PANE, [this] { OnZoomPane(); });
    // F6 and Shift+F6 reach these through BuildAccelerators. Without an area, nothing happens.
    OnCommand(ID_NEXT_PANE, [this] {
        if (m_pMdiArea)
            m_pMdiArea->activateNextSubWindow();
    });
    OnCommand(ID_PREV_PANE, [this] {
        if (m_pMdiArea)
            m_pMdiArea->activatePreviousSubWindow();
    });
}

// Builds the window and its MDI area first, because the activation connection, ribbon, status bar,
// shortcuts and timers all hang off them. The tune player is made before the audio engine, which
// is given its pointer.
bool CMainFrame::LoadFrame()
{
    if (!m_pApp)
        return false;
    m_window = std::make_unique<MainWindow>(*m_pApp, m_pMdiArea);
    // Each activation refreshes the title and the active view. The connection's context is the
    // window, so it ends when the window goes.
    QObject::connect(m_pMdiArea, &QMdiArea::subWindowActivated, m_window.get(),
                     [this](QMdiSubWindow* window) { OnSubWindowActivated(window); });
    m_window->setWindowIcon(QIcon(QPixmap::fromImage(LoadBitmap(128))));
    OnApplicationLook(g_nAppLook);
    BuildRibbon();
    ConnectRecentFiles();
    m_window->setMenuWidget(&m_wndRibbonBar);
    // Ribbon buttons run commands through the application's router and take their state from its
    // update function.
    m_wndRibbonBar.SetCommandHandlers([this](int id) { m_pApp->RouteCommand(id); },
                                      [this](int id) { return m_pApp->UpdateCommand(id); });
    if (!CreateStatusBar())
        return false;
    BuildAccelerators();
    m_pQuickStartTimer = new QTimer(m_window.get());
    // The timer repeats every 500 ms. OnTimer decides on each tick whether the quick start shows.
    m_pQuickStartTimer->setInterval(500);
    QObject::connect(m_pQuickStartTimer, &QTimer::timeout, m_window.get(), [this] { OnTimer(kQuickStartTimer); });
    m_pPlayTimer = new QTimer(m_window.get());
    QObject::connect(m_pPlayTimer, &QTimer::timeout, m_window.get(), [this] { OnPlayTimer(); });
    m_pTunePlayer = std::make_unique<CTunePlayer>();
    // The engine keeps the player's pointer, which is why the destructor resets the engine before
    // the player.
    m_pAudioEngine = std::make_unique<CAudioEngine>(m_pTunePlayer.get());
    ReportSampleSet(QStringLiteral("Bagpipes"));
    return true;
}

// Puts the website link on the left, then the instrument label, the zoom percentage button and the
// slider group as permanent widgets on the right, in that order. Needs the window from LoadFrame.
bool CMainFrame::CreateStatusBar()
{
    m_wndStatusBar = m_window->statusBar();
    if (!m_wndStatusBar)
        return false;

    // The link's visible text is the address itself.
    m_pWebsiteLink = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(kWebsite), m_wndStatusBar);
    m_pWebsiteLink->setObjectName(QStringLiteral("Link to website"));
    // The title over the description in its tooltip. No status tip: the
    // status bar's message would cover the link while the pointer is on it,
    // and it could not be clicked.
    m_pWebsiteLink->setToolTip(QStringLiteral("<b>%1</b><br>%2")
                                   .arg(kWebsiteTip.section(QLatin1Char('\n'), 1).toHtmlEscaped(),
                                        kWebsiteTip.section(QLatin1Char('\n'), 0, 0).toHtmlEscaped()));
    // RichText makes the anchor clickable. Activation opens the site through OnWebsiteLink rather
    // than through the label.
    m_pWebsiteLink->setTextFormat(Qt::RichText);
    QObject::connect(m_pWebsiteLink, &QLabel::linkActivated, m_window.get(), [this] { OnWebsiteLink(); });
    m_wndStatusBar->addWidget(m_pWebsiteLink);

    m_pInstrumentLabel = new QLabel(kInstrumentLabelText, m_wndStatusBar);
    m_pInstrumentLabel->setObjectName(QStringLiteral("Instrument"));
    m_wndStatusBar->addPermanentWidget(m_pInstrumentLabel);

    m_pZoomPane = new QToolButton(m_wndStatusBar);
    m_pZoomPane->setObjectName(QStringLiteral("Zoom"));
    m_pZoomPane->setAutoRaise(true);
    m_pZoomPane->setText(QStringLiteral("100%"));
    m_pZoomPane->setToolTip(QStringLiteral("Zoom level. Click to open Zoom dialog"));
    // Wide enough for "100%" plus a little padding, so the pane does not shrink below that text.
    m_pZoomPane->setMinimumWidth(m_pZoomPane->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 8);
    QObject::connect(m_pZoomPane, &QToolButton::clicked, m_window.get(), [this] { OnZoomPane(); });
    m_wndStatusBar->addPermanentWidget(m_pZoomPane);

    // The slider with its zoom-out and zoom-in buttons.
    auto* zoom = new QWidget(m_wndStatusBar);
    zoom->setObjectName(QStringLiteral("Zoom Slider"));
    zoom->setToolTip(QStringLiteral("Zoom"));
    auto* layout = new QHBoxLayout(zoom);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_pZoomSlider = new QSlider(Qt::Horizontal, zoom);
    // The slider spans 50% to 300%. setValue clamps, so pressing + at 295 gives 300.
    m_pZoomSlider->setRange(50, 300);
    m_pZoomSlider->setValue(100);
    m_pZoomSlider->setFixedWidth(100);
    m_pZoomSlider->setPageStep(10);
    // The buttons move the slider, not the view. The slider's valueChanged then carries the change
    // on to OnZoomSlider.
    const auto addButton = [&](const QString& text, int step) {
        auto* button = new QToolButton(zoom);
        button->setAutoRaise(true);
        button->setText(text);
        QObject::connect(button, &QToolButton::clicked, m_pZoomSlider,
                         [this, step] { m_pZoomSlider->setValue(m_pZoomSlider->value() + step); });
        layout->addWidget(button);
    };
    addButton(QStringLiteral("-"), -10);
    layout->addWidget(m_pZoomSlider);
    addButton(QStringLiteral("+"), 10);
    // Only the user's moves reach the views; SetZoomPercent blocks the signal.
    QObject::connect(m_pZoomSlider, &QSlider::valueChanged, m_window.get(), [this] { OnZoomSlider(); });
    m_wndStatusBar->addPermanentWidget(zoom);
    return true;
}

// Each key sequence gets a QShortcut on the main window that runs its command through the
// application, after checking the command's update state.
void CMainFrame::BuildAccelerators()
{
    struct Accelerator {
        QKeySequence keys;
        int id;
    };
    // Some commands have two keys, such as Ctrl+Z and Alt+Backspace for undo. Each key gets its
    // own shortcut.
    const Accelerator table[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
        {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F1), ID_CONTEXT_HELP},
        {QKeySequence(Qt::Key_F1), ID_HELP},
    };
    for (const Accelerator& accelerator : table) {
        auto* shortcut = new QShortcut(accelerator.keys, m_window.get());
        const int id = accelerator.id;
        QObject::connect(shortcut, &QShortcut::activated, m_window.get(), [this, id] {
            // A command whose update handler disables it does not run.
            if (m_pApp->UpdateCommand(id).IsEnabled())
                m_pApp->RouteCommand(id);
        });
    }
}

void CMainFrame::ShowMaximized()
{
    // Needs a successful LoadFrame: m_window is used without a check.
    m_window->showMaximized();
}

void CMainFrame::DragAcceptFiles(std::function<void(const QString&)> open)
{
    // Needs a successful LoadFrame, like ShowMaximized. Setting the handler is what makes
    // dragEnterEvent accept drags.
    m_window->m_open = std::move(open);
    m_window->setAcceptDrops(true);
}

void CMainFrame::StartQuickStartTimer()
{
    if (!m_pQuickStartTimer)
        return;
    // Restarting clears the shown flag, so each call allows one more quick-start dialog.
    m_pQuickStartTimer->stop();
    m_bQuickStartShown = false;
    m_pQuickStartTimer->start();
}

// The timer keeps running. The dialog shows on the first tick at which no document is active, and
// not again until StartQuickStartTimer is called.
void CMainFrame::OnTimer(int id)
{
    if (id == kQuickStartTimer && !GetActiveDocument() && !m_bQuickStartShown) {
        // Set before showing, because the modal dialog runs an event loop while the timer keeps
        // ticking. Without this, a tick during it would open a second dialog.
        m_bQuickStartShown = true;
        if (m_showQuickStart)
            m_showQuickStart();
    }
}

QMainWindow* CMainFrame::Window() const
{
    return m_window.get();
}

// Prefers the area's current window unless it is closing, so commands and titles never target a
// window on its way out.
CChildFrame* CMainFrame::GetActiveFrame() const
{
    if (!m_pMdiArea)
        return nullptr;
    if (auto* current = dynamic_cast<CChildFrame*>(m_pMdiArea->currentSubWindow()); current && !current->IsClosing())
        return current;
    // While the main window is not the active one (a message box has just
    // closed, another program has the focus) the area names no current
    // window, yet a score still shows: the one on top.
    const QList<QMdiSubWindow*> stacked = m_pMdiArea->subWindowList(QMdiArea::StackingOrder);
    // Walks from the top of the stacking order down, skipping frames that are closing or hidden.
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it)
        if (auto* frame = dynamic_cast<CChildFrame*>(*it); frame && !frame->IsClosing() && !frame->isHidden())
            return frame;
    return nullptr;
}

// Compares document addresses over all frames; the order follows the area's window list.
std::vector<CChildFrame*> CMainFrame::FramesOf(const Document& document) const
{
    std::vector<CChildFrame*> frames;
    for (CChildFrame* frame : Frames())
        if (&frame->GetDocument() == &document)
            frames.push_back(frame);
    return frames;
}

std::vector<CChildFrame*> CMainFrame::Frames() const
{
    std::vector<CChildFrame*> frames;
    if (m_pMdiArea)
        for (QMdiSubWindow* window : m_pMdiArea->subWindowList())
            if (auto* frame = dynamic_cast<CChildFrame*>(window))
                frames.push_back(frame);
    return frames;
}

Document* CMainFrame::GetActiveDocument() const
{
    CChildFrame* frame = GetActiveFrame();
    return frame ? &frame->GetDocument() : nullptr;
}

// Same lookup as GetActiveDocument, but typed as the score document that every child frame holds.
CTalvaskerrProDoc* CMainFrame::GetActiveScoreDocument() const
{
    CChildFrame* frame = GetActiveFrame();
    return frame ? &frame->GetDocument() : nullptr;
}

CTalvaskerrProView* CMainFrame::GetActiveView() const
{
    CChildFrame* frame = GetActiveFrame();
    return frame ? frame->GetActiveView() : nullptr;
}

CommandRouter::Route CMainFrame::CommandRoute()
{
    // The view first: it handles the edit commands.
    CommandRouter::Route route;
    if (CChildFrame* frame = GetActiveFrame()) {
        route.push_back(frame->GetActiveView());
        route.push_back(frame);
    }
    // The main frame always ends the route, so its commands work with no document open.
    route.push_back(this);
    return route;
}

void CMainFrame::UpdateFrameTitles(Document& document)
{
    // Closing frames are left out before numbering. Example: when one of three windows closes, the
    // other two become 1 and 2; when one is left, it loses its number.
    std::vector<CChildFrame*> frames;
    for (CChildFrame* frame : FramesOf(document))
        if (!frame->IsClosing())
            frames.push_back(frame);
    // Several windows on one document are numbered.
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i]->UpdateFrameTitle(frames.size() > 1 ? int(i) + 1 : 0);
    // The main window's title is built from the active frame's title, so it is refreshed after the
    // frames.
    UpdateWindowTitle();
}

void CMainFrame::UpdateWindowTitle()
{
    // The active document's name is added to the program's title.
    if (!m_window)
        return;
    const QString title = QStringLiteral("TalvaskerrPro");
    CChildFrame* active = GetActiveFrame();
    // Example: an active frame titled Reel.tqb:2 gives a window title of Reel.tqb:2, a dash and
    // the program's name.
    m_window->setWindowTitle(active ? QStringLiteral("%1 - %2").arg(active->windowTitle(), title) : title);
}

// Returns false for a document that is not a score and for any call before LoadFrame has made the
// area.
bool CMainFrame::CreateDocFrame(Document& document)
{
    auto* score = dynamic_cast<CTalvaskerrProDoc*>(&document);
    if (!score || !m_pMdiArea)
        return false;
    AddFrame(*score);
    return true;
}

CChildFrame* CMainFrame::AddFrame(CTalvaskerrProDoc& document)
{
    // The callbacks capture this main frame. The destructor deletes every child frame before the
    // main frame is gone.
    CChildFrame::Host host;
    // Counts sibling frames on the same document that are not already closing. The child's
    // closeEvent asks the document only when this is 0.
    host.otherWindows = [this](const CChildFrame& frame) {
        int others = 0;
        for (CChildFrame* other : FramesOf(frame.GetDocument()))
            others += other != &frame && !other->IsClosing();
        return others;
    };
    host.closeDocument = [this](CTalvaskerrProDoc& closing) { CloseDocument(closing); };
    host.closed = [this](CChildFrame& frame) { OnFrameClosed(frame); };
    // Created without a parent; addSubWindow reparents it into the area, which then owns it.
    auto* frame = new CChildFrame(document, std::move(host));
    m_pMdiArea->addSubWindow(frame);
    frame->showMaximized();
    m_pMdiArea->setActiveSubWindow(frame);
    // Called directly as well as through the activation signal. A repeated call only refreshes the
    // title, because the view is already the active one.
    OnSubWindowActivated(frame);
    UpdateFrameTitles(document);
    return frame;
}

// Runs from the child frame's destructor, while the area may still list that frame, hence the
// comparison. With another window left, only the titles are renumbered; otherwise the document
// leaves the template.
void CMainFrame::OnFrameClosed(CChildFrame& frame)
{
    Document& document = frame.GetDocument();
    for (CChildFrame* other : FramesOf(document))
        if (other != &frame) {
            UpdateFrameTitles(document);
            return;
        }
    // Without a template, the removal is skipped.
    if (DocTemplate* docTemplate = m_pApp->GetDocTemplate())
        docTemplate->RemoveDocument(&document);
    // The title names the score shown now, or none after the last has gone.
    UpdateWindowTitle();
}

// Activates each of the document's frames in turn, so the last one listed ends up active.
void CMainFrame::ActivateDocFrame(Document& document)
{
    for (CChildFrame* frame : FramesOf(document))
        m_pMdiArea->setActiveSubWindow(frame);
}

void CMainFrame::ActivateFrame(CChildFrame* frame)
{
    if (!frame || !m_pMdiArea)
        return;
    m_pMdiArea->setActiveSubWindow(frame);
    OnSubWindowActivated(frame);
}

void CMainFrame::CloseDocument(CTalvaskerrProDoc& document)
{
    // Asks the document once. If it agrees, every window closes without asking again; if it
    // refuses, nothing closes.
    if (!document.QueryClose())
        return;
    for (CChildFrame* frame : FramesOf(document))
        frame->CloseWithoutAsking();
}

void CMainFrame::OnWindowNew()
{
    CChildFrame* active = GetActiveFrame();
    if (!active)
        return;
    // The new frame shares the document, and AddFrame renumbers all its window titles.
    AddFrame(active->GetDocument());
}

void CMainFrame::OnWindowManager()
{
    CWindowsDlg dialog(*this);
    dialog.DoModal();
}

// Checks that the file exists, tries the external browser, and only if that fails shows or reuses
// the in-program guide window.
void CMainFrame::OnHelpFile()
{
    const QString path = Folders::SharedData() + kHelpFile;
    if (!QFileInfo(path).isFile()) {
        Ui::Get().AppMessageBox(QStringLiteral("The help file %1 could not be found.").arg(path),
                                MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A browser shows it best; without one, a window of our own does.
    if (m_openInBrowser && m_openInBrowser(QUrl::fromLocalFile(path).toString()))
        return;
    // Asked from a dialog that waits for its answer (the quick start), the
    // guide is that dialog's window, so that it can be read meanwhile; it
    // goes with the dialog.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = m_window.get();
    // A guide owned by a different window is discarded and rebuilt under the current owner.
    // Example: a guide opened over the quick start is replaced when help is asked for again from
    // the main window.
    if (m_pGuideWindow && m_pGuideWindow->parentWidget() != owner) {
        m_pGuideWindow->deleteLater();
        m_pGuideWindow = nullptr;
    }
    if (!m_pGuideWindow)
        m_pGuideWindow = new GuideWindow(path, owner);
    m_pGuideWindow->show();
    m_pGuideWindow->raise();
    m_pGuideWindow->activateWindow();
}

GuideWindow* CMainFrame::GetGuideWindow() const
{
    return m_pGuideWindow;
}

void CMainFrame::ConnectRecentFiles()
{
    // Gives the ribbon's recent list its entries from the application's list and turns a chosen
    // path into the matching recent-file command.
    RibbonMainPanel* panel = m_wndRibbonBar.GetMainPanel();
    RibbonRecentFilesList* recent = panel ? panel->GetRecentFilesList() : nullptr;
    if (!recent || !m_pApp)
        return;
    // An entry runs its recent-file command, as the framework's list does.
    recent->SetSource([this] { return m_pApp->GetRecentFileList().Files(); },
                      [this](const QString& path) {
                          // Example: the third listed path gives index 2 and runs
                          // ID_FILE_MRU_FILE1 + 2. A path that is no longer listed does nothing.
                          const int index = int(m_pApp->GetRecentFileList().Files().indexOf(path));
                          if (index >= 0)
                              m_pApp->RouteCommand(ID_FILE_MRU_FILE1 + index);
                      });
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window)
{
    // Losing the focus to another program activates nothing: the view stays.
    auto* frame = dynamic_cast<CChildFrame*>(window);
    if (!frame)
        return;
    UpdateWindowTitle();
    CTalvaskerrProView* view = frame->GetActiveView();
    // Activating the same view again does nothing further, so its selection is not cleared.
    if (view == m_pActiveView)
        return;
    CTalvaskerrProView* previous = m_pActiveView;
    // The old view is told first, with the new view as the one activated, and then the new view
    // with the old.
    if (previous)
        previous->OnActivateView(false, view, previous);
    // The score objects carry their selected mark themselves, so a window
    // left for another on the same score lets go of its selection.
    if (previous && view && previous->GetDocument() == view->GetDocument())
        if (CSelection* selection = previous->GetSelection())
            selection->Clear();
    m_pActiveView = view;
    view->OnActivateView(true, view, previous);
}

std::vector<ScoreViewHook*> CMainFrame::ViewsShowing(const CTVQObj* obj) const
{
    return OpenViewsWhere([obj](const CTalvaskerrProView& view) { return view.ShowsObject(obj); });
}

std::vector<ScoreViewHook*> CMainFrame::ViewsOf(const ScoreDocument* document) const
{
    return OpenViewsWhere([document](const CTalvaskerrProView& view) { return view.GetDocument() == document; });
}

// Only frames that are not closing count, so a window on its way out is never returned to callers.
std::vector<ScoreViewHook*> CMainFrame::OpenViewsWhere(
    const std::function<bool(const CTalvaskerrProView&)>& wanted) const
{
    std::vector<ScoreViewHook*> views;
    for (CChildFrame* frame : Frames())
        if (CTalvaskerrProView* view = frame->IsClosing() ? nullptr : frame->GetActiveView(); view && wanted(*view))
            views.push_back(view);
    return views;
}

void CMainFrame::UpdateAllViews()
{
    // Every view fits its extent to the pages again, also the views in the
    // tabs behind (a second window on the same score).
    for (CChildFrame* frame : Frames())
        if (CTalvaskerrProView* view = frame->GetActiveView())
            view->OnUpdate(nullptr, 0, nullptr);
}

bool CMainFrame::IsPlaying() const
{
    // Playing means the engine has a buffer, its status query succeeds and the playing bit is set.
    // No engine, no buffer or a failed query counts as silent.
    SoundBuffer* buffer = m_pAudioEngine ? m_pAudioEngine->GetBuffer() : nullptr;
    uint32_t status = 0;
    return buffer && buffer->GetStatus(status) == S_OK && (status & SoundBuffer::StatusPlaying);
}

void CMainFrame::BindPlayer(CPlaySequence* sequence, PlaySelection* selection)
{
    if (!m_pTunePlayer)
        return;
    m_pTunePlayer->SetPlaySequence(sequence, selection);
    // The part is reapplied on every bind, so a new sequence plays the part chosen last.
    m_pTunePlayer->SetPart(m_nPlayPart);
}

void CMainFrame::SetZoomPercent(int percent)
{
    if (!m_pZoomSlider)
        return;
    {
        // The blocker keeps valueChanged from calling OnZoomSlider, which would turn off the
        // active view's fit-to-width and lay it out again.
        const QSignalBlocker blocker(m_pZoomSlider);
        m_pZoomSlider->setValue(percent);
    }
    // The pane text is set here because the blocked signal cannot set it. Example: 125 shows as
    // "125%".
    m_pZoomPane->setText(QString::asprintf("%d%%", percent));
    m_pZoomPane->update();
}

void CMainFrame::OnApplicationLook(int id)
{
    // The wait cursor covers the palette change. The id is stored in the global and in the
    // registry even when it matches no table entry.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    g_nAppLook = id;
    // An unknown id keeps the Office 2007 look in force.
    if (const LookColours* look = FindLook(id); look && m_window)
        m_window->setPalette(LookPalette(*look));
    if (m_window)
        m_window->update();
    // CreateKey makes the workspace key if needed, so the constructor reads this choice at the
    // next start.
    Registry::Get().CreateKey(WorkspacePath()).SetDword(kApplicationLook, uint32_t(id));
    QApplication::restoreOverrideCursor();
}

void CMainFrame::OnUpdateApplicationLook(CmdUI& cmdUI) const
{
    // Only the item whose id equals the stored look gets the radio mark.
    cmdUI.SetRadio(cmdUI.m_nID == g_nAppLook);
}

void CMainFrame::OnAutoZoom()
{
    // Only the flag flips; open views keep their zoom.
    m_bAutoZoom = !m_bAutoZoom;
}

void CMainFrame::OnUpdateAutoZoom(CmdUI& cmdUI) const
{
    // Always enabled, or the option could not be switched back on.
    cmdUI.Enable();
    cmdUI.SetCheck(m_bAutoZoom ? 1 : 0);
}

void CMainFrame::OnMargins()
{
    // A global flag, so every view draws margins alike. Only the active view is repainted at once.
    g_bShowMargins = !g_bShowMargins;
    if (CTalvaskerrProView* view = GetActiveView())
        view->viewport()->update();
}

void CMainFrame::OnUpdateMargins(CmdUI& cmdUI) const
{
    cmdUI.Enable();
    cmdUI.SetCheck(g_bShowMargins ? 1 : 0);
}

void CMainFrame::OnUpdateInsertArea(CmdUI& cmdUI, const ClassInfo* areaClass) const
{
    // Always enabled, even without a view. The check shows while the active view has this kind of
    // area armed for insertion.
    cmdUI.Enable();
    if (CTalvaskerrProView* view = GetActiveView())
        cmdUI.SetCheck(view->m_pArmedAreaClass == areaClass ? 1 : 0);
}

void CMainFrame::OnUpdatePalette(CmdUI& cmdUI, int palette) const
{
    CTalvaskerrProDoc* document = GetActiveScoreDocument();
    cmdUI.Enable(document && !document->IsLocked());
    CTalvaskerrProView* view = GetActiveView();
    if (!view)
        return;
    // Each palette's items follow those of the palettes before it in the
    // combined button list; Piobaireachd takes the rest.
    const int item = view->m_nArmedPaletteItem;
    // Example: with 10 notes, 6 doublings and 20 embellishments, the starts are 0, 10, 16 and 36.
    // Item 12 then checks doublings and item 40 checks piobaireachd.
    const int first[] = {0, m_nNotesCount, m_nNotesCount + m_nDoublingsCount,
                         m_nNotesCount + m_nDoublingsCount + m_nEmbellishmentsCount};
    const bool inRange = item >= first[palette] && (palette == 3 || item < first[palette + 1]);
    // An armed item of -1 means none, so no palette is checked.
    cmdUI.SetCheck(item != -1 && inRange ? 1 : 0);
}

void CMainFrame::OnWebsiteLink()
{
    if (!m_wndStatusBar)
        return;
    // Finds the label again by its object name. Without the label or a URL opener, the click does
    // nothing.
    if (auto* link = m_wndStatusBar->findChild<QLabel*>(QStringLiteral("Link to website")); link && m_openUrl)
        m_openUrl(kWebsite);
}

// Runs when the slider's value changes, including through the step buttons. It updates the pane
// and sets the active view's zoom as a fraction, so 150 gives 1.5. It also turns off fit-to-width
// and lays the view out again.
void CMainFrame::OnZoomSlider()
{
    if (!m_pZoomSlider)
        return;
    const int percent = m_pZoomSlider->value();
    m_pZoomPane->setText(QString::asprintf("%d%%", percent));
    m_pZoomPane->update();
    CTalvaskerrProView* view = GetActiveView();
    if (!view)
        return;
    view->m_fZoom = float(percent) / 100.0f;
    view->m_bFitToWidth = false;
    // A text area's edit control would be left at the old scale.
    if (CSelection* selection = view->GetSelection())
        if (CTVQObj* first = selection->GetHead(); first && first->IsKindOf(RUNTIME_CLASS(CTextArea)))
            selection->Clear();
    view->OnUpdate(nullptr, 0, nullptr);
}

void CMainFrame::OnZoomPane()
{
    Ui::Get().AppMessageBox(QStringLiteral("Zoom dialog not yet implemented."), MB_OKCANCEL);
}
