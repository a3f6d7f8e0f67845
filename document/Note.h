#pragma once
// A note of the version-2 score model: a legacy note type at a pitch row and
// an x offset inside its bar. Lengths are thousandths of an inch.

#include "platform/Serializable.h"

#include <QString>

#include <memory>

class CBarEx;
class CFixedNoteGroup;
class CPipeDoc;
class CTieEx;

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
    int typeId = 2;     // legacy note type id 0 to 176 (kFirstGracenoteType on: gracenotes and movements)
    int sequence = 1;   // position in the bar, from 1, in order of x
    CPipeDoc* document = nullptr;
    double weighting = 1.0;
    int recordVersion = 2;
    int reserved1 = 0;
    int reserved2 = 0;
    int reserved3 = 0;
    Rect rect;
    // The legacy types of the melody notes, semibreve to semiquaver; from
    // kFirstGracenoteType on the types are gracenotes (that one a single
    // gracenote) and movements.
    static constexpr int kFirstGracenoteType = 30;
    static bool IsMelodyType(int typeId) { return typeId >= 0 && typeId <= 4; }
    static bool IsGracenoteOrMovement(int typeId) { return typeId >= kFirstGracenoteType; }
    // A movement of a BWW file that the legacy types have no id for (type
    // kGracenoteRun): its gracenotes, one digit each as a movement
    // definition's positions (0 High A ... 8 Low G), and the movement
    // definition that plays them ("palette\\name"), if there is one.
    static constexpr int kGracenoteRun = 1000;
    QString gracenotes;
    QString movementKey;

    // Stores the values; a named movement takes the fixed pitch of its type.
    void Init(CPipeDoc* doc, int typeId, int id, int pitch, int x, int sequence);
    // The fixed pitch of a named movement type, or the given pitch.
    static int PitchForType(int typeId, int pitch);
    // The stave position of a pitch (30 - pitch), on the stave's grid
    // whatever pitch a file stored.
    static int StavePositionOfPitch(int pitch);

    // What a legacy type id becomes. Type code: the duration type (1, 2, 4,
    // 8, 16 or 64) of a note or gracenote, with its head glyph; -1, -2 or -3
    // for a movement of the Doublings, Embellishments or Piobaireachd palette,
    // with the movement's name; -10 for an unknown id. Glyph 32 for all but
    // notes and gracenotes.
    static constexpr int kUnknownType = -10;
    struct TypeInfo {
        int typeCode = kUnknownType;
        int glyph = 32;
        QString movementName;
    };
    static TypeInfo TypeInfoFor(int typeId);
    void GetTypeInfo(int& typeCode, int& glyph, QString& movementName) const;
    // The short code an unknown id is shown with; "??" for one without.
    static QString GetTypeAbbreviation(int typeId);
    // The palette of a movement type code (-1 to -3); empty otherwise.
    static QString PaletteOfTypeCode(int typeCode);

    // Makes the note's counterpart in the bar: a note or gracenote at
    // (x, y) with the given height (the width is the note's own), or a whole
    // movement from its definition in the registry store. A movement is
    // stored as one note per gracenote; while previousMovement is set every
    // further movement note is absorbed by it. Answers the name of the
    // movement made, the previous movement when absorbed, else empty;
    // noteCount says how many notes were made.
    QString ConvertToNoteObject(CBarEx* bar, float x, float y, float width, float height, CTieEx* tie,
                                int repeatPass, int repeatMarkerId, const QString& previousMovement,
                                int& noteCount) const;
    // The movement ConvertToNoteObject would make of the note after
    // previousMovement, outside any bar, without reporting an unknown type;
    // null for a note or nothing. previousMovement becomes what that call
    // would answer.
    std::unique_ptr<CFixedNoteGroup> ObjectMovement(QString& previousMovement) const;
    // The movement of a gracenote run, or null when it has no gracenotes.
    std::unique_ptr<CFixedNoteGroup> BuildGracenoteRun(int repeatPass, int repeatMarkerId) const;

    // Reads the record; version-2 files are never written.
    void Serialize(Archive& ar) override;
};
