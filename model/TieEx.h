#pragma once
// A tie or triplet: joins notes of one stave. It belongs to the document's
// tie list, has no parent, and files store only its id, by which notes find it
// again while loading.

#include "model/TVQObj.h"
#include "platform/Graphics.h"

#include <cstdint>
#include <vector>

class CNoteEx;

class CTieEx : public CTVQObj {
    TVQ_DECLARE_SERIAL(CTieEx)

public:
    CTieEx() = default;
    ~CTieEx() override;  // the notes still in the tie become untied

    // Joins a note; a note without a tie takes this one. The value follows
    // the number of notes: 1, 2, 3, 3, 4, 5 ...
    void AddNote(CNoteEx* note);
    // A note leaves (the tie is redrawn); its own pointer to the tie is the
    // caller's to clear.
    void RemoveNote(CNoteEx* note);
    const std::vector<CNoteEx*>& GetNotes() const { return m_notes; }
    CNoteEx* GetFirstNote() const { return m_notes.empty() ? nullptr : m_notes.front(); }
    int32_t GetId() const { return m_nId; }

    // The id alone, as a u32.
    void Serialize(Archive& ar) override;

    std::vector<CNoteEx*> m_notes;  // in the order they joined; not owned
    int32_t m_nValue = 2;  // the number drawn over a tie of three or more notes
    int32_t m_nId = 0;     // the tie's number in its document
    GraphicsPath m_outline;  // the number's outline as last drawn (hit test)
};
