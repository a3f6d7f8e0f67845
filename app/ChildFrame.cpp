#include "app/ChildFrame.h"

#include "document/TalvaskerrProDoc.h"
#include "view/TalvaskerrProView.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(CTalvaskerrProDoc& document, std::function<void(Document&)> closed, QWidget* parent)
    : QMdiSubWindow(parent), m_document(document), m_pView(new CTalvaskerrProView(&document)),
      m_closed(std::move(closed))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_pView);
    UpdateFrameTitle();

    OnCommand(ID_FILE_SAVE, [this] { m_document.DoFileSave(); });
    OnCommand(ID_FILE_SAVE_AS, [this] { m_document.OnFileSaveAs(); });
    OnCommand(ID_FILE_PAGE_SETUP, [this] { m_document.OnPageSetup(); });
    OnCommand(CTalvaskerrProDoc::ID_PAGE_ADD, [this] { m_document.OnPageAdd(); });
    OnCommand(CTalvaskerrProDoc::ID_EXPORT_PLAYER_FILE, [this] { m_document.OnExportPlayerFile(); });
    OnUpdate(CTalvaskerrProDoc::ID_EXPORT_PLAYER_FILE,
             [this](CmdUI& cmdUI) { cmdUI.Enable(m_document.OnUpdateExportPlayerFile()); });
    OnCommand(ID_FILE_PRINT, [this] { m_pView->OnFilePrint(); });
    OnCommand(ID_FILE_PRINT_DIRECT, [this] { m_pView->OnFilePrintDirect(); });
    OnCommand(ID_FILE_PRINT_PREVIEW, [this] { m_pView->OnFilePrintPreview(); });

    m_pView->OnInitialUpdate();
}

CChildFrame::~CChildFrame()
{
    // The view goes before its document.
    delete m_pView;
    m_pView = nullptr;
    if (m_closed)
        m_closed(m_document);
}

void CChildFrame::UpdateFrameTitle()
{
    setWindowTitle(m_document.GetTitle());
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (!m_document.SaveModified() || !m_document.OnCloseDocument()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
