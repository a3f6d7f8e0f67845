/*
 * Posts a notice only when the shown state changes; repeated calls, or a record without a note,
 * post nothing.
 */
#include "playback/NoteSample.h"

#include "playback/PlayerNotices.h"

void CNoteSample::BeginHighlight()
{
    if (m_bHighlighted || !m_pNote)
        return;
    m_bHighlighted = true;
    PlayerNotices::PostHighlight(m_pNote, true);
}

void CNoteSample::EndHighlight()
{
    if (!m_bHighlighted || !m_pNote)
        return;
    m_bHighlighted = false;
    PlayerNotices::PostHighlight(m_pNote, false);
}
