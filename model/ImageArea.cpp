#include "model/ImageArea.h"

#include "model/ScoreDocument.h"
#include "model/ScoreViewHook.h"
#include "platform/Archive.h"
#include "platform/Folders.h"
#include "platform/Graphics.h"
#include "platform/PictureDepth.h"
#include "platform/Ui.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

TVQ_IMPLEMENT_SERIAL(CImageArea, CPageArea, 1)

namespace {
// A path's folder (up to and including its last separator) and file name.
qsizetype LastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}
QString FolderOf(const QString& path) { return path.left(LastSeparator(path) + 1); }
QString FileNameOf(const QString& path) { return path.mid(LastSeparator(path) + 1); }

bool SameContents(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 1 << 16;
    while (!fa.atEnd()) {
        if (fa.read(kChunk) != fb.read(kChunk))
            return false;
    }
    return true;
}

// "name.ext", then "name (2).ext", "name (3).ext", ...
QString NumberedName(const QString& fileName, int n)
{
    if (n == 1)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString ext = dot > 0 ? fileName.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext);
}

// The file's copy in the library: the library file of its name when that
// holds the same picture, else a new copy under the first free name, so
// that a picture another score links is never replaced. Empty when the copy
// cannot be made.
QString CopyIntoLibrary(const QString& source, const QString& library)
{
    const QString fileName = FileNameOf(source);
    if (fileName.isEmpty())
        return QString();
    constexpr int kMaxNames = 1000;
    for (int n = 1; n <= kMaxNames; ++n) {
        const QString target = library + NumberedName(fileName, n);
        if (QFileInfo::exists(target)) {
            if (SameContents(source, target))
                return target;
            continue;
        }
        return QFile::copy(source, target) ? target : QString();
    }
    return QString();
}

// A picture stored with a path into the library of another installation
// (another machine, another system's separators) is looked for in this
// library under its file name.
QString InThisLibrary(const QString& path)
{
    QString folder = FolderOf(path);
    folder.chop(1);
    if (FileNameOf(folder).compare(QStringLiteral("Image Library"), Qt::CaseInsensitive) != 0)
        return QString();
    const QString local = Folders::ImageLibrary() + FileNameOf(path);
    return QFileInfo::exists(local) ? local : QString();
}
}  // namespace

CImageArea::CImageArea()
{
    m_fMinWidth = kMinWidth;
    SetMargins(kMargin, kMargin, kMargin, kMargin);
}

void CImageArea::Serialize(Archive& ar)
{
    CGraphObjContainer::Serialize(ar);
    if (ar.IsStoring())
        ar << m_nState << m_strPath;
    else
        ar >> m_nState >> m_strPath;
}

// ---- Drawing ---------------------------------------------------------------

RectF CImageArea::FitPicture(const RectF& inner, float pictureWidth, float pictureHeight)
{
    const float ix = inner.x, iy = inner.y, iw = inner.width, ih = inner.height;
    const float a = pictureWidth / pictureHeight;
    if (a > iw / ih)
        return RectF(ix, iy + (ih - iw / a) / 2, iw, iw / a);
    return RectF(ix + (iw - ih * a) / 2, iy, ih * a, ih);
}

void CImageArea::Draw(Graphics& g, int mode)
{
    CPageArea::Draw(g, mode);
    if (!m_bLinked)
        LinkImageFile(false);
    if (m_nState != kPictureSet || m_image.isNull())
        return;
    const RectF inner = GetInnerRect();
    if (inner.width <= 0.0f || inner.height <= 0.0f)
        return;
    g.DrawImage(m_image, FitPicture(inner, float(m_image.width()), float(m_image.height())));
}

void CImageArea::OnRectChanged(const RectF& old)
{
    CPageArea::OnRectChanged(old);
    if (!m_bLinked)
        LinkImageFile(false);
}

void CImageArea::OnSelectionChanged(bool selected)
{
    CPageArea::OnSelectionChanged(selected);
    if (!m_bLinked)
        LinkImageFile(false);
    if (!selected) {
        if (ViewCanvasHook* view = Hooks::ActiveView())
            view->SetFocus();
    }
}

// ---- The picture -----------------------------------------------------------

void CImageArea::Empty()
{
    m_nState = kNoPicture;
    m_strPath.clear();
    m_image = QImage();
    m_nBitsPerPixel = 0;
}

QString CImageArea::LinkErrorText(const QString& path)
{
    return QStringLiteral("Error linking to image file: \n") + path;
}

void CImageArea::LinkImageFile(bool force)
{
    if (m_bLinked && !force)
        return;
    m_bLinked = true;
    if (m_nState != kPictureSet)
        return;

    if (!QFileInfo::exists(m_strPath)) {
        const QString local = InThisLibrary(m_strPath);
        if (local.isEmpty()) {
            Empty();
            return;
        }
        m_strPath = local;
    }

    // Only a plain file can hold a picture: a folder, a device or a pipe
    // named by a score would never be read to its end.
    if (!QFileInfo(m_strPath).isFile()) {
        Ui::Get().AppMessageBox(LinkErrorText(m_strPath), MB_OKCANCEL);
        Empty();
        return;
    }

    // Read before copying: a file that is no picture must not be left in
    // the library.
    QImage picture = QImageReader(m_strPath).read();
    if (picture.isNull()) {
        Ui::Get().AppMessageBox(LinkErrorText(m_strPath), MB_OKCANCEL);
        Empty();
        return;
    }
    m_nBitsPerPixel = BitsPerPixel(m_strPath, picture);
    m_image = std::move(picture);
    m_strPath = LibraryPathFor(m_strPath);
}

QString CImageArea::LibraryPathFor(const QString& path)
{
    const QString library = Folders::ImageLibrary();
    if (FolderOf(path) == library)
        return path;
    // When no copy can be made the picture stays linked where it is.
    const QString copy = CopyIntoLibrary(path, library);
    return copy.isEmpty() ? path : copy;
}

void CImageArea::SetImage(const QString& path, QImage* picture)
{
    m_strPath = path;
    m_nState = kPictureSet;
    if (picture) {
        m_nBitsPerPixel = BitsPerPixel(path, *picture);
        m_image = std::move(*picture);
        *picture = QImage();
    }
    OnImageChanged();
}

void CImageArea::OnImageChanged()
{
    const ViewCanvasHook* view = Hooks::ActiveView();
    if (ScoreDocument* doc = view ? view->GetDocument() : nullptr)
        doc->MarkModified();
}

int CImageArea::BitsPerPixel(const QString& path, const QImage& image)
{
    if (const int stored = PictureFileDepth(path))
        return stored;
    return image.isNull() ? 0 : image.depth();
}

QString CImageArea::GetImageInfoText() const
{
    if (m_nState != kPictureSet)
        return QString();
    return m_strPath
        + QString::asprintf("\nWidth: %d, Height: %d, Depth: %d-bit", m_image.width(), m_image.height(),
                            m_nBitsPerPixel);
}

// ---- Copy ------------------------------------------------------------------

std::unique_ptr<CPageArea> CImageArea::Clone() const
{
    auto copy = std::make_unique<CImageArea>();
    copy->SetRect(m_rect);
    copy->SetImage(m_strPath, nullptr);
    // Resizing tried to link the still empty copy; its picture is linked
    // when the copy is next drawn, resized or selected.
    copy->m_bLinked = false;
    return copy;
}
