#pragma once
// A note of the version-2 score model: a legacy note type at a pitch row and
// an x offset inside its bar. Lengths are thousandths of an inch.

#include "platform/Serializable.h"

class CPipeDoc;

class CNote : public Serializable {
    TVQ_DECLARE_SERIAL(CNote)
public:
    // A rectangle in absolute thousandths of an inch; right and bottom are
    // the far edges.
    struct Rect {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        bool operator==(const Rect&) const = default;
    };

    int id = 0;
    int dotCut = 0;     // 1 dotted
    int x = 0;          // relative to the bar's x
    int pitch = 24;     // 19 Low G ... 27 High A; 16 to 18 lie below Low G
    int typeId = 2;     // legacy note type id 0 to 176
    int sequence = 1;   // position in the bar, from 1, in order of x
    CPipeDoc* document = nullptr;
    double weighting = 1.0;
    int recordVersion = 2;
    int reserved1 = 0;
    int reserved2 = 0;
    int reserved3 = 0;
    Rect rect;

    // Stores the values; a named movement takes the fixed pitch of its type.
    void Init(CPipeDoc* doc, int typeId, int id, int pitch, int x, int sequence);
    // The fixed pitch of a named movement type, or the given pitch.
    static int PitchForType(int typeId, int pitch);

    // Reads the record; version-2 files are never written.
    void Serialize(Archive& ar) override;
};
