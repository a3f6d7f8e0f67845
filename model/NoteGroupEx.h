#pragma once
// A beamed group: two or more melody notes of one bar under common beams.
// Its rectangle is the union of its notes'. The notes are drawn without
// stems; the group draws a stem from each head down to a beam line below
// the stave and a beam level for every flag of the notes' durations, with
// partial beams where a neighbour has fewer and an extra one for a cut note.
// A note that joins through the Group command becomes one step shorter; a
// note that leaves goes back into the bar with its stem.

#include "model/NoteBase.h"
#include "platform/Graphics.h"

#include <memory>

class CNoteEx;

class CNoteGroupEx : public CNoteBase {
    TVQ_DECLARE_SERIAL(CNoteGroupEx)

public:
    CNoteGroupEx();
    // The number is not used; the group is the same empty group.
    explicit CNoteGroupEx(int);
    // Deletes the notes without hearing of it, then leaves its container.
    ~CNoteGroupEx() override;

    // The container record: the object part, then the notes. Loading links
    // the notes without OnChildAdded, so they keep their stored types, and
    // refuses notes further apart than a page holds.
    void Serialize(Archive& ar) override;
    // The group's and its notes' geometry, and their extent.
    void CheckGeometry() const override;
    const ClassInfo* GetChildClass() const override;

    // The union of the notes' rectangles; zero for a group without notes.
    RectF GetRect() const override;
    // Maps every note into the new rectangle, keeping its width.
    void OnRectChanging(RectF& proposed) override;
    bool CanAutoArrange() const override { return true; }
    // Spaces the notes evenly across the union.
    void AutoArrange() override;
    void ArrangeNewChildren() override { AutoArrange(); }
    // The notes, their stems and the beams; nothing outside a stave.
    void Draw(Graphics& g, int mode) override;
    // With notify the note first becomes one step shorter; it loses its stem.
    void OnChildAdded(CTVQObj* child, bool notify) override;
    // The note gets its stem back, loses a cut and goes into the group's bar.
    void OnChildRemoved(CTVQObj* child) override;

    // A group is hit through its notes (the beams enclose no area).
    bool HitTest(float x, float y) override;
    // The drawn beams lie wholly inside the rectangle.
    bool IsInsideRect(float x, float y, float w, float h) override;
    void BeginDrag() override {}
    void CancelDrag() override {}
    // A new empty group: whoever copies a group adds clones of its notes
    // without notify, so that none is shortened.
    std::unique_ptr<CNoteBase> Clone() const override;
    int GetNoteCount() const override { return GetChildCount(); }
    // Colours every note, then the group itself.
    void SetColour(Argb colour) override;
    float GetSpacingWidth() const override { return GetRect().width; }
    void GetRepeatMark(int& pass, int& markerId) const override;
    void DrawAt(Graphics&, float, float, float, float, bool) override {}

    // The first note in list order under the point, or null.
    CNoteEx* ChildHitTest(float x, float y) const;
    // Crotchet to quaver to semiquaver to demisemiquaver; others stay.
    void ShortenNote(CNoteEx* note);
    // Demisemiquaver to semiquaver to quaver; a quaver becomes a crotchet
    // and leaves the group, and a last note left alone leaves too.
    void LengthenNote(CNoteEx* note);

    CNoteEx* GetNote(int index) const;  // null outside the list or for a non-note

    // The beam segments of the last drawing, as lines.
    GraphicsPath m_beamPath;

private:
    void CheckExtent() const;  // raises an archive error
    void DrawStems(Graphics& g, const Pen& pen, float stemY) const;
    void DrawBeams(Graphics& g, const Pen& pen, float stemY, float gap);
    void AddBeam(Graphics& g, const Pen& pen, float x1, float x2, float y);
};
