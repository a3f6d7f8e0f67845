#include "model/AbbreviationArea.h"

#include "model/AbbreviationMap.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "model/StaveGroup.h"
#include "platform/Archive.h"
#include "platform/Fonts.h"
#include "platform/Graphics.h"

#include <QFont>

TVQ_IMPLEMENT_SERIAL(CAbbreviationArea, CStaveArea, 1)

namespace {
constexpr Argb kBlack = 0xFF000000;
constexpr float kStaveMargin = 0.1f;
constexpr float kTopMargin = 0.1f;
// The labels are 10 points high on the page, so they grow and shrink with
// the zoom like the music and print at the same size.
constexpr float kLabelEm = 10.0f / 72.0f;

// The note of a "Written" bar that shows its sign, or null.
const CNoteEx* AbbreviationNote(const CBarEx* bar)
{
    for (const CTVQObj* child : bar->GetChildren()) {
        auto* note = dynamic_cast<const CNoteEx*>(child);
        if (note && note->m_nAbbreviation != 0)
            return note;
    }
    return nullptr;
}
}  // namespace

CAbbreviationArea::CAbbreviationArea()
{
    auto* line = new CStaveGroup;
    AddChild(line, true);
    m_pWrittenStave = new CStave;
    m_pPlayedStave = new CStave;
    for (CStave* stave : {m_pWrittenStave, m_pPlayedStave}) {
        stave->SetMargins(0.0f, 0.0f, kStaveMargin, kStaveMargin);
        line->AddChild(stave, true);
    }
}

std::unique_ptr<CPageArea> CAbbreviationArea::Clone() const
{
    return nullptr;
}

void CAbbreviationArea::Serialize(Archive& ar)
{
    if (ar.IsLoading()) {
        // The stored line takes the place of the constructed one.
        m_pWrittenStave = nullptr;
        m_pPlayedStave = nullptr;
        while (!m_children.empty()) {
            CTVQObj* line = m_children.back();
            m_children.pop_back();
            delete line;
        }
    }
    CStaveArea::Serialize(ar);
    if (ar.IsStoring())
        return;

    const CStaveGroup* line = GetStaveGroup(0);
    if (GetChildCount() != 1 || !line || line->GetStaveCount() != 2)
        Archive::Fail(ArchiveException::Generic, "an abbreviation area must hold one line of two staves");
    m_pWrittenStave = line->GetStave(0);
    m_pPlayedStave = line->GetStave(1);
    RegisterLoadedAbbreviations();
}

// The map is not stored: each sign of the loaded line that no other bar
// holds becomes this area's again.
void CAbbreviationArea::RegisterLoadedAbbreviations()
{
    for (CTVQObj* child : m_pWrittenStave->GetChildren()) {
        auto* bar = static_cast<CBarEx*>(child);
        const CNoteEx* note = AbbreviationNote(bar);
        if (!note)
            continue;
        const AbbreviationType code = AbbreviationType(note->m_nAbbreviation & 0xFFFF);
        if (IsAbbreviationCode(code) && !g_abbreviationMap.count(code))
            RegisterAbbreviation(code, bar);
    }
}

void CAbbreviationArea::RegisterAbbreviation(AbbreviationType code, CBarEx* writtenBar)
{
    const int position = m_pWrittenStave ? m_pWrittenStave->IndexOfBar(writtenBar) : -1;
    CBarEx* played = position >= 0 && m_pPlayedStave ? m_pPlayedStave->GetBar(position) : nullptr;
    ClaimAbbreviation(code, writtenBar, played);
}

void CAbbreviationArea::LayoutStaveGroup()
{
    SetMargins(m_rect.width / 10.0f, 0.0f, kTopMargin, 0.0f);
    if (CTVQObj* line = GetChild(0))
        line->SetRect(GetInnerRect());
}

void CAbbreviationArea::Draw(Graphics& g, int mode)
{
    CPageArea::Draw(g, mode);
    DrawTies(g, mode);
    const RectF r = m_rect;
    const QFont font(Fonts::GenericSansSerif());
    g.DrawString(QStringLiteral("Written"), font, kLabelEm, kBlack, RectF(r.x, r.y, r.width / 10.0f, r.height / 2.0f),
                 TextAlign::Center, TextAlign::Center);
    g.DrawString(QStringLiteral("Played"), font, kLabelEm, kBlack,
                 RectF(r.x, r.y + r.height / 2.0f, r.width / 10.0f, r.height / 2.0f), TextAlign::Center,
                 TextAlign::Center);
}
