#pragma once
// A beam group of one version-2 bar: the ids of its notes and their extent
// in x (relative to the bar) and pitch.

#include "platform/Serializable.h"

#include <vector>

class CNoteGroup : public Serializable {
    TVQ_DECLARE_SERIAL(CNoteGroup)
public:
    int id = 0;
    int linkId = 0;  // groups sharing a note share a link id
    int flag = 1;
    int maxX = -32767;
    int minX = 32767;
    int maxPitch = -32767;
    int minPitch = 32767;
    int count = 0;  // number of member notes
    int reserved1 = 0;
    std::vector<int> noteIds;  // in the order added
    int reserved2 = 1;
    int reserved3 = 0;
    int reserved4 = 0;
    int reserved5 = 0;

    bool HasNote(int noteId) const;

    // Reads the record; version-2 files are never written.
    void Serialize(Archive& ar) override;
};
