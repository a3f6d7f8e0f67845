#pragma once
// A tie of two notes or a triplet of three in the version-2 model, given by
// note ids.

#include "platform/Serializable.h"

#include <memory>

class CTie : public Serializable {
    TVQ_DECLARE_SERIAL(CTie)
public:
    enum Kind { Tie = 0, Triplet = 1 };

    int firstId = 0;
    int middleId = 0;  // triplets only
    int lastId = 0;
    int kind = Tie;
    int flag = 1;
    int reserved1 = 0;
    int reserved2 = 0;
    int reserved3 = 0;

    // A new tie with the same ids and kind.
    std::unique_ptr<CTie> CopyIdsAndKind() const;

    // Reads the record; version-2 files are never written.
    void Serialize(Archive& ar) override;
};
