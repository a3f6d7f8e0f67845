#pragma once
// What score objects ask of the document they belong to, above what every
// archive document answers (format version, play-only export): the ties by
// id, the stave area whose record is being read or written, the lock and the
// note-value check. The score document implements it; records reach it from
// an archive with ScoreDocument::Of, which is null for archives without a
// score document (the clipboard), where ids are read and not resolved.

#include "platform/Archive.h"

#include <cstdint>

class CStaveArea;
class CTieEx;

class ScoreDocument : public ArchiveDocument {
public:
    static ScoreDocument* Of(const Archive& ar);

    virtual CTieEx* FindTieById(uint32_t id) const = 0;
    // Takes a tie off the document's tie list, destroying it when asked;
    // false when the list does not hold it. A tie reaches its list through
    // this when its last note leaves.
    virtual bool RemoveTie(CTieEx* /*tie*/, bool /*destroy*/) { return false; }
    virtual CStaveArea* GetLoadingStaveArea() const = 0;
    virtual void SetLoadingStaveArea(CStaveArea* area) = 0;
    virtual bool IsLocked() const = 0;
    virtual bool IsValueCheck() const = 0;
    // Marks the document modified (a picture linked to an image area).
    virtual void MarkModified() {}
};
