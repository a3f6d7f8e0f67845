#include "model/BarEx.h"

#include "model/NoteEx.h"

TVQ_IMPLEMENT_SERIAL(CBarEx, CGraphObjContainer, 1)

void CBarEx::PlaceNote(CNoteBase* note, float x, float y)
{
    if (!note)
        return;
    float w = note->GetWidth();
    if (w < 0.001f)
        w = note->GetSpacingWidth();

    // A note wider than the inner width starts left of it.
    const float left = m_rect.x + m_fMarginLeft;
    const float right = left + GetInnerRect().width;
    float nx = left;
    if (x + w / 2.0f > right)
        nx = right - w;
    else if (x - w / 2.0f > left)
        nx = x - w / 2.0f;
    note->SetRect(nx, m_rect.y, w, m_rect.height);

    if (auto* single = dynamic_cast<CNoteEx*>(note)) {
        const float row = (y - m_rect.y) / m_rect.height * 19.0f + 0.5f;
        // Compared before truncating, so that a degenerate bar cannot give a
        // row outside what an int holds.
        int position = CNoteEx::HighA;
        if (row >= float(CNoteEx::LowG))
            position = CNoteEx::LowG;
        else if (row >= float(CNoteEx::HighA))
            position = int(row);
        single->m_nStavePosition = position;
    }
}
