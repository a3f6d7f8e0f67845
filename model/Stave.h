#pragma once
// One stave of a line of music. Notes, bars, ties, repeat endings and the
// stave symbols take their vertical positions from its grid of 20 rows: row
// i lies i grid steps (inner height / 19) below the inner top, and the five
// stave lines lie on rows 5, 7, 9, 11 and 13.

#include "model/GraphObjContainer.h"

class CStave : public CGraphObjContainer {
    TVQ_DECLARE_SERIAL(CStave)

public:
    static constexpr int kGridRows = 20;

    CStave() = default;

    // Recomputes the grid from the rectangle and margins; answers the gap
    // between two stave lines (two grid steps).
    float CalcLinePositions();
    // The offset of a row below the inner top, from the current rectangle.
    float GetRowOffset(int row) const;

    float m_fGrid[kGridRows] = {};  // row offsets, recomputed before use, not saved
};
