#include "model/Stave.h"

TVQ_IMPLEMENT_SERIAL(CStave, CGraphObjContainer, 1)

float CStave::GetRowOffset(int row) const
{
    return float(row) * (GetInnerRect().height / 19.0f);
}

float CStave::CalcLinePositions()
{
    for (int row = 0; row < kGridRows; ++row)
        m_fGrid[row] = GetRowOffset(row);
    return m_fGrid[2];
}
