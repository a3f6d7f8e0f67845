#include "document/Note.h"

#include "platform/Archive.h"

TVQ_IMPLEMENT_SERIAL(CNote, Serializable, 1)

int CNote::PitchForType(int typeId, int pitch)
{
    struct Range {
        int first, last, pitch;
    };
    // Named movements sit on a fixed row whatever pitch they were placed at.
    static constexpr Range kFixed[] = {
        {168, 176, 17},
        {40, 42, 19}, {80, 80, 19}, {82, 93, 19}, {96, 102, 19}, {105, 112, 19},
        {115, 120, 19}, {137, 138, 19}, {142, 142, 19}, {144, 149, 19}, {151, 153, 19},
        {155, 156, 19}, {158, 158, 19}, {162, 163, 19},
        {43, 45, 20}, {94, 94, 20}, {139, 139, 20}, {143, 143, 20}, {150, 150, 20}, {154, 154, 20},
        {46, 48, 21}, {157, 157, 21},
        {49, 51, 22}, {81, 81, 22}, {95, 95, 22}, {104, 104, 22}, {113, 114, 22}, {159, 159, 22},
        {52, 54, 23}, {135, 136, 23}, {160, 160, 23},
        {55, 57, 24}, {133, 134, 24}, {140, 141, 24}, {161, 161, 24},
        {58, 60, 25}, {164, 164, 25},
        {61, 62, 25},  // the doublings on High G keep the row of F
        {63, 63, 26}, {165, 165, 26},
        {31, 31, 27},
    };
    for (const Range& r : kFixed) {
        if (typeId >= r.first && typeId <= r.last)
            return r.pitch;
    }
    return pitch;
}

void CNote::Init(CPipeDoc* doc, int typeId_, int id_, int pitch_, int x_, int sequence_)
{
    document = doc;
    typeId = typeId_;
    id = id_;
    pitch = PitchForType(typeId_, pitch_);
    x = x_;
    sequence = sequence_;
}

void CNote::Serialize(Archive& ar)
{
    if (!ar.IsLoading())
        return;
    ar >> id >> sequence >> pitch >> typeId >> x >> dotCut >> recordVersion >> reserved1 >> reserved2 >>
        reserved3;
    if (recordVersion >= 2)
        ar >> weighting;
    else
        weighting = 1.0;
}
