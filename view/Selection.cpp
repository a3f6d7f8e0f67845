/*
 * Keeps the view's list of selected objects and acts on it. Adding and removing mark objects
 * selected and redraw them, and a group move drags the other movable items after the one being
 * dragged. Note edits group, ungroup, dot, cut, tie and untie the selected notes, and deleting
 * removes objects from their containers after first dropping any selected descendants from the
 * list. Copying clones notes, or one page area, into a program-wide clip list, numbers the copied
 * notes' bars relatively, and writes the list onto the system clipboard under this program's MIME
 * type. Pasting reads that data back, checks it, and places clones into bars or onto a page.
 */
#include "view/Selection.h"

#include "document/TalvaskerrProDoc.h"
#include "model/AbbreviationArea.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/ImageArea.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/PageArea.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TieEx.h"
#include "model/TunePage.h"
#include "platform/Archive.h"
#include "platform/ObjectList.h"
#include "platform/Ui.h"
#include "view/TalvaskerrProView.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace {
// Walks up from obj through its parents, obj itself included, and returns the first selectable
// one; null when nothing on the chain is selectable.
CTVQObj* NearestSelectable(CTVQObj* obj)
{
    for (CTVQObj* o = obj; o; o = o->GetParent()) {
        if (o->IsSelectable())
            return o;
    }
    return nullptr;
}

// The area's selection marks follow its contents' selection.
void RedrawWithPageArea(const CTVQObj* obj)
{
    obj->RedrawInActiveView();
    if (const CPageArea* area = obj->FindAncestor<CPageArea>())
        area->RedrawInActiveView();
}

// True only for cls itself and not for a subclass, unlike IsKindOf; false for null.
bool IsExactly(const CTVQObj* obj, const ClassInfo* cls)
{
    return obj && obj->GetRuntimeClass() == cls;
}

// Shows the text in a warning box that has only an OK button.
void ShowWarning(const char* text)
{
    Ui::Get().AppMessageBox(QString::fromUtf8(text), MB_OK | MB_ICONEXCLAMATION);
}

const char* const kTiedCopyWarning =
    "Items will be added to clipboard but a selection containing tied notes will not be cut.";
const char* const kSelectBarMessage = "A bar must be selected to paste notes.";
const char* const kSelectBlankMessage = "A blank area must be selected to paste text, music, and image items etc.";
const char* const kLackOfBarsMessage = "Some music has not been pasted due to lack of sufficient bars.";
const char* const kDamagedClipMessage =
    "The Clipboard holds TalvaskerrPro items that cannot be read. Nothing has been pasted.";

// The program-wide clip list: owns the clones of the last copy or paste.
ObjectList& ClipList()
{
    // A function-local static: it is made on first use and shared by every selection.
    static ObjectList list;
    return list;
}

// The cast is unchecked. The clip list only receives clones made by the copy functions below, or
// items that have passed IsClipItem.
CTVQObj* ClipObject(const std::unique_ptr<Serializable>& item)
{
    return static_cast<CTVQObj*>(item.get());
}

// What a clip list may hold: clones of the note family, or one page area.
// Data from the clipboard is outside input, so every element is checked.
bool IsClipItem(const Serializable* item)
{
    // A null item has no class and is refused. Classes are compared exactly, so a subclass of one
    // of these is refused too.
    const ClassInfo* cls = item ? item->GetRuntimeClass() : nullptr;
    return cls == RUNTIME_CLASS(CNoteEx) || cls == RUNTIME_CLASS(CNoteGroupEx) ||
           cls == RUNTIME_CLASS(CFixedNoteGroup) || cls == RUNTIME_CLASS(CTextArea) ||
           cls == RUNTIME_CLASS(CStaveArea) || cls == RUNTIME_CLASS(CImageArea);
}

// The bar a copied note lies in, for the relative bar numbers.
const CBarEx* BarOf(const CTVQObj* obj)
{
    return obj->FindAncestor<CBarEx>();
}

void ClearRepeatMark(CNoteBase* note)
{
    // A single note keeps the mark in two fields, and a fixed group sets it through its own call.
    // Any other kind is left as it is.
    if (auto* single = dynamic_cast<CNoteEx*>(note)) {
        single->m_nRepeatPass = 0;
        single->m_nRepeatMarkerId = 0;
    } else if (auto* movement = dynamic_cast<CFixedNoteGroup*>(note)) {
        movement->SetRepeatMark(0, 0);
    }
}

// Copying stores the relative bar number in the repeat marker id, so that value is read back here.
// The pass is ignored.
int ClipBarNumber(const CNoteBase* note)
{
    int pass = 0;
    int marker = 0;
    note->GetRepeatMark(pass, marker);
    return marker;
}
}  // namespace

CSelection::~CSelection()
{
    // The clip list is program-wide, so destroying any selection empties what the last copy or
    // paste left there.
    ClearClipList();
}

void CSelection::Add(CTVQObj* obj)
{
    // Null and already listed objects are ignored, so adding the same object twice keeps a single
    // entry.
    if (!obj || Contains(obj))
        return;
    // A page is listed as it is, with no selectable walk, no pitch record and no redraw.
    if (obj->IsKindOf(RUNTIME_CLASS(CTunePage))) {
        m_items.push_back(obj);
        obj->SetSelected(true);
        return;
    }
    // Any other object stands for its nearest selectable ancestor, which may already be listed;
    // hence the second check.
    obj = NearestSelectable(obj);
    if (!obj || Contains(obj))
        return;
    // Listed before it is marked, so that the mark's call back here finds it.
    m_items.push_back(obj);
    obj->SetSelected(true);
    // Records the note's stave position at the moment it is selected. MoveTo moves the other notes
    // relative to these records.
    if (auto* note = dynamic_cast<CNoteEx*>(obj))
        m_notePitch.insert(note, note->m_nStavePosition);
    RedrawWithPageArea(obj);
}

void CSelection::Remove(CTVQObj* obj)
{
    // An unlisted object is ignored. A listed one is unmarked and redrawn only if it is still
    // marked.
    auto it = std::find(m_items.begin(), m_items.end(), obj);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    if (auto* note = dynamic_cast<CNoteEx*>(obj))
        m_notePitch.remove(note);
    if (obj->IsSelected()) {
        obj->SetSelected(false);
        obj->RedrawInActiveView();
    }
}

void CSelection::Clear()
{
    // Items are taken from the back one at a time. Each one's page area is redrawn as well, so its
    // selection marks disappear.
    while (!m_items.empty()) {
        CTVQObj* obj = m_items.back();
        m_items.pop_back();
        if (obj->IsSelected()) {
            obj->SetSelected(false);
            obj->RedrawInActiveView();
        }
        if (const CPageArea* area = obj->FindAncestor<CPageArea>())
            area->RedrawInActiveView();
    }
    // Repeat endings can be marked selected without being on the list, so they are unmarked by
    // walking the document.
    m_notePitch.clear();
    UnmarkEndings();
}

void CSelection::UnmarkEndings()
{
    // Without a view or a document there are no endings to reach.
    const CTalvaskerrProDoc* document = m_pView ? m_pView->GetDocument() : nullptr;
    if (!document)
        return;
    // Only stave areas placed directly on a page are searched.
    for (const CTunePage* page : document->GetPages()) {
        for (CTVQObj* child : page->GetChildren()) {
            auto* area = dynamic_cast<CStaveArea*>(child);
            if (!area)
                continue;
            for (CRepeatTiming* ending : area->GetRepeatTimings())
                if (ending->IsSelected())
                    ending->SetSelected(false);
        }
    }
}

bool CSelection::Contains(const CTVQObj* obj) const
{
    return std::find(m_items.begin(), m_items.end(), obj) != m_items.end();
}

// ---- Queries -----------------------------------------------------------------

CTVQObj* CSelection::GetSingle(const ClassInfo* cls) const
{
    // Null unless exactly one object is selected and it is of cls or derives from it.
    if (m_items.size() != 1 || !m_items.front()->IsKindOf(cls))
        return nullptr;
    return m_items.front();
}

CPageArea* CSelection::GetPageArea() const
{
    if (m_items.empty())
        return nullptr;
    // A lone selected page area is its own answer. Otherwise the answer is the first item's
    // enclosing area, which is null for a page, for example.
    if (m_items.size() == 1) {
        if (auto* area = dynamic_cast<CPageArea*>(m_items.front()))
            return area;
    }
    return m_items.front()->FindAncestor<CPageArea>();
}

RectF CSelection::GetBounds() const
{
    if (m_items.empty())
        return RectF();
    // The union of every selected object's inner rect; an empty rect when nothing is selected.
    RectF bounds = m_items.front()->GetInnerRect();
    for (const CTVQObj* obj : m_items)
        bounds = bounds.bounding(obj->GetInnerRect());
    return bounds;
}

int CSelection::CountNotes() const
{
    // Counts the items that are CNoteEx or derive from it; other kinds add nothing, whatever they
    // hold.
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [](const CTVQObj* obj) { return obj->IsKindOf(RUNTIME_CLASS(CNoteEx)); }));
}

namespace {
// Whether every selected note answers the same as the first selected object,
// which must be exactly a note.
template <class Key>
bool NotesAgree(const std::vector<CTVQObj*>& items, Key key)
{
    // False for an empty list, or when the first item is not exactly a note. Items that are not
    // notes are skipped, so two notes at position 5 plus a text area still agree.
    if (items.empty() || !IsExactly(items.front(), RUNTIME_CLASS(CNoteEx)))
        return false;
    const auto first = key(static_cast<const CNoteEx*>(items.front()));
    for (const CTVQObj* obj : items) {
        if (obj->IsKindOf(RUNTIME_CLASS(CNoteEx)) && key(static_cast<const CNoteEx*>(obj)) != first)
            return false;
    }
    return true;
}
}  // namespace

bool CSelection::NotesShareParent() const
{
    return NotesAgree(m_items, [](const CNoteEx* note) { return note->GetParent(); });
}

bool CSelection::NotesShareStave() const
{
    // A note outside any stave gives null, which matches only other notes outside a stave.
    return NotesAgree(m_items, [](const CNoteEx* note) { return note->FindAncestor<CStave>(); });
}

bool CSelection::NotesSamePitch() const
{
    return NotesAgree(m_items, [](const CNoteEx* note) { return note->m_nStavePosition; });
}

bool CSelection::AllNoteBase() const
{
    // False for an empty selection; otherwise every item must be a note-base kind.
    return !m_items.empty() && std::all_of(m_items.begin(), m_items.end(), [](const CTVQObj* obj) {
        return obj->IsKindOf(RUNTIME_CLASS(CNoteBase));
    });
}

bool CSelection::HasTiedNote() const
{
    // Only items that are themselves CNoteEx are asked for a tie.
    return std::any_of(m_items.begin(), m_items.end(), [](const CTVQObj* obj) {
        const auto* note = dynamic_cast<const CNoteEx*>(obj);
        return note && note->GetTie();
    });
}

// ---- Group move ------------------------------------------------------------------

void CSelection::BeginMove()
{
    // Only movable note-base items start a drag.
    for (CTVQObj* obj : m_items) {
        if (obj->IsMovable())
            if (auto* note = dynamic_cast<CNoteBase*>(obj))
                note->BeginDrag();
    }
}

bool CSelection::MoveTo(CTVQObj* dragged, float x, float y)
{
    // Bounds gather the dragged item's old and new rects, the rects of every other moved item
    // before and after, and any ties, so one call can repaint them all.
    RectF bounds = dragged->GetRect();
    // DropAt places the dragged item and returns how far it moved; every other movable item then
    // moves by the same offset.
    const PointF offset = dragged->DropAt(x, y);
    bounds = bounds.bounding(dragged->GetRect());

    // The other notes follow the dragged note's change from its recorded
    // position, so repeated steps do not drift.
    int pitchDelta = 0;
    if (auto* note = dynamic_cast<CNoteEx*>(dragged)) {
        // The recorded pitch comes from Add. A note with no record uses its current position,
        // which gives a delta of 0. For example, recorded 4 and now 6 gives a delta of 2.
        const int recorded = m_notePitch.value(note, note->m_nStavePosition);
        pitchDelta = note->m_nStavePosition - recorded;
        if (const CTieEx* tie = note->GetTie())
            bounds = bounds.bounding(tie->GetRect());
    }

    bool result = true;
    for (CTVQObj* obj : m_items) {
        if (obj == dragged || !obj->IsMovable())
            continue;
        bounds = bounds.bounding(obj->GetRect());
        // A refused move does not stop the others; only the result reports it.
        if (!obj->MoveBy(offset.x, offset.y))
            result = false;
        if (auto* note = dynamic_cast<CNoteEx*>(obj)) {
            const int recorded = m_notePitch.value(note, note->m_nStavePosition);
            // Each other note goes to its own recorded pitch plus the delta, clamped between HighA
            // and LowG. For example, recorded 3 with a delta of 2 becomes 5.
            note->m_nStavePosition = std::clamp(recorded + pitchDelta, int(CNoteEx::HighA), int(CNoteEx::LowG));
            if (const CTieEx* tie = note->GetTie())
                bounds = bounds.bounding(tie->GetRect());
        }
        bounds = bounds.bounding(obj->GetRect());
    }

    if (m_pView)
        m_pView->InvalidateRect(bounds.inflated(0.1f, 0.1f));
    return result;
}

void CSelection::CancelMove()
{
    // Each note is redrawn where it stood, put back, recoloured in the selected blue and redrawn
    // again, so both its old and its new place repaint.
    for (CTVQObj* obj : m_items) {
        auto* note = dynamic_cast<CNoteBase*>(obj);
        if (!obj->IsMovable() || !note)
            continue;
        note->RedrawInActiveView();
        note->CancelDrag();
        note->SetColour(CNoteBase::kSelectedBlue);
        note->RedrawInActiveView();
    }
}

// ---- Deleting ----------------------------------------------------------------------

bool CSelection::DeleteItems(bool deleteParentless)
{
    // One tied note blocks the whole delete, before anything is removed.
    if (HasTiedNote()) {
        ShowWarning("You cannot delete a selection containing tied notes.");
        return false;
    }
    bool deleted = false;
    while (!m_items.empty()) {
        CTVQObj* obj = m_items.back();
        m_items.pop_back();
        if (auto* note = dynamic_cast<CNoteEx*>(obj))
            m_notePitch.remove(note);
        if (CGraphObjContainer* parent = obj->GetParent()) {
            // The area's selection marks go with the selection.
            const CPageArea* area = parent->FindAncestor<CPageArea>();
            // Runs before RemoveChild, while obj's descendants can still be found through it.
            ForgetDescendantsOf(obj);
            parent->RemoveChild(obj, true);
            parent->RedrawInActiveView();
            if (area)
                area->RedrawInActiveView();
            deleted = true;
            continue;
        }
        // Only a page has no container: its document deletes it.
        if (!deleteParentless)
            continue;
        auto* page = dynamic_cast<CTunePage*>(obj);
        CTalvaskerrProDoc* document = m_pView ? m_pView->GetDocument() : nullptr;
        if (page && document) {
            ForgetDescendantsOf(page);
            document->DeletePage(page);
            deleted = true;
        }
    }
    // True when at least one object was taken out of its container or its document.
    return deleted;
}

void CSelection::ForgetDescendantsOf(const CTVQObj* obj)
{
    // A selected note inside a selected group (or any object inside another)
    // dies with it and must not be met again on the list.
    const auto* container = dynamic_cast<const CGraphObjContainer*>(obj);
    if (!container)
        return;
    // Every listed item inside obj, but not obj itself, is erased together with its pitch record.
    std::erase_if(m_items, [&](CTVQObj* item) {
        if (item == obj || !container->ContainsDescendant(item))
            return false;
        if (auto* note = dynamic_cast<CNoteEx*>(item))
            m_notePitch.remove(note);
        return true;
    });
}

// ---- Note editing ------------------------------------------------------------------

namespace {
const char* const kTieMessage = "You can only tie 2 notes of the same pitch, or any 3 notes as a triple.";

// The group that holds obj, or null when obj is null or its parent is not a note group.
CNoteGroupEx* GroupOf(const CTVQObj* obj)
{
    return obj ? dynamic_cast<CNoteGroupEx*>(obj->GetParent()) : nullptr;
}

// The value steps a beamed group can hold.
bool IsBeamable(const CNoteEx* note)
{
    // Any other type, a gracenote included, is not beamable.
    switch (note->m_nType) {
    case CNoteEx::Crotchet:
    case CNoteEx::Quaver:
    case CNoteEx::Semiquaver:
    case CNoteEx::Demisemiquaver:
        return true;
    default:
        return false;
    }
}

bool IsSingleGracenote(const CNoteEx* note)
{
    return note->m_nType == CNoteEx::Gracenote;
}

std::vector<CNoteEx*> NotesOf(const CNoteGroupEx* group)
{
    // Only the children that GetNote returns as notes are gathered. Callers walk this copy while
    // they change the group.
    std::vector<CNoteEx*> notes;
    for (int i = 0; i < group->GetChildCount(); ++i)
        if (CNoteEx* note = group->GetNote(i))
            notes.push_back(note);
    return notes;
}

// One value step longer for a note that is in no group (any more).
void LengthenAlone(CNoteEx* note)
{
    // Demisemiquaver goes to semiquaver, semiquaver to quaver and quaver to crotchet. Any other
    // type is left alone and is not redrawn.
    switch (note->m_nType) {
    case CNoteEx::Demisemiquaver:
        note->m_nType = CNoteEx::Semiquaver;
        break;
    case CNoteEx::Semiquaver:
        note->m_nType = CNoteEx::Quaver;
        break;
    case CNoteEx::Quaver:
        note->m_nType = CNoteEx::Crotchet;
        break;
    default:
        return;
    }
    note->UpdateGlyphs();
    note->RedrawInActiveView();
}

// Ties the document's list holds carry ids its notes are found by again
// when loading, so a new tie never takes an id already in use.
int32_t NextTieId(const std::vector<CTieEx*>& ties)
{
    // For example, ties with ids 1, 3 and 4 propose 4, which is taken, so 5 is used; ties with ids
    // 1 and 5 propose 3, which is free.
    const int32_t proposed = int32_t(ties.size()) + 1;
    int32_t largest = 0;
    bool taken = false;
    for (const CTieEx* tie : ties) {
        largest = std::max(largest, tie->GetId());
        taken = taken || tie->GetId() == proposed;
    }
    return taken ? largest + 1 : proposed;
}

// The whole tie comes off: every note it joined is untied and a listed tie
// leaves its document's list and is destroyed. Taking only one note out of
// a triplet would leave the others joined to a tie nothing draws or saves.
void DissolveTie(CTieEx* tie)
{
    tie->RedrawInActiveView();
    // The note list is copied first because the tie's own list is cleared below.
    const std::vector<CNoteEx*> notes = tie->GetNotes();
    ScoreDocument* document = tie->GetDocument();
    for (CNoteEx* note : notes) {
        // A note that now points at a different tie keeps that tie.
        if (note->m_pTie == tie)
            note->m_pTie = nullptr;
        note->RedrawInActiveView();
    }
    tie->m_notes.clear();
    // A tie no list holds belongs to whoever made it.
    if (document)
        document->RemoveTie(tie, true);
}
}  // namespace

void CSelection::Group()
{
    // Works on a copy, because Clear and Add below change m_items.
    const std::vector<CTVQObj*> items = m_items;
    // With exactly one group selected, every note in it is shortened inside that group.
    if (items.size() == 1 && IsExactly(items.front(), RUNTIME_CLASS(CNoteGroupEx))) {
        auto* group = static_cast<CNoteGroupEx*>(items.front());
        for (CNoteEx* note : NotesOf(group))
            group->ShortenNote(note);
        group->RedrawInActiveView();
        return;
    }

    bool inGroups = false;
    for (CTVQObj* obj : items) {
        auto* note = dynamic_cast<CNoteEx*>(obj);
        if (CNoteGroupEx* group = note ? GroupOf(note) : nullptr) {
            group->ShortenNote(note);
            group->RedrawInActiveView();
            inGroups = true;
        }
    }
    // Any selected note that already sits in a group ends the call, so a mixed selection never
    // also builds a new group.
    if (inGroups || items.empty())
        return;

    auto group = std::make_unique<CNoteGroupEx>();
    // The group takes the selection's bounds before any notes are moved into it.
    group->SetRect(GetBounds());
    CGraphObjContainer* bar = nullptr;
    for (CTVQObj* obj : items) {
        auto* note = dynamic_cast<CNoteEx*>(obj);
        // Non-notes and unbeamable notes stay where they are.
        if (!note || !IsBeamable(note))
            continue;
        CGraphObjContainer* parent = note->GetParent();
        if (parent) {
            // Unlinked with false, since the note moves into the group rather than being dropped.
            parent->RemoveChild(note, false);
            parent->RedrawInActiveView();
        }
        group->AddChild(note, true);
        // The new group goes into the parent of the last note moved.
        bar = parent;
    }
    // With no beamable note, the unfilled group is destroyed when it leaves scope.
    if (group->GetChildCount() == 0)
        return;
    // Cleared before the group is added, so the selection ends up holding only the new group.
    Clear();
    CNoteGroupEx* made = group.get();
    // Without a parent the group is never placed and is destroyed at the end of the call.
    if (bar) {
        bar->AddChild(group.release(), true);
        made->RedrawInActiveView();
        Add(made);
    }
}

void CSelection::Ungroup()
{
    const std::vector<CTVQObj*> items = m_items;
    if (items.size() == 1 && IsExactly(items.front(), RUNTIME_CLASS(CNoteGroupEx))) {
        auto* group = static_cast<CNoteGroupEx*>(items.front());
        group->RedrawInActiveView();
        for (CNoteEx* note : NotesOf(group)) {
            // A note the group let go as its last one still takes its step.
            if (note->GetParent() == group)
                group->LengthenNote(note);
            else
                LengthenAlone(note);
        }
        // Decided after every note has been lengthened, so a group that lost only some of its
        // notes stays.
        if (group->GetChildCount() == 0) {
            // Every note has gone back to the bar: the empty group goes too.
            Clear();
            if (CGraphObjContainer* parent = group->GetParent()) {
                parent->RemoveChild(group, true);
                parent->RedrawInActiveView();
            } else {
                // A group with no container is destroyed here directly.
                delete group;
            }
        }
        return;
    }
    std::vector<CNoteGroupEx*> groups;
    for (CTVQObj* obj : items) {
        auto* note = dynamic_cast<CNoteEx*>(obj);
        if (CNoteGroupEx* group = note ? GroupOf(note) : nullptr) {
            // Each selected note in a group is lengthened there, and each group touched is
            // recorded once.
            group->LengthenNote(note);
            if (std::find(groups.begin(), groups.end(), group) == groups.end())
                groups.push_back(group);
        }
    }
    // A group whose last notes went back to the bar this way goes too: left
    // there it would be saved without notes and shorten its bar.
    for (CNoteGroupEx* group : groups) {
        CGraphObjContainer* parent = group->GetParent();
        if (group->GetChildCount() == 0 && parent) {
            // Taken out of the selection and its descendants first, so no listed pointer outlives
            // the group.
            ForgetDescendantsOf(group);
            Remove(group);
            parent->RemoveChild(group, true);
            parent->RedrawInActiveView();
        }
    }
}

void CSelection::ToggleDot()
{
    ToggleDotCut(CNoteEx::Dotted);
}

void CSelection::ToggleCut()
{
    ToggleDotCut(CNoteEx::Cut);
}

void CSelection::ToggleDotCut(int value)
{
    for (CTVQObj* obj : m_items) {
        if (auto* note = dynamic_cast<CNoteEx*>(obj)) {
            // A note that already has the value goes back to none. Any other note takes the value,
            // so toggling dot on a cut note makes it dotted.
            note->SetDotCut(note->m_nDotCut == value ? CNoteEx::NoDotCut : value);
            note->RedrawInActiveView();
        }
    }
}

bool CSelection::Untie()
{
    // Gathers the selected notes and every note of each selected group.
    std::vector<CNoteEx*> tied;
    for (CTVQObj* obj : m_items) {
        if (auto* note = dynamic_cast<CNoteEx*>(obj))
            tied.push_back(note);
        else if (auto* group = dynamic_cast<CNoteGroupEx*>(obj))
            for (CNoteEx* inGroup : NotesOf(group))
                tied.push_back(inGroup);
    }
    bool untied = false;
    for (CNoteEx* note : tied) {
        // An earlier note of the same tie may have dissolved it already.
        if (CTieEx* tie = note->GetTie()) {
            DissolveTie(tie);
            untied = true;
        }
    }
    // True when any tie was dissolved; ToggleTie then stops.
    return untied;
}

int CSelection::TieCount() const
{
    if (m_items.empty())
        return 0;
    // A first item that is a note makes the count the number of items. A first note-base item,
    // such as a group, gives its own note count, so one group of three notes gives 3.
    if (m_items.front()->IsKindOf(RUNTIME_CLASS(CNoteEx)))
        return int(m_items.size());
    if (const auto* group = dynamic_cast<const CNoteBase*>(m_items.front()))
        return group->GetNoteCount();
    return int(m_items.size());
}

bool CSelection::TiePairHasOnePitch() const
{
    // A note's pitch is its stave position, a group's that of its last note;
    // a single gracenote has none to match.
    auto pitch = [](const CTVQObj* obj) -> int {
        if (const auto* note = dynamic_cast<const CNoteEx*>(obj))
            return IsSingleGracenote(note) ? -1 : note->m_nStavePosition;
        if (const auto* group = dynamic_cast<const CNoteGroupEx*>(obj)) {
            const CNoteEx* last = group->GetNote(group->GetChildCount() - 1);
            return last ? last->m_nStavePosition : -1;
        }
        return -1;
    };
    // Reads two items, so callers must have at least two selected. For example, a note at position
    // 7 and a group whose last note is at 7 match; a gracenote never matches.
    const int first = pitch(m_items[0]);
    return first >= 0 && first == pitch(m_items[1]);
}

void CSelection::ToggleTie(CTalvaskerrProDoc* document)
{
    // Untie runs first, so a selection that holds any tie is only untied; the command therefore
    // toggles.
    if (Untie() || m_items.empty() || !document)
        return;
    const int count = TieCount();
    if (count == 2 && m_items.size() < 2)
        return;  // one group of two notes: nothing to match it with
    // Two items must share one pitch, and three may be anything. For example, a count of 4 is
    // refused with the warning.
    if ((count == 2 && !TiePairHasOnePitch()) || (count != 2 && count != 3)) {
        ShowWarning(kTieMessage);
        return;
    }

    auto tie = std::make_unique<CTieEx>();
    // Takes a fresh id that no tie in the document's list already uses.
    tie->m_nId = NextTieId(document->GetTies());
    for (CTVQObj* obj : m_items) {
        if (auto* note = dynamic_cast<CNoteEx*>(obj)) {
            // Single gracenotes are left out, but every note of a group is added.
            if (!IsSingleGracenote(note))
                tie->AddNote(note);
        } else if (auto* group = dynamic_cast<CNoteGroupEx*>(obj)) {
            for (CNoteEx* inGroup : NotesOf(group))
                tie->AddNote(inGroup);
        }
    }
    // Fewer than two notes (gracenotes, or objects that are no notes) make
    // no tie; an empty one would be saved with nothing to join.
    if (tie->GetNotes().size() < 2) {
        // Unlinks any notes that took the tie; the unreleased tie is then destroyed at return.
        for (CNoteEx* note : tie->GetNotes())
            if (note->m_pTie == tie.get())
                note->m_pTie = nullptr;
        tie->m_notes.clear();
        return;
    }
    // Released to the document's tie list, which holds it from here on.
    CTieEx* made = tie.release();
    document->AddTie(made);
    made->RedrawInActiveView();
}

// ---- Clipboard ---------------------------------------------------------------------

const ClassRegistry& CSelection::ClipboardClassRegistry()
{
    // The items and what their records hold; no pages, ties or abbreviation
    // areas.
    static const ClassRegistry registry{
        RUNTIME_CLASS(ObjectList),  RUNTIME_CLASS(CNoteEx),     RUNTIME_CLASS(CNoteGroupEx),
        RUNTIME_CLASS(CFixedNoteGroup), RUNTIME_CLASS(CTextArea), RUNTIME_CLASS(CStaveArea),
        RUNTIME_CLASS(CImageArea),  RUNTIME_CLASS(CStaveGroup), RUNTIME_CLASS(CStave),
        RUNTIME_CLASS(CBarEx),      RUNTIME_CLASS(CBarConfig),  RUNTIME_CLASS(CRepeatTiming),
    };
    return registry;
}

void CSelection::ClearClipList()
{
    // Popping each unique_ptr destroys its clone.
    auto& items = ClipList().m_items;
    while (!items.empty())
        items.pop_back();
}

int CSelection::GetClipCount()
{
    return int(ClipList().m_items.size());
}

CTVQObj* CSelection::GetClipItem(int index)
{
    const auto& items = ClipList().m_items;
    // Null for any index outside 0 .. count - 1.
    if (index < 0 || index >= int(items.size()))
        return nullptr;
    return ClipObject(items[size_t(index)]);
}

bool CSelection::CanPasteInto(const CTVQObj* target)
{
    const auto& items = ClipList().m_items;
    // False with no target, nothing clipped, or an abbreviation area as target. A page takes only
    // a page area and a bar only note-base items, judged by the first clip item alone.
    if (!target || items.empty() || target->IsKindOf(RUNTIME_CLASS(CAbbreviationArea)))
        return false;
    if (target->IsKindOf(RUNTIME_CLASS(CTunePage)))
        return items.front()->IsKindOf(RUNTIME_CLASS(CPageArea));
    if (target->IsKindOf(RUNTIME_CLASS(CBarEx)))
        return items.front()->IsKindOf(RUNTIME_CLASS(CNoteBase));
    return false;
}

void CSelection::CopyToClipboard(CTalvaskerrProView* /*view*/)
{
    if (m_items.empty())
        return;
    // The warning does not stop the copy.
    if (HasTiedNote())
        ShowWarning(kTiedCopyWarning);
    ClearClipList();

    // A selection made only of note-base items is copied as notes; anything else is copied as one
    // page area taken from the first item.
    if (AllNoteBase()) {
        CopyNotes();
    } else {
        // An abbreviation area is never copied: the clipboard stays as it was.
        if (m_items.front()->IsKindOf(RUNTIME_CLASS(CAbbreviationArea)))
            return;
        CopyPageArea();
    }
    PutClipListOnClipboard();
}

void CSelection::CopyNotes()
{
    auto& clip = ClipList().m_items;
    // Numbers start at kFirstClipBar and rise by one each time the next item lies in a different
    // bar. Items from bars 7, 7 and 9 get kFirstClipBar, kFirstClipBar and kFirstClipBar + 1, so
    // gaps are not kept.
    int barNumber = kFirstClipBar;
    const CBarEx* previousBar = nullptr;
    bool first = true;
    // Counts a bar each time the next copied item lies in another bar.
    const auto advance = [&](const CTVQObj* item) {
        const CBarEx* bar = BarOf(item);
        if (!first && bar != previousBar)
            ++barNumber;
        first = false;
        previousBar = bar;
    };

    for (CTVQObj* obj : m_items) {
        if (auto* group = dynamic_cast<CNoteGroupEx*>(obj)) {
            // Each note of the group is cloned, stamped with the bar number and added to the
            // group's clone with false. Every note counts against the group's bar.
            auto copy = group->Clone();
            for (CTVQObj* child : group->GetChildren()) {
                auto* note = dynamic_cast<CNoteEx*>(child);
                if (!note)
                    continue;
                advance(group);
                auto clone = note->Clone();
                auto* single = static_cast<CNoteEx*>(clone.get());
                // The repeat pass is cleared and the marker id carries the relative bar number,
                // which PasteNotes reads back.
                single->m_nRepeatPass = 0;
                single->m_nRepeatMarkerId = barNumber;
                copy->AddChild(clone.release(), false);
            }
            clip.push_back(std::move(copy));
        } else if (auto* note = dynamic_cast<CNoteEx*>(obj)) {
            advance(note);
            auto clone = note->Clone();
            auto* single = static_cast<CNoteEx*>(clone.get());
            single->m_nRepeatPass = 0;
            single->m_nRepeatMarkerId = barNumber;
            clip.push_back(std::move(clone));
        } else if (auto* movement = dynamic_cast<CFixedNoteGroup*>(obj)) {
            advance(movement);
            auto clone = movement->Clone();
            static_cast<CFixedNoteGroup*>(clone.get())->SetRepeatMark(0, barNumber);
            clip.push_back(std::move(clone));
        }
    }
}

void CSelection::CopyPageArea()
{
    CTVQObj* first = m_items.front();
    // Only these three exact classes are cloned.
    if (!IsExactly(first, RUNTIME_CLASS(CTextArea)) && !IsExactly(first, RUNTIME_CLASS(CStaveArea)) &&
        !IsExactly(first, RUNTIME_CLASS(CImageArea)))
        return;  // a bar or a page: nothing to copy
    const auto* area = static_cast<CPageArea*>(first);
    std::unique_ptr<CPageArea> clone = area->Clone();
    // Kept relative to the page's inner top-left corner.
    RectF rect = area->GetRect();
    // For example, an area at (5, 7) on a page at (1, 1) with both margins 0.5 is stored at (3.5,
    // 5.5).
    if (const auto* page = area->FindAncestor<CTunePage>())
        rect = rect.offset(-(page->m_rect.x + page->m_fMarginLeft), -(page->m_rect.y + page->m_fMarginTop));
    clone->SetRect(rect);
    ClipList().m_items.push_back(std::move(clone));
}

void CSelection::PutClipListOnClipboard()
{
    // Set here and in ReadClipboardIntoClipList, so writing and reading use the same MIME type.
    m_strClipFormat = QString::fromUtf8(kClipMimeType);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Archive ar(&buffer, Archive::Store, &ClipboardClassRegistry());
        ar.WriteObject(&ClipList());
    }
    // The clipboard takes ownership of the mime data.
    auto* data = new QMimeData;
    data->setData(m_strClipFormat, bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

bool CSelection::ReadClipboardIntoClipList()
{
    m_strClipFormat = QString::fromUtf8(kClipMimeType);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Returns false, with no warning, when the clipboard holds nothing in this program's format.
    if (!data || !data->hasFormat(m_strClipFormat))
        return false;
    QByteArray bytes = data->data(m_strClipFormat);
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;

    std::unique_ptr<ObjectList> list;
    try {
        Archive ar(&buffer, Archive::Load, &ClipboardClassRegistry());
        list = ar.ReadOwned<ObjectList>();
        // Any ArchiveException, from reading or from this check, counts as damaged data.
        ar.RequireAllSharedClaimed();
    } catch (const ArchiveException&) {
        list.reset();
    }
    // Nothing is moved in unless the whole list reads and every element passes IsClipItem, so a
    // bad record leaves the clip list empty.
    if (!list || !std::all_of(list->m_items.begin(), list->m_items.end(),
                              [](const auto& item) { return IsClipItem(item.get()); })) {
        ShowWarning(kDamagedClipMessage);
        return false;
    }
    for (auto& item : list->m_items)
        ClipList().m_items.push_back(std::move(item));
    return true;
}

void CSelection::PasteFromClipboard(CTVQObj* target)
{
    if (!target)
        return;
    ClearClipList();
    if (!ReadClipboardIntoClipList())
        return;

    // current moves from bar to bar as notes are pasted. It is passed by reference for that.
    CTVQObj* current = target;
    // 0 means no bar number has been seen yet.
    int previousBar = 0;
    for (const auto& entry : ClipList().m_items) {
        CTVQObj* item = ClipObject(entry);
        bool stop = false;
        // Note-base items go into bars and everything else onto a page; either kind of failure
        // ends the paste early.
        if (item->IsKindOf(RUNTIME_CLASS(CNoteBase))) {
            PasteNotes(current, previousBar, item, stop);
        } else if (!PastePageItem(current, item)) {
            stop = true;
        }
        if (stop)
            return;
    }
    if (current) {
        // The target reached last places its new children and is redrawn.
        current->ArrangeNewChildren();
        current->RedrawInActiveView();
    } else {
        ShowWarning(kLackOfBarsMessage);
    }
}

void CSelection::PasteNotes(CTVQObj*& target, int& previousBar, CTVQObj* item, bool& stop)
{
    // Notes go only into a bar. A null target means the bars ran out.
    if (!target || !target->IsKindOf(RUNTIME_CLASS(CBarEx))) {
        ShowWarning(target ? kSelectBarMessage : kLackOfBarsMessage);
        stop = true;
        return;
    }
    auto* group = dynamic_cast<CNoteGroupEx*>(item);
    std::vector<CNoteBase*> notes;
    if (group) {
        for (CTVQObj* child : group->GetChildren())
            notes.push_back(static_cast<CNoteBase*>(child));
    } else {
        notes.push_back(static_cast<CNoteBase*>(item));
    }

    std::unique_ptr<CNoteBase> newGroup;
    for (CNoteBase* note : notes) {
        // Any change of relative number moves on by exactly one bar. So kFirstClipBar,
        // kFirstClipBar and kFirstClipBar + 2 paste into the target bar and the bar after it.
        const int barNumber = ClipBarNumber(note);
        if (previousBar == 0)
            previousBar = barNumber;
        if (barNumber != previousBar) {
            // The bar being left places its pasted children before the move to the next bar.
            target->ArrangeNewChildren();
            target->RedrawInActiveView();
            target = CStaveArea::GetNextBar(static_cast<CBarEx*>(target));
            previousBar = barNumber;
        }
        if (!target) {
            // What was pasted stays; the group being built is dropped.
            ShowWarning(kLackOfBarsMessage);
            stop = true;
            return;
        }
        std::unique_ptr<CNoteBase> clone = note->Clone();
        // The clone loses the relative bar number and is flagged as pending placement.
        ClearRepeatMark(clone.get());
        clone->m_bPendingPlacement = true;
        if (group) {
            // The group's clone is made at its first note. The rebuilt group goes into the bar its
            // last note reached.
            if (!newGroup)
                newGroup = group->Clone();
            newGroup->AddChild(clone.release(), false);
        } else {
            static_cast<CBarEx*>(target)->PasteChild(clone.release(), true);
        }
    }
    if (newGroup) {
        newGroup->m_bPendingPlacement = true;
        static_cast<CBarEx*>(target)->PasteChild(newGroup.release(), true);
    }
}

bool CSelection::PastePageItem(CTVQObj* target, CTVQObj* item)
{
    // Page items need a page target. An item that is not a page area returns false without a
    // warning.
    auto* page = dynamic_cast<CTunePage*>(target);
    if (!page) {
        ShowWarning(kSelectBlankMessage);
        return false;
    }
    auto* area = dynamic_cast<CPageArea*>(item);
    if (!area)
        return false;
    std::unique_ptr<CPageArea> clone = area->Clone();
    if (auto* text = dynamic_cast<CTextArea*>(clone.get()))
        text->m_bMadeByCopy = false;
    // Undoes CopyPageArea's offset from the page's inner corner and adds kPasteOffset on both
    // axes. For example, a stored (3.5, 5.5) on a page at (1, 1) with margins 0.5 lands at (5 +
    // kPasteOffset, 7 + kPasteOffset).
    RectF rect = area->GetRect().offset(page->m_rect.x + page->m_fMarginLeft + kPasteOffset,
                                        page->m_rect.y + page->m_fMarginTop + kPasteOffset);
    clone->SetRect(rect);
    // Before joining the page, a music area arranges its stave groups and an image area links its
    // image file.
    if (auto* music = dynamic_cast<CStaveArea*>(clone.get()))
        music->ArrangeGroups();
    else if (auto* image = dynamic_cast<CImageArea*>(clone.get()))
        image->LinkImageFile(true);
    page->PasteChild(clone.release(), true);
    return true;
}
