/*
 * Builds one MDI window on a score document. The constructor creates the view and binds the file,
 * page, export and print commands to the document or the view. The Host callbacks ask the main
 * frame about sibling windows and tell it when this frame is gone. The document is asked about
 * closing only when its last live window closes.
 */
#include "app/ChildFrame.h"

#include "document/TalvaskerrProDoc.h"
#include "view/TalvaskerrProView.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(CTalvaskerrProDoc& document, Host host, QWidget* parent)
    : QMdiSubWindow(parent), m_document(document), m_pView(new CTalvaskerrProView(&document)),
      m_host(std::move(host))
{
    // Qt deletes the frame once it has closed, so the destructor and the host's closed callback
    // run then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_pView);
    UpdateFrameTitle();

    OnCommand(ID_FILE_CLOSE, [this] {
        if (m_host.closeDocument)
            m_host.closeDocument(m_document);
    });
    OnCommand(ID_FILE_SAVE, [this] { m_document.DoFileSave(); });
    OnCommand(ID_FILE_SAVE_AS, [this] { m_document.OnFileSaveAs(); });
    OnCommand(ID_FILE_PAGE_SETUP, [this] { m_document.OnPageSetup(); });
    OnCommand(ID_INSERT_PAGE, [this] { m_document.OnPageAdd(); });
    OnCommand(ID_EXPORT_PLAYER_FILE, [this] { m_document.OnExportPlayerFile(); });
    OnUpdate(ID_EXPORT_PLAYER_FILE,
             [this](CmdUI& cmdUI) { cmdUI.Enable(m_document.OnUpdateExportPlayerFile()); });
    OnCommand(ID_FILE_PRINT, [this] { m_pView->OnFilePrint(); });
    OnCommand(ID_FILE_PRINT_DIRECT, [this] { m_pView->OnFilePrintDirect(); });
    OnCommand(ID_FILE_PRINT_PREVIEW, [this] { m_pView->OnFilePrintPreview(); });

    m_pView->OnInitialUpdate();
}

CChildFrame::~CChildFrame()
{
    // Also set here for frames deleted directly without a close, so the host's counts and title
    // numbering skip this frame.
    m_bClosing = true;
    // The view goes before its document.
    delete m_pView;
    m_pView = nullptr;
    if (m_host.closed)
        m_host.closed(*this);
}

void CChildFrame::UpdateFrameTitle(int number)
{
    const QString title = m_document.GetTitle();
    setWindowTitle(number > 0 ? QStringLiteral("%1:%2").arg(title).arg(number) : title);
}

void CChildFrame::CloseWithoutAsking()
{
    // The caller has already asked the document, so closeEvent must not ask again.
    m_bAsked = true;
    close();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // Only the document's last window asks: the others just go.
    const bool last = !m_host.otherWindows || m_host.otherWindows(*this) == 0;
    // Example: with two windows on a document, otherWindows answers 1 for the first to close, so
    // it goes without asking; the second then gets 0, and QueryClose decides.
    if (last && !m_bAsked && !m_document.QueryClose()) {
        event->ignore();
        return;
    }
    m_bClosing = true;
    QMdiSubWindow::closeEvent(event);
}
