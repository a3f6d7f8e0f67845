#pragma once
// A gracenote movement: a named, fixed pattern of gracenotes (a doubling, a
// grip, a birl, a throw, a shake, a strike, a cadence, ...) that sits in a
// bar as one symbol. Its notes are movement gracenotes at fixed stave
// positions; the movement lays them out side by side in its own rectangle,
// draws their heads small with stems up to three beams along the top, and
// gives them playback weightings chosen by its name.

#include "model/NoteBase.h"

#include <QString>

class CNoteEx;

class CFixedNoteGroup : public CNoteBase {
    TVQ_DECLARE_SERIAL(CFixedNoteGroup)

public:
    static constexpr Argb kPaletteLineColour = 0xFF202080;

    CFixedNoteGroup();
    // Built afterwards with Build.
    explicit CFixedNoteGroup(const QString& name);
    // A clone of every note, the name; deselected, black, with no container.
    CFixedNoteGroup(const CFixedNoteGroup& source);
    CFixedNoteGroup& operator=(const CFixedNoteGroup&) = delete;
    ~CFixedNoteGroup() override;

    // The container record; the name is not stored, so a loaded movement has
    // none and keeps the weightings stored with its notes. A loaded movement
    // places its notes, which a file may hold anywhere; loading refuses an
    // inner rectangle (where the notes are placed) beyond any page or larger
    // than one.
    void Serialize(Archive& ar) override;
    // The movement's and its notes' geometry, and its notes' room.
    void CheckGeometry() const override;
    const ClassInfo* GetChildClass() const override;
    // The notes follow the movement wherever it is put.
    void OnRectChanged(const RectF& old) override;

    // One gracenote per music-font character, at stave position 3 + the
    // digit of the same index in positions when both strings are as long
    // (else High A), then the default weightings of the name. The repeat
    // mark's ending id is kept only with a pass.
    void Build(const QString& characters, const QString& positions, int pass, int markerId);
    // The weightings of the name's row of the table, first note first; a
    // name not in the table changes nothing.
    void SetDefaultWeightings();
    // The repeat mark lives on the first note; a movement without notes has
    // none and ignores a new one.
    virtual void SetRepeatMark(int pass, int markerId);
    void GetRepeatMark(int& pass, int& markerId) const override;

    // Hit on a head of the last drawing (the lines enclose no area).
    bool HitTest(float x, float y) override;
    // The bounds of the last drawing's lines: the beams of its last note.
    bool IsInsideRect(float x, float y, float w, float h) override;
    void BeginDrag() override {}
    void CancelDrag() override {}
    std::unique_ptr<CNoteBase> Clone() const override;
    int GetNoteCount() const override { return GetChildCount(); }
    // One eighth of the width per note, of the height while it has no width.
    float GetSpacingWidth() const override;

    // The gracenotes side by side in the first two thirds of the width, the
    // last third a space before the note they are played on. A movement
    // narrower than that allows gives up that space first, so that its
    // heads still stand apart.
    void Draw(Graphics& g, int mode) override;
    // The least width of one gracenote's place, in grid rows of its stave.
    static constexpr float kLeastSlotRows = 1.7f;
    // Gives each gracenote its place in the movement's rectangle, the one it
    // is drawn in. Playback orders a bar's notes by their places, so they
    // must stand there from the moment the movement is made or loaded, not
    // only once it has been drawn.
    void PlaceNotes();
    // The palette picture, enlarged by 1.4 from the cell's top-left corner,
    // in the palette's line colour, optionally on the five stave lines.
    void DrawAt(Graphics& g, float x, float y, float w, float h, bool drawStave) override;

    const QString& GetName() const { return m_strName; }
    CNoteEx* GetNote(int index) const;

    GraphicsPath m_outlinePath;  // the lines of the last note drawn
    GraphicsPath m_headsPath;    // every head of the last drawing
    QString m_strName;           // empty when made by default or loaded

private:
    void CheckNotesRoom() const;  // raises an archive error
    // The beams of one note: level k lies at top + k * levelStep.
    void AddBeams(Graphics& g, const Pen& pen, int i, float xs, float m, float c, float top,
                  float levelStep);
};
