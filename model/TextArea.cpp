#include "model/TextArea.h"

#include "model/ScoreViewHook.h"
#include "model/ScoreViewsHook.h"
#include "platform/Archive.h"
#include "platform/FontDialog.h"
#include "platform/Fonts.h"
#include "platform/Graphics.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

TVQ_IMPLEMENT_SERIAL(CTextArea, CPageArea, 1)

namespace {
// A text too long for its box is drawn at the size that fits, found to a
// 65536th of its own size.
constexpr int kFitSteps = 16;

TextAlign HorizontalAlign(uint32_t alignment)
{
    switch (alignment) {
    case InPlaceEdit::Centre: return TextAlign::Center;
    case InPlaceEdit::Right: return TextAlign::Far;
    default: return TextAlign::Near;
    }
}
}  // namespace

CTextArea::CTextArea() : m_logFont(DefaultFont()), m_font(m_logFont)
{
    SetMargins(kMargin, kMargin, kMargin, kMargin);
}

CTextArea::~CTextArea() = default;

LogFont CTextArea::DefaultFont()
{
    LogFont font;
    font.height = kDefaultHeight;
    font.weight = 400;
    font.charSet = 1;  // the default character set
    font.quality = kNaturalQuality;
    font.SetFaceName(Fonts::GenericSansSerif());
    return font;
}

// ---- The record ------------------------------------------------------------

void CTextArea::Serialize(Archive& ar)
{
    CGraphObjContainer::Serialize(ar);
    if (ar.IsStoring()) {
        ar << GetText() << m_crColour;
        m_logFont.Write(ar);
        ar << m_nAlignment;
        return;
    }
    ar >> m_strText >> m_crColour;
    m_logFont.Read(ar);
    ar >> m_nAlignment;
    // The editor and the drawing know three alignments only; a value beyond
    // them would be shown one way and drawn another.
    m_nAlignment = std::min(m_nAlignment, uint32_t(InPlaceEdit::Right));
}

QString CTextArea::GetText() const
{
    return m_pEdit ? m_pEdit->GetText() : m_strText;
}

// ---- Drawing ---------------------------------------------------------------

LogFont CTextArea::ScaledFont(float zoom) const
{
    LogFont scaled = m_logFont;
    scaled.height = int32_t(std::trunc(double(m_logFont.height) * double(zoom)));
    return scaled;
}

float CTextArea::EmSize(float zoom) const
{
    // The height is hundredths of an inch, scaled like the edit control's
    // font; the drawing surface applies the zoom itself in every mode, so
    // the size is taken back to the page's own.
    const double scaled = std::abs(double(ScaledFont(zoom).height));
    return zoom > 0.0f ? float(scaled * 0.01 / zoom) : 0.0f;
}

float CTextArea::DrawnEmSize(float zoom) const
{
    const float em = EmSize(zoom);
    const QString text = GetText();
    const RectF inner = GetInnerRect();
    if (text.isEmpty() || !(inner.width > 0.0f) || !(inner.height > 0.0f))
        return em;
    const QFont font = DrawingFont();
    const auto fits = [&](float size) {
        const RectF needed = Graphics::MeasureString(text, font, size, inner.width);
        return needed.width <= inner.width && needed.height <= inner.height;
    };
    if (fits(em))
        return em;
    // The largest size at which the whole text fits, found by halving the
    // range: a smaller text is a sign the box needs to grow, where text cut
    // off at its edge would be lost unseen.
    float small = 0.0f;
    float large = em;
    for (int step = 0; step < kFitSteps; ++step) {
        const float middle = (small + large) / 2.0f;
        (fits(middle) ? small : large) = middle;
    }
    return small;
}

QFont CTextArea::DrawingFont() const
{
    const QString face = m_logFont.FaceName();
    QFont font(Fonts::IsInstalled(face) ? Fonts::InstalledName(face) : Fonts::GenericSansSerif());
    font.setWeight(m_logFont.weight == kBoldWeight ? QFont::Bold : QFont::Normal);
    font.setItalic(m_logFont.italic == 1);
    font.setUnderline(m_logFont.underline == 1);
    font.setStrikeOut(m_logFont.strikeOut == 1);
    return font;
}

uint32_t CTextArea::TextArgb() const
{
    const uint32_t r = m_crColour & 0xFF, g = (m_crColour >> 8) & 0xFF, b = (m_crColour >> 16) & 0xFF;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

void CTextArea::Draw(Graphics& g, int mode)
{
    CPageArea::Draw(g, mode);
    if (!m_bEditCreated)
        CreateEditControl();
    const QString text = GetText();

    const float zoom = EditZoom();
    m_font = ScaledFont(zoom);
    if (m_pEdit)
        m_pEdit->SetFont(m_font, false);

    g.DrawString(text, DrawingFont(), DrawnEmSize(zoom), TextArgb(), GetInnerRect(), HorizontalAlign(m_nAlignment),
                 TextAlign::Near);
}

// ---- The edit control ------------------------------------------------------

ScoreViewHook* CTextArea::ViewForEdit() const
{
    ScoreViewHook* active = Hooks::ActiveView();
    if (active && active->ShowsObject(this))
        return active;
    // The window in use shows another score: a window on the area's own.
    const std::vector<ScoreViewHook*> views = Hooks::Views().ViewsShowing(this);
    return views.empty() ? nullptr : views.front();
}

ScoreViewHook* CTextArea::EditHost() const
{
    if (!m_pEdit)
        return nullptr;
    ScoreViewHook* active = Hooks::ActiveView();
    if (active && active->ShowsObject(this) && active->HostsInPlaceEdit(m_pEdit.get()))
        return active;
    for (ScoreViewHook* view : Hooks::Views().ViewsShowing(this))
        if (view->HostsInPlaceEdit(m_pEdit.get()))
            return view;
    return nullptr;
}

float CTextArea::EditZoom() const
{
    const ScoreViewHook* view = m_pEdit ? EditHost() : ViewForEdit();
    return view ? view->GetZoom() : 1.0f;
}

void CTextArea::CreateEditControl()
{
    if (m_bEditCreated)
        return;
    ScoreViewHook* view = ViewForEdit();
    if (!view)
        return;  // made when a view of its score is there to hold it
    m_bEditCreated = true;
    if (m_pEdit) {
        // Remaking the control (a new alignment) keeps what was typed in it.
        m_strText = m_pEdit->GetText();
        m_pEdit.reset();
    }
    m_pEdit = view->CreateInPlaceEdit(this, int(m_nAlignment));
    m_bEditPlaced = false;
    if (!m_pEdit)
        return;
    m_font = m_logFont;
    m_pEdit->SetFont(m_font, true);
    m_pEdit->SetTextColour(m_crColour);
    m_pEdit->SetText(m_strText);
    if (m_bMadeByCopy)
        m_pEdit->SetVisible(false);
}

QRect CTextArea::InnerClientRect(const ViewCanvasHook& view) const
{
    const RectF inner = GetInnerRect();
    const QPoint topLeft = view.PageToDevice(PointF(inner.left(), inner.top()));
    const QPoint bottomRight = view.PageToDevice(PointF(inner.right(), inner.bottom()));
    return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

void CTextArea::OnRectChanged(const RectF& old)
{
    CPageArea::OnRectChanged(old);
    if (!m_bEditCreated)
        CreateEditControl();
    if (const ScoreViewHook* view = EditHost()) {
        m_pEdit->Place(InnerClientRect(*view), false);
        m_bEditPlaced = true;
    }
}

void CTextArea::PlaceEditControl()
{
    // A control never placed keeps its empty rectangle until the area is
    // resized or selected.
    if (!m_bEditPlaced)
        return;
    if (const ScoreViewHook* view = EditHost())
        m_pEdit->Place(InnerClientRect(*view), IsSelected());
}

void CTextArea::OnSelectionChanged(bool selected)
{
    CPageArea::OnSelectionChanged(selected);
    if (selected) {
        // Selected in another window on the score than the one its control
        // lives in (or whose window has closed): the control is made again
        // there, keeping what was typed.
        if (m_pEdit)
            if (const ScoreViewHook* target = ViewForEdit(); target && !target->HostsInPlaceEdit(m_pEdit.get()))
                m_bEditCreated = false;
        if (!m_bEditCreated)
            CreateEditControl();
        if (const ScoreViewHook* view = EditHost()) {
            m_pEdit->Place(InnerClientRect(*view), true);
            m_bEditPlaced = true;
            m_pEdit->SetVisible(true);
            m_pEdit->SetFocus();
        }
        return;
    }
    if (m_pEdit) {
        m_strText = m_pEdit->GetText();
        m_pEdit->SetVisible(false);
    }
    if (ViewCanvasHook* active = Hooks::ActiveView())
        active->SetFocus();
}

bool CTextArea::ChooseFont()
{
    FontDialog dialog;
    dialog.m_logFont = m_logFont;
    dialog.m_colour = m_crColour;
    if (dialog.DoModal() != IDOK)
        return false;
    m_logFont = dialog.m_logFont;
    m_logFont.quality = kNaturalQuality;
    if (m_pEdit) {
        m_font = ScaledFont(EditZoom());
        m_pEdit->SetFont(m_font, true);
        m_pEdit->SetTextColour(dialog.m_colour);
    }
    m_crColour = dialog.m_colour;
    return true;
}

// ---- Copy ------------------------------------------------------------------

std::unique_ptr<CPageArea> CTextArea::Clone() const
{
    auto copy = std::make_unique<CTextArea>();
    copy->m_bMadeByCopy = true;
    copy->m_crColour = m_crColour;
    copy->m_logFont = m_logFont;
    copy->m_nAlignment = m_nAlignment;
    copy->m_strText = m_strText;
    copy->m_font = m_logFont;
    copy->SetRect(m_rect);
    return copy;
}
