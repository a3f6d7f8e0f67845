#pragma once
// What lines of music, staves and bars ask of the music area that holds
// them: its settings, the bar before a bar across lines, its repeat endings
// and, in an abbreviation area, the registration of abbreviation signs. The
// music area (and so the abbreviation area) implements it. A line, stave or
// bar outside any music area (one being built, or copied on its own) finds
// none and uses the answers of the callers' fallbacks.

#include "model/AbbreviationMap.h"
#include "platform/Graphics.h"

#include <cstdint>

class Archive;
class CBarEx;
class CRepeatTiming;
class CStaveArea;
class CTVQObj;
class CTimeSig;

class MusicAreaLink {
public:
    virtual ~MusicAreaLink() = default;

    // The music area that holds the object (the object itself when it is
    // one), or null.
    static MusicAreaLink* Of(const CTVQObj* object);
    // The music area whose record a score document is reading, or null (no
    // score document on the archive, as on the clipboard).
    static MusicAreaLink* Loading(const Archive& ar);
    // The link of a music area.
    static MusicAreaLink* FromStaveArea(CStaveArea* area);

    // "Initial time signature": governs bars with no change before them.
    virtual const CTimeSig& GetDefaultTimeSig() const = 0;
    // "Stave background".
    virtual Argb GetBackgroundColour() const = 0;
    // "Time signature", "Key signature" and "Mid-stave bar lines".
    virtual bool ShowsTimeSig() const = 0;
    virtual bool ShowsKeySig() const = 0;
    virtual bool HasMidStaveBarLines() const = 0;
    // The area's own stave spacing in per cent (its lines keep theirs).
    virtual void SetStaveSpacing(int percent) = 0;
    // The bar before a bar in the same part: the previous in its stave,
    // else the last of the same part on the nearest earlier line of the
    // line's area that has one; null at the start and for a bar that lies
    // in no line.
    virtual CBarEx* GetPrevBar(const CBarEx* bar) const;
    virtual bool IsAbbreviationArea() const = 0;
    // Enters the sign of a new bar of the "Written" stave into the map.
    virtual void RegisterAbbreviation(AbbreviationType code, CBarEx* writtenBar) = 0;
    // The area's repeat ending with the id, or null; and the id of one.
    virtual CRepeatTiming* FindRepeatTiming(uint32_t id) const = 0;
    virtual uint32_t GetRepeatTimingId(const CRepeatTiming* ending) const = 0;
    // An edit of the area's bars, columns or lines begins and ends (through
    // BarEditScope; nested edits count as one): the area's endings follow
    // their bars across it.
    virtual void BeginBarEdit() {}
    virtual void EndBarEdit() {}
};
