#pragma once
// The selection of one score view: the selected score objects in the order
// they were selected (the first is the head) and, for each selected note, the
// stave position it had when it was selected. Objects join and leave it
// through the view (CTVQObj::SetSelected reaches it through the active-view
// hook), so every object in it is marked selected; a page is only ever
// selected alone.
//
// It also moves the selected notes as a group during a drag, and copies and
// pastes through the program's private clipboard format. The clip list,
// the objects of the last copy or paste, is program-wide: it holds clones,
// outlives the documents they came from, and is emptied by every copy and
// paste and whenever any selection (any score view) goes. Paste is offered
// only while it holds something, so pasting works between the score views
// of one running program. A play can be restricted to the selection:
// playback reads the selected objects through PlaySelection.

#include "platform/Geometry.h"
#include "playback/PlaySelection.h"

#include "playback/PlaySelection.h"

#include <QHash>
#include <QString>

#include <vector>

class CNoteEx;
class CPageArea;
class CTalvaskerrProDoc;
class CTVQObj;
class CTalvaskerrProView;
struct ClassInfo;
class ClassRegistry;

class CSelection : public PlaySelection {
public:
    // The private clipboard format: its name and the MIME type it travels as.
    static constexpr const char* kClipFormatName = "TALVASKERRPRO";
    static constexpr const char* kClipMimeType = "application/x-talvaskerrpro";
    // Copied notes carry the number of their bar counted from this one.
    static constexpr int kFirstClipBar = 100;
    // A pasted area lands this far right of and below where it was copied from.
    static constexpr float kPasteOffset = 0.2f;

    explicit CSelection(CTalvaskerrProView* view) : m_pView(view) {}
    ~CSelection() override;  // empties the program-wide clip list

    CSelection(const CSelection&) = delete;
    CSelection& operator=(const CSelection&) = delete;

    // A page is appended as it is; any other object stands for its nearest
    // selectable ancestor-or-self (none: nothing happens), which is
    // appended, marked selected and redrawn with its page area. Nothing for
    // null or an object already selected.
    void Add(CTVQObj* obj);
    // Takes the object off the list and unmarks it when it is still marked.
    void Remove(CTVQObj* obj);
    // Empties the selection from the tail, unmarking and redrawing; a repeat
    // ending marked by a click on its line is unmarked too.
    void Clear();
    bool Contains(const CTVQObj* obj) const;

    // ---- Queries ----
    // The only selected object when it is of the class (or derived); else null.
    CTVQObj* GetSingle(const ClassInfo* cls) const;
    template <class T> T* GetSingle() const { return static_cast<T*>(GetSingle(T::GetThisClass())); }
    // Null for an empty selection; the single selected object when it is a
    // page area; otherwise the page area holding the first selected object.
    CPageArea* GetPageArea() const;
    // The union of the selected objects' inner rectangles (empty for an
    // empty selection).
    RectF GetBounds() const;
    int CountNotes() const;
    // False unless the first selected object is exactly a note; then whether
    // every selected note has the same container / lies in the same stave /
    // has the same stave position. Other objects are ignored.
    bool NotesShareParent() const;
    bool NotesShareStave() const;
    bool NotesSamePitch() const;
    // Something is selected and all of it is of the note family.
    bool AllNoteBase() const;
    // Some selected note is tied.
    bool HasTiedNote() const;

    // ---- Group move (the move drag) ----
    // Every selected movable object records where it is.
    void BeginMove();
    // Drops the dragged object at a page point and moves the other selected
    // objects by the same offset; the other notes take their recorded stave
    // position shifted by the dragged note's change, kept on the stave.
    // False when one of them refused the step (the rest still moved).
    bool MoveTo(CTVQObj* dragged, float x, float y);
    // Puts every moved object back, drawn selected.
    void CancelMove();

    // ---- Deleting ----
    // Refused with a message while a selected note is tied. Otherwise every
    // object leaves the list from the tail and its container destroys it; a
    // page, which has none, is deleted by its document only when asked.
    // True when anything was deleted.
    bool DeleteItems(bool deleteParentless);

    // ---- Note editing ----
    // A single selected beamed group: its notes one value step shorter.
    // Selected notes inside groups: each one step shorter in its group.
    // Otherwise the selected crotchets to demisemiquavers move, in selection
    // order, into a new beamed group (each one step shorter) that joins the
    // bar the last of them came from and becomes the selection.
    void Group();
    // A single selected beamed group: its notes one step longer (quavers
    // leave it as crotchets); an emptied group is deleted. Otherwise each
    // selected note inside a group becomes one step longer.
    void Ungroup();
    // Unties the selected tied notes and the tied notes of selected groups;
    // when nothing was tied, ties two notes of one pitch or any three notes
    // (a triplet) under a new id, or explains why not.
    void ToggleTie(CTalvaskerrProDoc* document);
    // Every selected note: dotted (cut) unless it was, then plain.
    void ToggleDot();
    void ToggleCut();

    // ---- Clipboard ----
    // Fills the clip list with clones of the selection and puts it on the
    // clipboard: notes with relative bar numbers, or one page area at a
    // place relative to its page's inner area. Nothing for an empty
    // selection; an abbreviation area is not copied at all.
    void CopyToClipboard(CTalvaskerrProView* view);
    // Reads the clipboard into the clip list and pastes clones of it into a
    // bar (notes, filling the following bars as their numbers go on) or a
    // page (an area). Damaged or foreign data is reported and pastes nothing.
    void PasteFromClipboard(CTVQObj* target);
    // Whether the clip list holds what the target takes: notes for a bar, an
    // area for a page; never an abbreviation area.
    static bool CanPasteInto(const CTVQObj* target);
    static void ClearClipList();
    static int GetClipCount();
    static CTVQObj* GetClipItem(int index);  // null outside the list
    // The classes clipboard data may hold.
    static const ClassRegistry& ClipboardClassRegistry();

    const std::vector<CTVQObj*>& GetItems() const override { return m_items; }
    bool IsEmpty() const { return m_items.empty(); }
    CTVQObj* GetHead() const { return m_items.empty() ? nullptr : m_items.front(); }
    // The stave position a selected note had when it was selected (-1 for
    // a note that is not selected).
    int GetRecordedPitch(const CNoteEx* note) const { return m_notePitch.value(note, -1); }

    CTalvaskerrProView* GetView() const { return m_pView; }

    // The clipboard format's MIME type, stored on every copy and paste.
    QString m_strClipFormat;

private:
    // Endings are marked selected without entering the list (they have no
    // parent to select through): the document's marked ones are unmarked.
    void UnmarkEndings();
    // Takes the objects inside one that is about to be destroyed off the list.
    void ForgetDescendantsOf(const CTVQObj* obj);
    void ToggleDotCut(int value);
    // Unties the selected notes; false when none was tied.
    bool Untie();
    // The note count the tie command works on; 0 for nothing to tie.
    int TieCount() const;
    bool TiePairHasOnePitch() const;
    void CopyNotes();
    void CopyPageArea();
    // The clip list onto the clipboard under the private format.
    void PutClipListOnClipboard();
    // The clipboard's data read into the clip list; false when there is none
    // or it is not usable (reported).
    bool ReadClipboardIntoClipList();
    void PasteNotes(CTVQObj*& target, int& previousBar, CTVQObj* item, bool& stop);
    bool PastePageItem(CTVQObj* target, CTVQObj* item);

    std::vector<CTVQObj*> m_items;
    CTalvaskerrProView* m_pView;
    QHash<const CNoteEx*, int> m_notePitch;
};
