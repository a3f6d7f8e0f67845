/*
 * Keeps the score document: an owned list of ties and an owned list of pages, the paper size, a
 * printer settings block, tempo, stored zoom and lock flag. Serialize writes these to a score file
 * directly; a file is read into a separate document and taken over only when the whole read
 * succeeds. Page changes go through LayoutPages, which stacks the pages one paper height apart and
 * refits this score's view. Imports build a version-2 model that PipeDocConverter turns into pages
 * here. The play-only export sets m_bPlayerExport only for the length of one Serialize call.
 */
#include "document/TalvaskerrProDoc.h"

#include "document/AppSettingsHook.h"
#include "document/MainFrameHook.h"
#include "document/PageSetupDialog.h"
#include "document/PipeDoc.h"
#include "document/PipeDocConverter.h"
#include "document/SettingNames.h"
#include "document/bww/ImportBMW.h"
#include "model/GlobalFlags.h"
#include "model/ImageArea.h"
#include "model/ScoreClasses.h"
#include "model/ScoreViewHook.h"
#include "model/ScoreViewsHook.h"
#include "model/TextArea.h"
#include "model/TieEx.h"
#include "model/TunePage.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/InputFile.h"
#include "platform/Ui.h"

#include <QBuffer>
#include <QPageSize>
#include <QPrinterInfo>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

namespace {
constexpr float kLetterWidth = 8.5f;
constexpr float kLetterHeight = 11.0f;
const QString kPlayerMarker = QStringLiteral("v_Q-k");
const QString kPlayerExtension = QStringLiteral(".tqp");
const QString kScoreFilter = QStringLiteral("TalvaskerrPro Files (*.tqb)|*.tqb|");
const QString kPlayerFilter = QStringLiteral("TalvaskerrPro Player files (*.tqp)|*.tqp||");

// Classes looked up by name, so that the document needs only those built so
// far: an object is exactly / a kind of the named score class.
bool IsExactly(const CTVQObj* obj, const char* name)
{
    // Gives false when no class of that name is registered, so a check against an unbuilt class
    // never matches.
    const ClassInfo* cls = ScoreClassRegistry().Find(name);
    return obj && cls && obj->GetRuntimeClass() == cls;
}

bool IsKindOfNamed(const CTVQObj* obj, const char* name)
{
    const ClassInfo* cls = ScoreClassRegistry().Find(name);
    return obj && cls && obj->IsKindOf(cls);
}

CTVQObj* FirstChild(const CTVQObj* obj)
{
    auto* container = dynamic_cast<const CGraphObjContainer*>(obj);
    return container ? container->GetChild(0) : nullptr;
}

// The folder part of a path, with its closing separator.
QString FolderOf(const QString& path)
{
    // Either separator counts; with none, lastIndexOf gives -1 and left(0) is empty. For example,
    // "C:\scores\a.tqb" gives "C:\scores\".
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(slash + 1);
}

bool UsablePaper(float width, float height)
{
    // Every comparison with NaN is false, so a NaN side fails without a separate test.
    const auto side = [](float v) { return v > 0.0f && v <= CTVQObj::kMaxPageSide; };  // false for NaN
    return side(width) && side(height);
}

template <class T> void DestroyFromTail(std::vector<T*>& list)
{
    while (!list.empty()) {
        // The pointer leaves the list before it is deleted, so the list never holds a freed
        // pointer.
        T* last = list.back();
        list.pop_back();
        delete last;
    }
}

// The printer settings block of a new document for a printer: its name, the
// block size, portrait, and the default paper in tenths of a millimetre, at
// the places the stored block has always kept them.
void FillPrinterSettings(const QPrinterInfo& printer, const QSizeF& paperMm, uint8_t* block)
{
    // Zeroing first leaves every field not set below at 0, and ends the name with a zero
    // character.
    std::memset(block, 0, CTalvaskerrProDoc::kPrinterSettingsSize);
    // At most 31 characters, two bytes each, fill bytes 0 to 61, below the version field at 64.
    const QString name = printer.printerName().left(31);
    for (qsizetype i = 0; i < name.size(); ++i)
        qToLittleEndian<uint16_t>(name.at(i).unicode(), block + 2 * i);
    auto put16 = [block](size_t at, uint16_t v) { qToLittleEndian<uint16_t>(v, block + at); };
    put16(64, 0x0401);  // version of the block layout
    put16(68, uint16_t(CTalvaskerrProDoc::kPrinterSettingsSize));
    const uint32_t fields = 0x1 | 0x4 | 0x8;  // orientation, paper length, paper width
    qToLittleEndian<uint32_t>(fields, block + 72);
    put16(76, 1);  // portrait
    // Tenths of a millimetre: A4 at 210 x 297 mm puts 2970 at offset 80 and 2100 at offset 82.
    put16(80, uint16_t(std::lround(paperMm.height() * 10)));
    put16(82, uint16_t(std::lround(paperMm.width() * 10)));
}

// The locale whose paper the system names: LC_ALL, else LC_PAPER, else LANG.
QString PaperLocaleName()
{
    // The first variable that is set and not empty wins, even when a later one names another
    // territory.
    for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// The default printer's paper in inches, or the locale's paper upright
// without a printer. Fills the settings block only when there is a printer
// and a block to fill.
std::pair<float, float> DefaultPaper(uint8_t* settings)
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    const QPageSize page = printer.isNull() ? QPageSize() : printer.defaultPageSize();
    // A null printer gives a default QPageSize, which is invalid, so the locale decides.
    if (!page.isValid())
        return CTalvaskerrProDoc::LocalePaper(PaperLocaleName());
    const QSizeF inches = page.size(QPageSize::Inch);
    if (!UsablePaper(float(inches.width()), float(inches.height())))
        return CTalvaskerrProDoc::LocalePaper(PaperLocaleName());
    // The block is filled only on this path; the locale fallbacks above leave it untouched.
    if (settings)
        FillPrinterSettings(printer, page.size(QPageSize::Millimeter), settings);
    return {float(inches.width()), float(inches.height())};
}

// Clears a flag when the scope ends, however it ends.
class FlagReset {
public:
    explicit FlagReset(int32_t& flag) : m_flag(flag) {}
    ~FlagReset() { m_flag = 0; }
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

private:
    int32_t& m_flag;
};
}  // namespace

CTalvaskerrProDoc::CTalvaskerrProDoc() : Document(QStringLiteral("TalvaskerrPro"))
{
    // Also fills m_devMode when a default printer with usable paper exists.
    std::tie(m_fPaperWidth, m_fPaperHeight) = GetDefaultPaperSize();
}

CTalvaskerrProDoc::~CTalvaskerrProDoc()
{
    DeleteContents();
}

void CTalvaskerrProDoc::DeleteContents()
{
    // Cleared before the lists are destroyed, because the area it points at belongs to a page.
    m_pLoadingStaveArea = nullptr;
    // Ties go before pages.
    DestroyFromTail(m_ties);
    DestroyFromTail(m_pages);
}

std::pair<float, float> CTalvaskerrProDoc::GetDefaultPaperSize()
{
    return DefaultPaper(m_devMode.data());
}

std::pair<float, float> CTalvaskerrProDoc::LocalePaper(const QString& localeName)
{
    // The countries whose paper is Letter; the rest of the world, and the
    // "C" locale, use A4.
    static const QStringList letterTerritories = {
        QStringLiteral("US"), QStringLiteral("CA"), QStringLiteral("MX"), QStringLiteral("PH"),
        QStringLiteral("PR"), QStringLiteral("BO"), QStringLiteral("CL"), QStringLiteral("CO"),
        QStringLiteral("CR"), QStringLiteral("GT"), QStringLiteral("NI"), QStringLiteral("PA"),
        QStringLiteral("SV"), QStringLiteral("VE")};
    // language[_TERRITORY][.codeset][@modifier]
    const QString name = localeName.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    // "en_US.UTF-8" cuts to "en_US" and gives "US", so Letter; "de_DE@euro" gives "DE" and "C"
    // gives an empty territory, both A4.
    const QString territory = name.section(QLatin1Char('_'), 1, 1).toUpper();
    if (letterTerritories.contains(territory))
        return {kLetterWidth, kLetterHeight};
    return {kA4Short, kA4Long};
}

// ---- The score file ------------------------------------------------------

void CTalvaskerrProDoc::Serialize(Archive& ar)
{
    // Nothing resolves against an area of an earlier or a failed pass.
    struct ClearLoadingArea {
        // Runs on every exit, including an exception thrown by the archive.
        CTalvaskerrProDoc* doc;
        ~ClearLoadingArea() { doc->m_pLoadingStaveArea = nullptr; }
    } clearLoadingArea{this};

    // Reset on both directions; storing replaces the zoom with the view's in SerializeSettings,
    // loading replaces it when the file has one.
    m_fStoredZoom = 1.0f;
    m_bApplyZoom = 0;
    if (ar.IsStoring()) {
        m_nVersion = kFormatVersion;
        ar << m_nVersion;
        // The marker comes right after the version, ahead of the ties, only in the play-only
        // export.
        if (m_bPlayerExport)
            ar << kPlayerMarker;
        ar.WriteList<CTieEx>(m_ties);
        ar.WriteList<CTunePage>(m_pages);
    } else {
        ar >> m_nVersion;
        // Version 0 and any version newer than kFormatVersion are refused before anything else is
        // read.
        if (m_nVersion == 0 || m_nVersion > kFormatVersion)
            Archive::Fail(ArchiveException::Generic,
                          "not a score file (format version " + std::to_string(m_nVersion) + ")");
        // Ties are read before pages, the same order they are written.
        ReadTies(ar);
        ReadPages(ar);
    }
    SerializeSettings(ar);
    // A file being read links its pictures once all of it has been read and
    // taken over (ReadContents), so that a damaged file links nothing.
    if (ar.IsStoring())
        LinkImageAreas();
}

void CTalvaskerrProDoc::LinkImageAreas()
{
    for (CTunePage* page : m_pages) {
        for (CTVQObj* area : page->GetChildren()) {
            if (auto* image = dynamic_cast<CImageArea*>(area))
                image->LinkImageFile(false);
        }
    }
}

void CTalvaskerrProDoc::ReadTies(Archive& ar)
{
    // Each tie goes through AddTie, so one already listed is dropped and its document is set to
    // this one.
    for (uint32_t n = ar.ReadCount(); n > 0; --n)
        AddTie(ar.ReadOwned<CTieEx>().release());
}

void CTalvaskerrProDoc::ReadPages(Archive& ar)
{
    // Ownership moves from the archive into m_pages.
    for (uint32_t n = ar.ReadCount(); n > 0; --n)
        m_pages.push_back(ar.ReadOwned<CTunePage>().release());
}

void CTalvaskerrProDoc::SerializeSettings(Archive& ar)
{
    if (ar.IsStoring()) {
        ar << m_fPaperWidth << m_fPaperHeight;
        ar.WriteRaw(m_devMode.data(), m_devMode.size());
        ar << uint32_t(m_nTempo);
        if (ScoreViewHook* view = GetOwnView())
            m_fStoredZoom = view->GetZoom();
        ar << m_fStoredZoom;
        ar << uint32_t(m_bLocked);
        return;
    }

    float width = 0.0f, height = 0.0f;
    ar >> width >> height;
    // A file with a zero, negative, too large or NaN side gets the default paper, without touching
    // m_devMode.
    if (!UsablePaper(width, height))
        std::tie(width, height) = DefaultPaper(nullptr);
    m_fPaperWidth = width;
    m_fPaperHeight = height;
    ar.ReadRaw(m_devMode.data(), m_devMode.size());
    uint32_t tempo = 0;
    ar >> tempo;
    // Read unsigned and taken as signed: a stored 0xFFFFFFFF becomes -1, so the default tempo 74
    // replaces it.
    m_nTempo = int32_t(tempo) > 0 ? int32_t(tempo) : kDefaultTempo;
    // Version 1 files have no zoom, version 2 files no lock flag; the missing value stays at 1.0
    // or unlocked.
    if (m_nVersion > 1) {
        float zoom = 1.0f;
        ar >> zoom;
        // A negative zoom means fit to width; zero or no number at all is unusable.
        m_fStoredZoom = (zoom == 0.0f || !std::isfinite(zoom)) ? 1.0f : zoom;
    }
    // ApplyZoomToView uses this once the view exists.
    m_bApplyZoom = 1;
    uint32_t locked = 0;
    if (m_nVersion > 2)
        ar >> locked;
    m_bLocked = locked != 0 ? 1 : 0;
    // Set as a side effect of reading, which is why ReadContents saves and restores it.
    g_bTuneLocked = m_bLocked != 0;
}

void CTalvaskerrProDoc::ReadContents(QIODevice& device)
{
    // Read into a document of its own, so that a bad file leaves this one
    // (and the process-wide lock flag) as they were.
    const bool wasTuneLocked = g_bTuneLocked;
    // A fresh document also takes default paper and printer settings in its constructor.
    auto loaded = std::make_unique<CTalvaskerrProDoc>();
    try {
        Archive ar(&device, Archive::Load, &ScoreClassRegistry(), loaded.get());
        loaded->Serialize(ar);
        // Runs only after Serialize succeeds; a throw here also restores the lock flag and leaves
        // this document untouched.
        ar.RequireAllSharedClaimed();
    } catch (...) {
        g_bTuneLocked = wasTuneLocked;
        throw;
    }
    TakeFileContents(*loaded);
    LinkImageAreas();
}

void CTalvaskerrProDoc::TakeFileContents(CTalvaskerrProDoc& loaded)
{
    // After the swap, loaded holds this document's old ties; pointing them back at loaded lets its
    // destructor destroy them, while this document's own ties point here.
    m_ties.swap(loaded.m_ties);
    for (CTieEx* tie : m_ties)
        tie->SetDocument(this);
    for (CTieEx* tie : loaded.m_ties)
        tie->SetDocument(&loaded);
    // The old pages likewise go to loaded and are destroyed with it at the end of ReadContents.
    m_pages.swap(loaded.m_pages);
    m_bLocked = loaded.m_bLocked;
    m_pLoadingStaveArea = nullptr;
    // m_bPlayerExport and m_bValueCheck are not taken over.
    m_nVersion = loaded.m_nVersion;
    m_fPaperWidth = loaded.m_fPaperWidth;
    m_fPaperHeight = loaded.m_fPaperHeight;
    m_devMode = loaded.m_devMode;
    m_nTempo = loaded.m_nTempo;
    m_fStoredZoom = loaded.m_fStoredZoom;
    m_bApplyZoom = loaded.m_bApplyZoom;
}

void CTalvaskerrProDoc::WriteContents(QIODevice& device)
{
    Archive ar(&device, Archive::Store, &ScoreClassRegistry(), this);
    Serialize(ar);
}

// ---- Document ------------------------------------------------------------

bool CTalvaskerrProDoc::OnNewDocument()
{
    // Taken before AddPage runs, so that AddPage(0) skips the page setup while an import is
    // pending.
    m_strImportPath = Hooks::MainFrame().TakeImportPath();
    if (!Document::OnNewDocument())
        return false;
    if (!AddPage(GetPageCount()))
        return false;
    // A blank page nobody has touched holds nothing to save; an import
    // pending for it is new work, and stays to be saved.
    if (m_strImportPath.isEmpty())
        SetModifiedFlag(false);
    return true;
}

void CTalvaskerrProDoc::SetPathName(const QString& path, bool addToRecentFiles)
{
    Document::SetPathName(path, addToRecentFiles);
    // A template opens as a new, untitled score.
    if (path.right(3).toLower() == QLatin1String("tqw")) {
        Document::SetPathName(QString(), false);
        SetDefaultTitle();
    }
}

bool CTalvaskerrProDoc::QueryClose()
{
    MainFrameHook& frame = Hooks::MainFrame();
    // Stopping first matters, because OnCloseDocument refuses while sound plays.
    if (frame.IsPlaying())
        frame.OnStop();
    // SaveModified runs first; when the user cancels, the document is not closed.
    return SaveModified() && OnCloseDocument();
}

bool CTalvaskerrProDoc::OnCloseDocument()
{
    if (Hooks::MainFrame().IsPlaying())
        return false;
    return Document::OnCloseDocument();
}

QString CTalvaskerrProDoc::SaveTitle() const
{
    // The tune's title: the first line of the text in the largest type on
    // the first page (of equals, the one highest up).
    const CTextArea* title = nullptr;
    if (HasDefaultTitle() && !m_pages.empty()) {
        for (const CTVQObj* child : m_pages.front()->GetChildren()) {
            const auto* text = dynamic_cast<const CTextArea*>(child);
            if (!text || text->GetText().trimmed().isEmpty())
                continue;
            // The sign of the font height is ignored; the largest size wins and among equal sizes
            // the smaller y wins.
            const int size = std::abs(text->m_logFont.height);
            // -1 makes the first non-empty text win when none has been chosen yet.
            const int best = title ? std::abs(title->m_logFont.height) : -1;
            if (size > best || (size == best && text->m_rect.y < title->m_rect.y))
                title = text;
        }
    }
    if (!title)
        return Document::SaveTitle();
    const QString text = title->GetText().trimmed();
    // With no newline, indexOf gives -1 and left(-1) keeps the whole text.
    return text.left(text.indexOf(QLatin1Char('\n'))).trimmed();
}

bool CTalvaskerrProDoc::PromptSaveFileName(const QString& defaultExtension, QString& name)
{
    // A score saved before is proposed under its own name in its own folder.
    const QString folder = FolderOf(name);
    FileDialogRequest request;
    request.open = false;
    // For an untitled name without a folder, the whole name becomes the proposed file name.
    request.fileName = name.mid(folder.size());
    request.defaultExtension = defaultExtension;
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    request.filter = kScoreFilter;
    request.initialFolder = folder.isEmpty() ? Hooks::AppSettings().GetSettingsFolder(SettingNames::kUserTQB) : folder;
    const FileDialogResult result = Ui::Get().RunFileDialog(request);
    if (result.answer != IDOK)
        return false;
    // Only a confirmed dialog updates the remembered folder and writes settings.
    Hooks::AppSettings().SetSettingsFolder(SettingNames::kUserTQB, FolderOf(result.path));
    Hooks::AppSettings().WriteSettings();
    name = result.path;
    return true;
}

// ---- Pages -----------------------------------------------------------------

CTunePage* CTalvaskerrProDoc::AddPage(int index)
{
    // The page setup runs before the page exists, so a paper change it makes also lays out the
    // existing pages.
    if (index == 0 && m_strImportPath.isEmpty())
        OnPageSetup();
    auto* page = new CTunePage;
    // A negative or too large index appends; otherwise the page goes after index, so with three
    // pages index 0 gives a new second page.
    if (index < 0 || index >= GetPageCount())
        m_pages.push_back(page);
    else
        m_pages.insert(m_pages.begin() + index + 1, page);
    LayoutPages();
    SetModifiedFlag();
    return page;
}

void CTalvaskerrProDoc::OnPageAdd()
{
    AddPage(GetPageCount());
    SetModifiedFlag();
}

void CTalvaskerrProDoc::DeletePage(CTunePage* page)
{
    // A page not on the list is ignored and not deleted.
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it == m_pages.end())
        return;
    m_pages.erase(it);
    delete page;
    LayoutPages();
    SetModifiedFlag();
}

void CTalvaskerrProDoc::LayoutPages()
{
    float y = 0.0f;
    for (CTunePage* page : m_pages) {
        // With paper 11 inches high, the third page starts at y = 22.
        page->SetRect(0.0f, y, m_fPaperWidth, m_fPaperHeight);
        y += m_fPaperHeight;
    }
    // Only this score's view is fitted again: another score keeps its zoom,
    // and the status bar shows the zoom of the view in front.
    ScoreViewHook* view = GetOwnView();
    if (!view) {
        Hooks::MainFrame().UpdateAllViews();
        return;
    }
    view->SetFitToWidth(true);
    // A selected text area is cleared as the layout changes, before the view updates.
    if (IsExactly(view->SelectionFirst(), "CTextArea"))
        view->SelectionClear();
    view->Update();
    // The zoom display is shown in percent, so 0.75 shows as 75.
    if (view == Hooks::ActiveView())
        Hooks::MainFrame().SetZoomDisplay(int(view->GetZoom() * 100.0f));
    Hooks::MainFrame().UpdateAllViews();
}

ScoreViewHook* CTalvaskerrProDoc::GetOwnView() const
{
    ScoreViewHook* active = Hooks::ActiveView();
    if (active && active->GetDocument() == this)
        return active;
    // With several views and none active, the first one returned is used.
    const std::vector<ScoreViewHook*> views = Hooks::Views().ViewsOf(this);
    return views.empty() ? nullptr : views.front();
}

void CTalvaskerrProDoc::SetAllPageMargins(float left, float right, float top, float bottom)
{
    for (CTunePage* page : m_pages)
        page->SetMargins(left, right, top, bottom);
}

void CTalvaskerrProDoc::OnPageSetup()
{
    const int preference = Hooks::AppSettings().GetPaperPreference();
    // Preference 2 gives upright A4 and 1 gives A4 on its side; neither shows the dialog.
    if (preference == 2 || preference == 1) {
        m_fPaperWidth = preference == 2 ? kA4Short : kA4Long;
        m_fPaperHeight = preference == 2 ? kA4Long : kA4Short;
        SetModifiedFlag();
        LayoutPages();
    }
    // Any other nonzero preference keeps the paper and only resets the margins.
    if (preference != 0) {
        SetAllPageMargins(CTunePage::kDefaultMargin, CTunePage::kDefaultMargin, CTunePage::kDefaultMargin,
                          CTunePage::kDefaultMargin);
        return;
    }

    // Preference 0 opens the dialog, seeded with the current paper and the first page's margins.
    std::unique_ptr<PageSetupDialog> dialog = PageSetupDialog::Create();
    dialog->m_fPageWidth = m_fPaperWidth;
    dialog->m_fPageHeight = m_fPaperHeight;
    if (!m_pages.empty()) {
        const CTunePage* first = m_pages.front();
        dialog->m_fMarginLeft = first->m_fMarginLeft;
        dialog->m_fMarginRight = first->m_fMarginRight;
        dialog->m_fMarginTop = first->m_fMarginTop;
        dialog->m_fMarginBottom = first->m_fMarginBottom;
    }
    // Cancel changes nothing.
    if (dialog->DoModal() != IDOK)
        return;
    m_fPaperWidth = dialog->m_fPageWidth;
    m_fPaperHeight = dialog->m_fPageHeight;
    SetModifiedFlag();
    LayoutPages();
    SetAllPageMargins(dialog->m_fMarginLeft, dialog->m_fMarginRight, dialog->m_fMarginTop,
                      dialog->m_fMarginBottom);
    // Areas left hanging off the new paper or margins come onto their page.
    bool moved = false;
    for (CTunePage* page : m_pages)
        moved = page->FitAreasInside() || moved;
    if (moved)
        Hooks::MainFrame().UpdateAllViews();
}

bool CTalvaskerrProDoc::HasPlayableTune() const
{
    for (const CTunePage* page : m_pages) {
        for (const CTVQObj* area : page->GetChildren()) {
            // Abbreviation areas never count as playable.
            if (IsKindOfNamed(area, "CAbbreviationArea"))
                continue;
            // Follows the first child three levels down; FirstChild gives null for a
            // non-container, so a short chain ends with bar null.
            const CTVQObj* line = FirstChild(area);
            const CTVQObj* stave = FirstChild(line);
            auto* bar = dynamic_cast<const CGraphObjContainer*>(FirstChild(stave));
            // Playable means the first bar of the first stave of the first line of some area holds
            // at least one object.
            if (bar && bar->GetChildCount() > 0)
                return true;
        }
    }
    return false;
}

void CTalvaskerrProDoc::ApplyZoomToView()
{
    // The flag is cleared before any view is looked for, so a stored zoom is applied at most once
    // per read.
    if (!m_bApplyZoom)
        return;
    m_bApplyZoom = 0;
    ScoreViewHook* view = GetOwnView();
    if (!view)
        return;
    // A negative stored zoom means fit to width.
    if (m_fStoredZoom < 0.0f) {
        view->SetFitToWidth(true);
    } else {
        view->SetFitToWidth(false);
        view->SetZoom(m_fStoredZoom);
    }
    if (IsExactly(view->SelectionFirst(), "CTextArea"))
        view->SelectionClear();
}

// ---- Ties ------------------------------------------------------------------

CTieEx* CTalvaskerrProDoc::FindTieById(uint32_t id) const
{
    for (CTieEx* tie : m_ties) {
        // The stored id is compared as unsigned, so a negative id matches its two's complement.
        if (uint32_t(tie->m_nId) == id)
            return tie;
    }
    return nullptr;
}

CTieEx* CTalvaskerrProDoc::HitTestTie(float x, float y) const
{
    for (CTieEx* tie : m_ties) {
        // Only the outline's bounding box is tested, and the first tie in list order that contains
        // the point wins.
        if (tie->m_outline.GetBounds().contains(x, y))
            return tie;
    }
    return nullptr;
}

void CTalvaskerrProDoc::AddTie(CTieEx* tie)
{
    // A null tie, or one already listed, is ignored.
    if (!tie || std::find(m_ties.begin(), m_ties.end(), tie) != m_ties.end())
        return;
    if (ScoreDocument* other = tie->GetDocument())
        other->RemoveTie(tie, false);
    m_ties.push_back(tie);
    tie->SetDocument(this);
}

bool CTalvaskerrProDoc::RemoveTie(CTieEx* tie, bool destroy)
{
    auto it = std::find(m_ties.begin(), m_ties.end(), tie);
    if (it == m_ties.end())
        return false;
    m_ties.erase(it);
    // The tie's document is cleared whether or not it is destroyed.
    tie->SetDocument(nullptr);
    if (destroy)
        delete tie;
    return true;
}

// ---- The play-only export --------------------------------------------------

QString CTalvaskerrProDoc::PlayerFileName(const QString& chosen)
{
    // The match is case-sensitive: "tune.TQP" becomes "tune.TQP.tqp".
    return chosen.endsWith(kPlayerExtension, Qt::CaseSensitive) ? chosen : chosen + kPlayerExtension;
}

void CTalvaskerrProDoc::OnExportPlayerFile()
{
    // Cleared first, so that the flag is never left set when the dialog is cancelled.
    m_bPlayerExport = 0;
    FileDialogRequest request;
    request.open = false;
    request.filter = kPlayerFilter;
    request.flags = OFN_HIDEREADONLY;  // an existing export is replaced without asking
    request.initialFolder = Hooks::AppSettings().GetSettingsFolder(SettingNames::kUserEXP);
    const FileDialogResult result = Ui::Get().RunFileDialog(request);
    if (result.answer != IDOK)
        return;
    Hooks::AppSettings().SetSettingsFolder(SettingNames::kUserEXP, FolderOf(result.path));
    Hooks::AppSettings().WriteSettings();
    ExportPlayerFile(PlayerFileName(result.path));
}

bool CTalvaskerrProDoc::ExportPlayerFile(const QString& path)
{
    AtomicFile file(path);
    // A file that cannot be opened stops here, before the flag is set.
    if (!file.Open()) {
        Ui::Get().AppMessageBox(QStringLiteral("Error creating the file"), MB_OKCANCEL);
        return false;
    }
    {
        // The export layout must never reach an ordinary save.
        m_bPlayerExport = 1;
        // The flag returns to 0 at the closing brace, including the error return inside the catch,
        // and so before Commit.
        FlagReset clearExportFlag(m_bPlayerExport);
        try {
            Archive ar(&file.Device(), Archive::Store, &ScoreClassRegistry(), this);
            Serialize(ar);
        } catch (const std::exception& e) {
            Ui::Get().AppMessageBox(SaveErrorText(path, QString::fromLocal8Bit(e.what())),
                                    MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    // The bytes reach the path only through Commit, after the flag is already cleared.
    if (!file.Commit()) {
        if (file.CreateFailed())
            Ui::Get().AppMessageBox(QStringLiteral("Error creating the file"), MB_OKCANCEL);
        else
            Ui::Get().AppMessageBox(SaveErrorText(path, file.ErrorString()), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// ---- Version-2 scores ----------------------------------------------------------

void CTalvaskerrProDoc::ImportVersion2File(const QString& path)
{
    // A null model means the file could not be read; nothing is converted.
    std::unique_ptr<CPipeDoc> model = CPipeDoc::ReadVersion2File(path);
    if (model)
        ConvertFromPipeDoc(std::move(model), false);
}

void CTalvaskerrProDoc::ImportBwwFile(const QString& path)
{
    // A file that cannot be opened imports nothing, silently; a folder, pipe
    // or device, or a file far larger than any tune, is refused with a word.
    InputFile file = InputFile::Read(path);
    // Only a refused file is reported; an unopened one returns without a message.
    if (!file) {
        if (file.Refused())
            CPipeDoc::ShowMessage(DamagedFileText(path, file.Reason()), true);
        return;
    }
    QByteArray bytes = file.TakeBytes();
    // The buffer reads the bytes in memory, so the importer never touches the file.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto model = std::make_unique<CPipeDoc>();
    CImportBMW importer(&buffer, model.get());
    const bool imported = importer.Import();
    if (imported)
        ConvertFromPipeDoc(std::move(model), true);
    else
        model->DeleteContents();
}

void CTalvaskerrProDoc::ConvertFromPipeDoc(std::unique_ptr<CPipeDoc> model, bool fromBww)
{
    if (!model)
        return;
    PipeDocConverter(*this, *model, fromBww).Run();
    // The model's contents are deleted after conversion, then the model itself goes when the
    // unique_ptr leaves scope.
    model->DeleteContents();
}

void CTalvaskerrProDoc::FindLegacyTie(const CPipeDoc& model, int noteId, int& firstId, int& middleId, int& lastId,
                                      int& kind)
{
    for (const auto& tie : model.ties) {
        // Checked before each tie, so firstId must be 0 on entry; a caller passing a nonzero
        // firstId gets no search at all.
        if (firstId != 0)
            return;
        // After the first match firstId is nonzero (unless noteId is 0), so the next pass returns
        // and later ties starting at the same note are ignored.
        if (tie->firstId == noteId) {
            firstId = tie->firstId;
            middleId = tie->middleId;
            lastId = tie->lastId;
            kind = tie->kind;
        }
    }
}
