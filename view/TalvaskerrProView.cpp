#include "view/TalvaskerrProView.h"

#include "document/AppSettingsHook.h"
#include "document/MainFrameHook.h"
#include "document/SettingNames.h"
#include "document/TalvaskerrProDoc.h"
#include "model/AbbreviationArea.h"
#include "model/BarEx.h"
#include "model/NoteBase.h"
#include "model/NoteEx.h"
#include "model/PageArea.h"
#include "model/ScoreViewHook.h"
#include "model/StaveArea.h"
#include "model/TextArea.h"
#include "model/TieEx.h"
#include "model/TunePage.h"
#include "platform/Ui.h"
#include "playback/PlaySequence.h"
#include "playback/PlayerHook.h"
#include "view/AppServicesHook.h"
#include "view/CopyPrinterSettings.h"
#include "view/InPlaceTextEdit.h"
#include "view/PrintDialog.h"
#include "view/PrintPreviewDialog.h"
#include "view/Selection.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
CTalvaskerrProView::ImportFunction& ImportHook()
{
    static CTalvaskerrProView::ImportFunction import;
    return import;
}

// Pixels from inches times dots: truncated towards zero and kept well inside
// the range of int, whatever a score's geometry holds (NaN is 0).
int ToPixels(double v)
{
    constexpr double kLimit = 1e9;
    return std::isnan(v) ? 0 : int(std::clamp(v, -kLimit, kLimit));
}

// Off-screen pictures start on a multiple of eight document pixels, so the
// eight-pixel hatch of the page margins lines up across partial repaints.
int AlignDown8(int v)
{
    return v >= 0 ? v & ~7 : -((-v + 7) & ~7);
}

// The printer settings printing asks for: A4 (Letter for a score on Letter
// paper), upright when the paper is taller than wide.
void SetPrintLayout(QPrinter& printer, float paperWidth, float paperHeight)
{
    const bool portrait = paperHeight > paperWidth;
    const float shortSide = std::min(paperWidth, paperHeight);
    const float longSide = std::max(paperWidth, paperHeight);
    const bool letter = std::fabs(shortSide - 8.5f) < 0.01f && std::fabs(longSide - 11.0f) < 0.01f;
    printer.setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    printer.setPageSize(QPageSize(letter ? QPageSize::Letter : QPageSize::A4));
}
}  // namespace

void CTalvaskerrProView::SetImportFunction(ImportFunction import)
{
    ImportHook() = std::move(import);
}

CTalvaskerrProView::CTalvaskerrProView(CTalvaskerrProDoc* document, QWidget* parent)
    : QAbstractScrollArea(parent), m_pSelection(new CSelection(this)), m_pDocument(document)
{
    // Every paint covers the whole of its clip from the off-screen picture.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button drive the insert preview and the cursor shapes.
    viewport()->setMouseTracking(true);

    OnCommand(ID_EDIT_CUT, [this] { OnEditCut(); });
    OnCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    OnCommand(ID_EDIT_PASTE, [this] { OnEditPaste(); });
    RegisterEditingCommands();
    CommandTarget::OnUpdate(ID_EDIT_CUT, [this](CmdUI& cmdUI) { cmdUI.Enable(CanEditCut()); });
    CommandTarget::OnUpdate(ID_EDIT_COPY, [this](CmdUI& cmdUI) { cmdUI.Enable(CanEditCopy()); });
    CommandTarget::OnUpdate(ID_EDIT_PASTE, [this](CmdUI& cmdUI) { cmdUI.Enable(CanEditPaste()); });
    RegisterEditCommands();
}

CTalvaskerrProView::~CTalvaskerrProView()
{
    // The player must not go on reading a sequence or selection that is
    // about to go: it is stopped before it lets go of them.
    Hooks::MainFrame().OnStop();
    Hooks::Player().BindPlayer(nullptr, nullptr);
    if (Hooks::ActiveView() == this)
        Hooks::SetActiveView(nullptr);
    delete m_pPlaySequence;
    m_pPlaySequence = nullptr;
    delete m_pSelection;
    m_pSelection = nullptr;
}

// ---- Life cycle --------------------------------------------------------------

void CTalvaskerrProView::OnInitialUpdate()
{
    if (!m_pPlaySequence)
        m_pPlaySequence = new CPlaySequence(m_pDocument);
    OnUpdate(nullptr, 0, nullptr);
}

void CTalvaskerrProView::OnUpdate(CTalvaskerrProView*, int, const Serializable* hintObject)
{
    CalcExtent();
    if (m_bFitToWidth) {
        const float before = m_fZoom;
        ZoomToFitWidth();
        // The status bar shows the zoom of the score in front.
        if (m_fZoom != before && Hooks::ActiveView() == this)
            Hooks::MainFrame().SetZoomDisplay(int(m_fZoom * 100.0f));
    }
    UpdateScrollSizes();
    PlaceTextEditControls();
    if (auto* obj = dynamic_cast<const CTVQObj*>(hintObject))
        viewport()->update(PageToDeviceRect(obj->GetRect(), false, false));
    else
        viewport()->update();
}

void CTalvaskerrProView::OnActivateView(bool activate, CTalvaskerrProView*, CTalvaskerrProView*)
{
    if (!activate)
        return;
    Hooks::SetActiveView(this);
    MainFrameHook& frame = Hooks::MainFrame();
    frame.OnStop();
    Hooks::Player().BindPlayer(m_pPlaySequence, m_pSelection);
    if (m_pDocument) {
        const int tempo = m_pDocument->m_nTempo;
        frame.SetTempoDisplay(QString::asprintf("%d bpm", tempo), tempo);
    }
    if (m_bFirstActivation) {
        if (m_pDocument)
            m_pDocument->ApplyZoomToView();
        // A document stored to fit the page width opens fitted, and so
        // does every score while tunes load zoomed to the page width: it
        // stays fitted as its window takes its size (a score opened
        // before the main window shows has no width yet) until the zoom
        // is chosen.
        if (frame.IsAutoZoom())
            m_bFitToWidth = true;
        if (m_bFitToWidth)
            ZoomToFitWidth();
        UpdateScrollSizes();
        m_bFirstActivation = false;
        CreateTextEditControls();
        viewport()->update();
    }
    // Each score keeps its own zoom; the status bar shows this one's.
    frame.SetZoomDisplay(int(m_fZoom * 100.0f));
    if (isActiveWindow())
        setFocus();
}

void CTalvaskerrProView::CreateTextEditControls()
{
    if (!m_pDocument)
        return;
    for (CTunePage* page : m_pDocument->GetPages()) {
        if (!page)
            continue;
        for (CTVQObj* area : page->GetChildren()) {
            if (auto* text = dynamic_cast<CTextArea*>(area))
                text->CreateEditControl();
        }
    }
}

void CTalvaskerrProView::PlaceTextEditControls()
{
    // Each control takes its place from the view it lives in, this one or
    // another window on the score.
    if (!m_pDocument)
        return;
    for (CTunePage* page : m_pDocument->GetPages()) {
        if (!page)
            continue;
        for (CTVQObj* area : page->GetChildren())
            if (auto* text = dynamic_cast<CTextArea*>(area))
                text->PlaceEditControl();
    }
}

// ---- Coordinates ---------------------------------------------------------------

float CTalvaskerrProView::GetDpiX() const
{
    return m_fDpiX > 0.0f ? m_fDpiX : float(logicalDpiX());
}

float CTalvaskerrProView::GetDpiY() const
{
    return m_fDpiY > 0.0f ? m_fDpiY : float(logicalDpiY());
}

void CTalvaskerrProView::SetResolution(float dpiX, float dpiY)
{
    m_fDpiX = dpiX;
    m_fDpiY = dpiY;
}

QPoint CTalvaskerrProView::ScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

PointF CTalvaskerrProView::CentringOffset() const
{
    const float w = float(viewport()->width());
    const float h = float(viewport()->height());
    return PointF(std::max(0.0f, (w / GetDpiX() / m_fZoom - m_fDocWidth) * 0.5f),
                  std::max(0.0f, (h / GetDpiY() / m_fZoom - m_fDocHeight) * 0.5f));
}

PointF CTalvaskerrProView::DeviceToPage(bool noScroll, int x, int y) const
{
    const QPoint scroll = noScroll ? QPoint() : ScrollPosition();
    const PointF t = CentringOffset();
    return PointF(float(x + scroll.x()) / (GetDpiX() * m_fZoom) - t.x,
                  float(y + scroll.y()) / (GetDpiY() * m_fZoom) - t.y);
}

QPoint CTalvaskerrProView::PageToDevice(bool noScroll, bool noZoom, float x, float y) const
{
    const float scale = noZoom ? 1.0f : m_fZoom;
    const PointF t = CentringOffset();
    const QPoint scroll = noScroll ? QPoint() : ScrollPosition();
    return QPoint(ToPixels((double(x) + t.x) * scale * GetDpiX()) - scroll.x(),
                  ToPixels((double(y) + t.y) * scale * GetDpiY()) - scroll.y());
}

RectF CTalvaskerrProView::DeviceToPageRect(const QRect& client, bool noScroll) const
{
    const PointF a = DeviceToPage(noScroll, client.x(), client.y());
    const PointF b = DeviceToPage(noScroll, client.x() + client.width(), client.y() + client.height());
    return RectF(a.x, a.y, b.x - a.x, b.y - a.y);
}

QRect CTalvaskerrProView::PageToDeviceRect(const RectF& page, bool noScroll, bool noZoom) const
{
    const QPoint a = PageToDevice(noScroll, noZoom, page.x, page.y);
    const QPoint b = PageToDevice(noScroll, noZoom, page.x + page.width, page.y + page.height);
    return QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
}

CTunePage* CTalvaskerrProView::PageAtPoint(PointF point)
{
    if (!m_pDocument)
        return nullptr;
    for (CTunePage* page : m_pDocument->GetPages()) {
        if (page && page->GetInnerRect().contains(point))
            return page;
    }
    return nullptr;
}

CTunePage* CTalvaskerrProView::PageAtDevicePoint(QPoint client)
{
    return PageAtPoint(DeviceToPage(false, client.x(), client.y()));
}

CTunePage* CTalvaskerrProView::FirstVisiblePage() const
{
    const QRect client = viewport()->rect();
    if (!m_pDocument || client.top() < 0 || client.left() < 0 || client.height() <= 0 || client.width() <= 0)
        return nullptr;
    const RectF seen = DeviceToPageRect(client, false);
    for (CTunePage* page : m_pDocument->GetPages()) {
        if (page && page->GetRect().intersectsWith(seen))
            return page;
    }
    return nullptr;
}

// ---- Zoom and scrolling ----------------------------------------------------------

void CTalvaskerrProView::CalcExtent()
{
    m_fDocWidth = 0.0f;
    m_fDocHeight = 0.0f;
    if (!m_pDocument)
        return;
    for (const CTunePage* page : m_pDocument->GetPages()) {
        if (!page)
            continue;
        m_fDocWidth = std::max(m_fDocWidth, page->m_rect.width);
        m_fDocHeight += page->m_rect.height;
    }
}

void CTalvaskerrProView::UpdateScrollSizes()
{
    const int totalWidth = ToPixels(double(GetDpiX()) * m_fDocWidth * m_fZoom);
    const int totalHeight = ToPixels(double(GetDpiY()) * m_fDocHeight * m_fZoom);
    const QSize client = viewport()->size();
    // A page step of the window's extent sizes the bars' thumbs; a line is a
    // hundredth of the document.
    horizontalScrollBar()->setRange(0, std::max(0, totalWidth - client.width()));
    horizontalScrollBar()->setPageStep(std::max(1, client.width()));
    horizontalScrollBar()->setSingleStep(std::max(1, totalWidth / 100));
    verticalScrollBar()->setRange(0, std::max(0, totalHeight - client.height()));
    verticalScrollBar()->setPageStep(std::max(1, client.height()));
    verticalScrollBar()->setSingleStep(std::max(1, totalHeight / 100));
}

void CTalvaskerrProView::ZoomToFitWidth()
{
    // Without pages, or without a window to show them in, there is no width to fit.
    if (m_fDocWidth <= 0.0f || viewport()->width() <= 0)
        return;
    m_fZoom = std::clamp(float(viewport()->width()) / (GetDpiX() * m_fDocWidth), kMinZoom, kMaxZoom);
}

void CTalvaskerrProView::SetZoom(float zoom)
{
    // Stored zooms come from files: an unusable one is 100 per cent, any
    // other keeps to the zoom controls' range.
    m_fZoom = (!std::isfinite(zoom) || zoom <= 0.0f) ? 1.0f : std::clamp(zoom, kMinZoom, kMaxZoom);
}

void CTalvaskerrProView::ScrollToPlayPosition(float y)
{
    const float yPix = GetDpiY() * y * m_fZoom;
    const int height = viewport()->height();
    const float band = float(height) / 5.0f;
    const int pos = verticalScrollBar()->value();
    if (yPix > float(pos + height) - band || float(pos) > yPix) {
        verticalScrollBar()->setValue(ToPixels(std::max(0.0f, yPix - band)));
        viewport()->update();
    }
}

void CTalvaskerrProView::scrollContentsBy(int dx, int dy)
{
    // Moves the picture and the child controls (text editors) with it.
    viewport()->scroll(dx, dy);
    PlaceTextEditControls();
}

void CTalvaskerrProView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    OnUpdate(nullptr, 0, nullptr);
}

// ---- Drawing -------------------------------------------------------------------

void CTalvaskerrProView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    OnDraw(painter, event->rect());
}

void CTalvaskerrProView::OnDraw(QPainter& painter, const QRect& clip)
{
    if (!m_pDocument)
        return;
    const QString importPath = m_pDocument->TakeImportPath();

    // The clip in pixels of the scrolled document picture, and a picture
    // that covers it.
    const QRect box = clip.translated(ScrollPosition());
    const QPoint origin(AlignDown8(box.left()), AlignDown8(box.top()));
    const QSize size(box.right() + 1 - origin.x(), box.bottom() + 1 - origin.y());
    const qreal ratio = devicePixelRatioF();
    QImage buffer(size * ratio, QImage::Format_RGB32);
    buffer.setDevicePixelRatio(ratio);
    {
        QPainter memory(&buffer);
        memory.fillRect(QRect(QPoint(0, 0), size), QColor::fromRgba(kBackground));
        Graphics g(&memory, GetDpiX(), GetDpiY(), Graphics::Screen);
        DrawPages(g, DeviceToPageRect(box, true), origin);
        DrawPreviewObject(g);
    }
    const QRect source(box.topLeft() - origin, box.size());
    painter.drawImage(QRectF(clip), buffer,
                      QRectF(source.x() * ratio, source.y() * ratio, source.width() * ratio, source.height() * ratio));

    // The import may ask the user things, so it runs after the paint.
    if (!importPath.isEmpty())
        QTimer::singleShot(0, this, [this, importPath] { ImportFile(importPath); });
}

void CTalvaskerrProView::DrawPages(Graphics& g, const RectF& clip, QPoint deviceOrigin)
{
    g.painter()->setRenderHint(QPainter::TextAntialiasing);
    g.SetPageScale(m_fZoom);
    const PointF t = CentringOffset();
    g.TranslateTransform(t.x - double(deviceOrigin.x()) / (double(GetDpiX()) * m_fZoom),
                         t.y - double(deviceOrigin.y()) / (double(GetDpiY()) * m_fZoom));
    g.SetClip(clip);
    for (CTunePage* page : m_pDocument->GetPages()) {
        if (page && g.IsVisible(page->GetRect()))
            page->Draw(g, Graphics::Screen);
    }
}

void CTalvaskerrProView::DrawPreviewObject(Graphics& g)
{
    if (!m_pPreviewObject)
        return;
    m_pPreviewObject->SetColour(kPreviewColour);
    if (g.IsVisible(m_pPreviewObject->GetRect()))
        m_pPreviewObject->Draw(g, Graphics::Screen);
}

void CTalvaskerrProView::ImportFile(const QString& path)
{
    if (!m_pDocument)
        return;
    // Only a lower-case "tqa" ending names a version-2 score.
    const ImportKind kind = path.right(3) == QLatin1String("tqa") ? ImportKind::Version2 : ImportKind::Bww;
    if (ImportHook())
        ImportHook()(*m_pDocument, path, kind);
    else if (kind == ImportKind::Version2)
        m_pDocument->ImportVersion2File(path);
    else
        m_pDocument->ImportBwwFile(path);
    m_pSelection->Clear();
}

// ---- Printing --------------------------------------------------------------------

bool CTalvaskerrProView::OnPreparePrinting(PrintInfo& info)
{
    info.m_nMinPage = 1;
    info.m_nMaxPage = m_pDocument ? m_pDocument->GetPageCount() : 0;
    // A score without pages has nothing to print.
    if (info.m_nMaxPage < info.m_nMinPage)
        return false;
    return DoPreparePrinting(info);
}

bool CTalvaskerrProView::DoPreparePrinting(PrintInfo& info)
{
    info.m_nFromPage = info.m_nMinPage;
    info.m_nToPage = info.m_nMaxPage;
    if (!info.m_pPrinter)
        return false;
    if (info.m_bPreview || info.m_bDirect)
        return true;
    // A cancelled dialog leaves the printer writing where it did.
    QPrinter& printer = *info.m_pPrinter;
    const QString file = printer.outputFileName();
    const QPrinter::OutputFormat format = printer.outputFormat();
    ProposePrintFile(printer);
    PrintDialog dialog(&printer, info.m_nMinPage, info.m_nMaxPage, this);
    if (dialog.DoModal() != IDOK) {
        printer.setOutputFileName(file);
        printer.setOutputFormat(format);
        return false;
    }
    info.m_nFromPage = std::clamp(dialog.m_nFromPage, info.m_nMinPage, info.m_nMaxPage);
    info.m_nToPage = std::clamp(dialog.m_nToPage, info.m_nFromPage, info.m_nMaxPage);
    return true;
}

void CTalvaskerrProView::ProposePrintFile(QPrinter& printer) const
{
    if (!m_pDocument)
        return;
    printer.setDocName(m_pDocument->GetTitle());
    // Only where the pages go to a file: a printer chosen stays chosen.
    if (printer.outputFormat() != QPrinter::PdfFormat && !QPrinterInfo::availablePrinterNames().isEmpty())
        return;
    // The score's name beside the score; an unsaved score's title in the
    // scores folder (when there is one to name).
    const QString path = m_pDocument->GetPathName();
    const QFileInfo score(path);
    const QString folder = path.isEmpty() ? Hooks::AppSettings().GetSettingsFolder(SettingNames::kUserTQB)
                                          : score.absolutePath();
    const QString name = path.isEmpty() ? m_pDocument->GetTitle() : score.completeBaseName();
    if (!folder.isEmpty() && !name.isEmpty())
        printer.setOutputFileName(QDir(folder).filePath(name + QStringLiteral(".pdf")));
}

void CTalvaskerrProView::OnBeginPrinting(QPrinter& printer, PrintInfo&)
{
    m_bScreen = false;
    QPrinter* defaults = Hooks::AppServices().GetPrinter();
    if (!defaults || !m_pDocument)
        return;
    // The application's settings keep the change.
    const float width = m_pDocument->m_fPaperWidth;
    const float height = m_pDocument->m_fPaperHeight;
    SetPrintLayout(*defaults, width, height);
    if (&printer != defaults)
        SetPrintLayout(printer, width, height);
}

void CTalvaskerrProView::OnPrint(QPainter& painter, PrintInfo& info)
{
    const int index = info.m_nCurPage - 1;
    if (!m_pDocument || index < 0 || index >= m_pDocument->GetPageCount())
        return;
    CTunePage* page = m_pDocument->GetPages()[size_t(index)];
    if (!page)
        return;
    const RectF printed = page->GetRect().inflated(-kPrintInset, -kPrintInset);
    // The preview draws through a printer of its own at the printer's
    // resolution, so preview and print share one scale.
    const float scale = 1.0f;
    const int mode = info.m_bPreview ? Graphics::PrintPreview : Graphics::Printing;
    QPaintDevice* device = painter.device();
    Graphics g(&painter, float(device->logicalDpiX()), float(device->logicalDpiY()), mode);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The page's top-left corner at the origin of the printable area.
    g.TranslateTransform(-page->m_rect.x, -page->m_rect.y);
    g.SetPageScale(scale);
    g.SetClip(printed);
    if (g.IsVisible(page->GetRect()))
        page->Draw(g, mode);
}

void CTalvaskerrProView::OnEndPrinting(PrintInfo&)
{
    m_bScreen = true;
}

bool CTalvaskerrProView::PrintPages(QPrinter& printer, PrintInfo& info)
{
    OnBeginPrinting(printer, info);
    QPainter painter;
    const bool started = painter.begin(&printer);
    if (started) {
        const int from = std::max(info.m_nFromPage, info.m_nMinPage);
        const int to = std::min(info.m_nToPage, info.m_nMaxPage);
        for (int n = from; n <= to; ++n) {
            if (n != from)
                printer.newPage();
            info.m_nCurPage = n;
            OnPrint(painter, info);
        }
        painter.end();
    }
    OnEndPrinting(info);
    return started;
}

void CTalvaskerrProView::RunPrintJob(PrintInfo& info)
{
    // Each job prints through a printer of its own, made from the
    // application's settings: a job that cannot start leaves nothing behind,
    // and the next one starts afresh.
    QPrinter job(QPrinter::HighResolution);
    QPrinter* settings = Hooks::AppServices().GetPrinter();
    if (settings)
        CopyPrinterSettings(*settings, job);
    info.m_pPrinter = &job;
    if (!OnPreparePrinting(info))
        return;
    FinishPrintJob(job, PrintPages(job, info));
}

void CTalvaskerrProView::FinishPrintJob(const QPrinter& job, bool started)
{
    if (!started) {
        Ui::Get().AppMessageBox(QStringLiteral("Failed to start print job."), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // What the user chose for a job that printed stays for the next.
    if (QPrinter* settings = Hooks::AppServices().GetPrinter())
        CopyPrinterSettings(job, *settings);
}

void CTalvaskerrProView::OnFilePrint()
{
    PrintInfo info;
    RunPrintJob(info);
}

void CTalvaskerrProView::OnFilePrintDirect()
{
    PrintInfo info;
    info.m_bDirect = true;
    RunPrintJob(info);
}

void CTalvaskerrProView::OnFilePrintPreview()
{
    QPrinter job(QPrinter::HighResolution);
    if (QPrinter* settings = Hooks::AppServices().GetPrinter())
        CopyPrinterSettings(*settings, job);
    PrintInfo info;
    info.m_bPreview = true;
    info.m_pPrinter = &job;
    if (!OnPreparePrinting(info))
        return;
    ProposePrintFile(job);  // for the window's Print to a file
    PrintPreviewDialog preview(
        info.m_pPrinter,
        [this, info](QPrinter* target) {
            // The preview window draws its pages as pictures; its Print
            // button hands over a printer that prints.
            PrintInfo pages = info;
            pages.m_pPrinter = target;
            pages.m_bPreview = target->paintEngine() && target->paintEngine()->type() == QPaintEngine::Picture;
            const bool started = PrintPages(*target, pages);
            if (!pages.m_bPreview)
                FinishPrintJob(*target, started);
        },
        [this] { m_pDocument->OnPageSetup(); },
        this);
    preview.DoModal();
}

// ---- Context menu ----------------------------------------------------------------

void CTalvaskerrProView::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button's press has already shown the menu (or disarmed a
    // palette item); only the keyboard's menu key is left to answer here.
    if (event->reason() != QContextMenuEvent::Mouse)
        OnContextMenu(event->globalPos());
    event->accept();
}

void CTalvaskerrProView::OnContextMenu(QPoint screen)
{
    Hooks::AppServices().ShowPopupMenu(IDR_CONTEXT_MENU, screen.x(), screen.y(), this);
}

// ---- Active-view services --------------------------------------------------------

void CTalvaskerrProView::InvalidateObject(const CTVQObj* obj)
{
    if (!obj)
        return;
    viewport()->update(PageToDeviceRect(obj->GetRect().inflated(0.1f, 0.1f), false, false));
    // While the note values are checked, a change to a bar's notes changes
    // the colour of the whole bar.
    if (!m_pDocument || !m_pDocument->IsValueCheck())
        return;
    auto redrawBarOf = [this](const CTVQObj* inside) {
        if (const CBarEx* bar = inside->FindAncestor<CBarEx>())
            viewport()->update(PageToDeviceRect(bar->GetRect(), false, false));
    };
    if (const auto* tie = dynamic_cast<const CTieEx*>(obj)) {
        for (const CNoteEx* note : tie->GetNotes())
            redrawBarOf(note);
    } else {
        redrawBarOf(obj);
    }
}

void CTalvaskerrProView::InvalidateRect(const RectF& page)
{
    viewport()->update(PageToDeviceRect(page, false, false));
}

void CTalvaskerrProView::SelectionAdd(CTVQObj* obj)
{
    m_pSelection->Add(obj);
}

void CTalvaskerrProView::SelectionRemove(CTVQObj* obj)
{
    m_pSelection->Remove(obj);
}

void CTalvaskerrProView::SelectionClear()
{
    m_pSelection->Clear();
}

CTVQObj* CTalvaskerrProView::SelectionFirst() const
{
    return m_pSelection->GetHead();
}

CPageArea* CTalvaskerrProView::SelectionPageArea() const
{
    return m_pSelection->GetPageArea();
}

void CTalvaskerrProView::ForgetValueCheckArea(const CTVQObj* area)
{
    if (area && m_pValueCheckArea == area)
        m_pValueCheckArea = nullptr;
}

void CTalvaskerrProView::RefreshPlaySequence()
{
    RebuildPlaySequence();
}

PlaySequenceNotes* CTalvaskerrProView::RebuildPlaySequence()
{
    if (!m_pPlaySequence)
        return nullptr;
    MainFrameHook& frame = Hooks::MainFrame();
    if (frame.IsPlaying())
        frame.OnStop();
    m_pPlaySequence->Build(nullptr);
    return m_pPlaySequence;
}

std::unique_ptr<InPlaceEdit> CTalvaskerrProView::CreateInPlaceEdit(CTVQObj* owner, int alignment)
{
    auto edit = std::make_unique<InPlaceTextEdit>(viewport(), owner, alignment);
    // Presses on the control are told to the view first.
    edit->GetControl()->viewport()->installEventFilter(this);
    // Typing changes the score as it goes, so closing asks to save it. The
    // control lives in this view's window and goes with it.
    edit->SetOnEdited([this] { MarkModified(); });
    return edit;
}

bool CTalvaskerrProView::HostsInPlaceEdit(const InPlaceEdit* edit) const
{
    const auto* textEdit = dynamic_cast<const InPlaceTextEdit*>(edit);
    return textEdit && textEdit->GetControl() && textEdit->GetControl()->parentWidget() == viewport();
}

bool CTalvaskerrProView::ShowsObject(const CTVQObj* obj) const
{
    if (!obj || !m_pDocument)
        return false;
    while (obj->GetParent())
        obj = obj->GetParent();
    const std::vector<CTunePage*>& pages = m_pDocument->GetPages();
    return std::find(pages.begin(), pages.end(), obj) != pages.end();
}

void CTalvaskerrProView::SetCursor(Qt::CursorShape shape)
{
    viewport()->setCursor(shape);
}

// ---- Clipboard commands ----------------------------------------------------------

bool CTalvaskerrProView::CanEditCut() const
{
    // Taking a bar out of one stave would leave the line's columns uneven,
    // so a selection holding a bar is not cut (bars go with Delete).
    const auto& items = m_pSelection->GetItems();
    return !items.empty() && !IsOnlyPageSelected() && std::none_of(items.begin(), items.end(), [](const CTVQObj* obj) {
        return obj->IsKindOf(RUNTIME_CLASS(CBarEx));
    });
}

bool CTalvaskerrProView::CanEditCopy() const
{
    const CTVQObj* first = m_pSelection->GetHead();
    return first && !first->IsKindOf(RUNTIME_CLASS(CAbbreviationArea));
}

CTVQObj* CTalvaskerrProView::PasteTarget() const
{
    if (CTVQObj* first = m_pSelection->GetHead())
        return first;
    return FirstVisiblePage();
}

bool CTalvaskerrProView::CanEditPaste() const
{
    return CSelection::CanPasteInto(PasteTarget());
}

void CTalvaskerrProView::OnEditCut()
{
    if (!CanEditCut())
        return;
    StopPlayForEdit();
    m_pSelection->CopyToClipboard(this);
    m_pSelection->DeleteItems(true);
    m_pDocument->SetModifiedFlag();
}

void CTalvaskerrProView::OnEditCopy()
{
    m_pSelection->CopyToClipboard(this);
}

void CTalvaskerrProView::OnEditPaste()
{
    CTVQObj* target = PasteTarget();
    if (!target)
        return;
    StopPlayForEdit();
    m_pSelection->PasteFromClipboard(target);
    m_pDocument->SetModifiedFlag();
}
