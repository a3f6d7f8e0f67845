/*
 * Estimates heard bytes as the last mark plus elapsed time times the rate, frozen while held; At
 * rounds down to whole blocks and clamps against its previous answer.
 */
#include "platform/HeardEstimate.h"

#include <algorithm>
#include <cstdint>

HeardEstimate::HeardEstimate(uint32_t bytesPerSecond, uint32_t blockAlign)
    : m_bytesPerSecond(bytesPerSecond), m_nBlock(std::max<uint32_t>(blockAlign, 1))
{
}

void HeardEstimate::Mark(int64_t bytes, Clock::time_point at)
{
    m_nMarked = bytes;
    m_markTime = at;
    m_bKnown = true;
    m_bHeld = false;
}

void HeardEstimate::Hold(Clock::time_point at)
{
    if (m_bKnown && !m_bHeld)
        Mark(int64_t(At(at, UINT64_MAX)), at);
    m_bHeld = true;
}

uint64_t HeardEstimate::At(Clock::time_point now, uint64_t given) const
{
    if (!m_bKnown)
        return 0;
    const double since = m_bHeld ? 0.0 : std::max(0.0, std::chrono::duration<double>(now - m_markTime).count());
    const double estimate = double(m_nMarked) + since * m_bytesPerSecond;
    uint64_t heard = estimate <= 0.0 ? 0 : uint64_t(estimate);
    heard -= heard % m_nBlock;
    // Never below the last answer, nor above given unless that answer already was; Hold passes
    // UINT64_MAX so only time bounds its mark.
    m_nHeard = std::clamp(heard, m_nHeard, std::max(m_nHeard, given));
    return m_nHeard;
}
