#pragma once
// A tie or triplet: joins notes of one stave. It belongs to the document's
// tie list, has no parent, and files store only its id, by which notes find it
// again while loading.

#include "model/TVQObj.h"
#include "platform/Graphics.h"

#include <cstdint>

class CTieEx : public CTVQObj {
    TVQ_DECLARE_SERIAL(CTieEx)

public:
    CTieEx() = default;

    // The id alone, as a u32.
    void Serialize(Archive& ar) override;

    int32_t m_nValue = 2;  // the number drawn over a tie of three or more notes
    int32_t m_nId = 0;     // the tie's number in its document
    GraphicsPath m_outline;  // the number's outline as last drawn (hit test)
};
