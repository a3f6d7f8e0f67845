/*
 * Hosts the score windows as tabs of a tabbed multi-document area inside one main window, and
 * builds the menus on that window. Each menu action carries a command id that goes to the app's
 * router, and its enabled state is asked of the app each time its menu opens. Frames are found by
 * casting the area's sub-windows to CChildFrame, and the active view is remembered so that a
 * change of tab tells the old view and the new one. LoadFrame creates the window and area, so
 * every member that uses m_window needs it to have run first.
 */
#include "app/PlainMainFrame.h"

#include "app/ChildFrame.h"
#include "app/TalvaskerrProApp.h"
#include "document/TalvaskerrProDoc.h"
#include "platform/DocTemplate.h"
#include "view/TalvaskerrProView.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

namespace {
// Exit is handled here by closing the window, which runs the close checks below; it is never
// routed to the app.
constexpr int ID_APP_EXIT = 57665;
// Each action stores its command id under this property; actions without it read as 0, so
// separators and the Recent Files submenu entry are skipped when states are refreshed.
const char* const kCommandProperty = "tvqCommand";
}  // namespace

class PlainMainFrame::MainWindow : public QMainWindow {
public:
    // The area is handed back through the reference so the owner's pointer is set; it is a child
    // of this window and is deleted with it.
    MainWindow(CTalvaskerrProApp& app, QMdiArea*& area) : m_app(app)
    {
        setWindowTitle(QStringLiteral("TalvaskerrPro"));
        area = new QMdiArea(this);
        area->setViewMode(QMdiArea::TabbedView);
        area->setTabsClosable(true);
        area->setTabsMovable(true);
        setCentralWidget(area);
        m_area = area;
    }

    // Empty until DragAcceptFiles sets it, and while empty no drag is accepted.
    std::function<void(const QString&)> m_open;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Every document may refuse to close (a save cancelled, sound playing).
        m_area->closeAllSubWindows();
        // Sub-windows that refused to close are still listed, so the application stays open and
        // its custom state is not saved.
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
        // Only local files reach the open callback; other dropped URLs are passed over without
        // notice.
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                m_open(url.toLocalFile());
        event->acceptProposedAction();
    }

private:
    CTalvaskerrProApp& m_app;
    QMdiArea* m_area = nullptr;
};

PlainMainFrame::PlainMainFrame(CTalvaskerrProApp& app) : m_app(app)
{
}

PlainMainFrame::~PlainMainFrame()
{
    // Child frames close their documents as they go, while the template lives.
    if (m_pMdiArea)
        for (QMdiSubWindow* window : m_pMdiArea->subWindowList())
            delete window;
}

bool PlainMainFrame::LoadFrame()
{
    m_window = std::make_unique<MainWindow>(m_app, m_pMdiArea);
    // The area also reports a null window when focus leaves it; OnSubWindowActivated ignores that
    // case.
    QObject::connect(m_pMdiArea, &QMdiArea::subWindowActivated, m_window.get(),
                     [this](QMdiSubWindow* window) { OnSubWindowActivated(window); });
    BuildMenus();
    return true;
}

void PlainMainFrame::BuildMenus()
{
    struct Item {
        const char* text;
        int id;
        QKeySequence keys;
    };
    // An item with no text becomes a separator, and its id is never read.
    const auto addMenu = [this](const QString& title, std::initializer_list<Item> items) {
        QMenu* menu = m_window->menuBar()->addMenu(title);
        for (const Item& item : items) {
            if (!item.text) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            action->setShortcut(item.keys);
            action->setProperty(kCommandProperty, item.id);
            const int id = item.id;
            // The id is captured by value, so each action keeps its own command after the loop
            // moves on.
            QObject::connect(action, &QAction::triggered, m_window.get(), [this, id] {
                if (id == ID_APP_EXIT)
                    m_window->close();
                else
                    m_app.RouteCommand(id);
            });
        }
        // Each command's state as the menu opens.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
            for (QAction* action : menu->actions()) {
                const int id = action->property(kCommandProperty).toInt();
                if (id && id != ID_APP_EXIT)
                    action->setEnabled(m_app.UpdateCommand(id).IsEnabled());
            }
        });
    };
    addMenu(QStringLiteral("&File"),
            {{"&New", CTalvaskerrProApp::ID_FILE_NEW, QKeySequence::New},
             {"&Open...", CTalvaskerrProApp::ID_FILE_OPEN, QKeySequence::Open},
             {"&Save", CChildFrame::ID_FILE_SAVE, QKeySequence::Save},
             {"Save &As...", CChildFrame::ID_FILE_SAVE_AS, {}},
             {nullptr, 0, {}},
             {"Import TQB v3...", CTalvaskerrProApp::ID_IMPORT_VERSION2, {}},
             {"Import BWW...", CTalvaskerrProApp::ID_IMPORT_BWW, {}},
             {nullptr, 0, {}},
             {"Page Set&up...", CChildFrame::ID_FILE_PAGE_SETUP, {}},
             {"&Print...", CChildFrame::ID_FILE_PRINT, QKeySequence::Print},
             {"Print Pre&view", CChildFrame::ID_FILE_PRINT_PREVIEW, {}},
             {"P&rint Setup...", CTalvaskerrProApp::ID_FILE_PRINT_SETUP, {}},
             {nullptr, 0, {}},
             {"E&xit", ID_APP_EXIT, {}}});
    // This takes the File menu as the menu bar's first menu, so it must run after File is added
    // and before Help. Exit is the last File action, so the order becomes: separator, Recent
    // Files, separator, Exit.
    AddRecentFilesMenu();
    addMenu(QStringLiteral("&Help"), {{"&About TalvaskerrPro...", CTalvaskerrProApp::ID_APP_ABOUT, {}}});
}

void PlainMainFrame::AddRecentFilesMenu()
{
    QMenu* file = m_window->menuBar()->actions().front()->menu();
    QMenu* recent = new QMenu(QStringLiteral("Recent &Files"), file);
    file->insertMenu(file->actions().back(), recent);
    file->insertSeparator(file->actions().back());
    // The list is rebuilt each time it opens. The ids run on from ID_FILE_MRU_FILE1, so the third
    // file is "&3 <path>" with id ID_FILE_MRU_FILE1 + 2. With no files the submenu is disabled.
    QObject::connect(recent, &QMenu::aboutToShow, recent, [this, recent] {
        recent->clear();
        const QStringList& files = m_app.GetRecentFileList().Files();
        for (int i = 0; i < files.size(); ++i) {
            const int id = CTalvaskerrProApp::ID_FILE_MRU_FILE1 + i;
            QAction* action = recent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]));
            QObject::connect(action, &QAction::triggered, m_window.get(), [this, id] { m_app.RouteCommand(id); });
        }
        recent->setEnabled(!files.isEmpty());
    });
}

void PlainMainFrame::ShowMaximized()
{
    m_window->showMaximized();
}

void PlainMainFrame::DragAcceptFiles(std::function<void(const QString&)> open)
{
    m_window->m_open = std::move(open);
    m_window->setAcceptDrops(true);
}

QMainWindow* PlainMainFrame::Window() const
{
    return m_window.get();
}

CChildFrame* PlainMainFrame::GetActiveFrame() const
{
    // Null when there is no area, no current sub-window, or the current one is not a CChildFrame.
    return m_pMdiArea ? dynamic_cast<CChildFrame*>(m_pMdiArea->currentSubWindow()) : nullptr;
}

std::vector<CChildFrame*> PlainMainFrame::Frames() const
{
    std::vector<CChildFrame*> frames;
    if (m_pMdiArea)
        for (QMdiSubWindow* window : m_pMdiArea->subWindowList())
            if (auto* frame = dynamic_cast<CChildFrame*>(window))
                frames.push_back(frame);
    return frames;
}

Document* PlainMainFrame::GetActiveDocument() const
{
    CChildFrame* frame = GetActiveFrame();
    return frame ? &frame->GetDocument() : nullptr;
}

CommandRouter::Route PlainMainFrame::CommandRoute()
{
    CChildFrame* frame = GetActiveFrame();
    // An empty route when no score frame is active.
    if (!frame)
        return {};
    // The view first: it handles the edit commands.
    return {frame->GetActiveView(), frame};
}

void PlainMainFrame::UpdateFrameTitles(Document& document)
{
    for (CChildFrame* frame : Frames())
        if (&frame->GetDocument() == &document)
            frame->UpdateFrameTitle();
}

bool PlainMainFrame::CreateDocFrame(Document& document)
{
    // Only score documents get a frame; before LoadFrame there is no area and the call fails.
    auto* score = dynamic_cast<CTalvaskerrProDoc*>(&document);
    if (!score || !m_pMdiArea)
        return false;
    // When the frame closes its document, the document is taken out of the template if the app
    // still has one.
    auto* frame = new CChildFrame(*score, [this](Document& closed) {
        if (DocTemplate* docTemplate = m_app.GetDocTemplate())
            docTemplate->RemoveDocument(&closed);
    });
    m_pMdiArea->addSubWindow(frame);
    frame->showMaximized();
    m_pMdiArea->setActiveSubWindow(frame);
    // Called directly as well as through the signal; a second notice for the same view returns
    // early.
    OnSubWindowActivated(frame);
    return true;
}

void PlainMainFrame::ActivateDocFrame(Document& document)
{
    // Each frame showing the document is made active in turn, so the last one in the area's list
    // ends up active.
    for (CChildFrame* frame : Frames())
        if (&frame->GetDocument() == &document)
            m_pMdiArea->setActiveSubWindow(frame);
}

void PlainMainFrame::OnSubWindowActivated(QMdiSubWindow* window)
{
    // Losing the focus to another program activates nothing: the view stays.
    auto* frame = dynamic_cast<CChildFrame*>(window);
    if (!frame)
        return;
    CTalvaskerrProView* view = frame->GetActiveView();
    // Re-activating the same view sends no notices.
    if (view == m_pActiveView)
        return;
    CTalvaskerrProView* previous = m_pActiveView;
    // The old view hears of its deactivation before the new one is told, and both calls get the
    // same view pair.
    if (previous)
        previous->OnActivateView(false, view, previous);
    m_pActiveView = view;
    view->OnActivateView(true, view, previous);
}
