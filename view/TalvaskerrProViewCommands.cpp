// The score view's edit commands: properties, arranging, bars and repeat
// endings, deleting, grouping, dots, cuts and ties, the note-value check,
// layer order and text alignment, each with the rule that enables it.

#include "document/MainFrameHook.h"
#include "view/TalvaskerrProView.h"

#include "document/TalvaskerrProDoc.h"
#include "model/AbbreviationArea.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/ImageArea.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TunePage.h"
#include "platform/InPlaceEdit.h"
#include "platform/Ui.h"
#include "playback/PlaySequence.h"
#include "view/BarProperties.h"
#include "view/ImageAreaProperties.h"
#include "view/NoteProperties.h"
#include "view/Selection.h"
#include "view/StaveAreaProperties.h"

#include <algorithm>

namespace {
// Compares the exact runtime class, so unlike IsKindOf a derived class does not match; a null
// object gives false.
bool IsExactly(const CTVQObj* obj, const ClassInfo* cls)
{
    return obj && obj->GetRuntimeClass() == cls;
}

// Where the bar's column stands in its line; -1 when it is not there.
int ColumnIndexOf(const CBarEx* bar, CStaveGroup*& line)
{
    // The line is the bar's nearest stave-group ancestor; when there is none, line is left null
    // and the result is -1.
    line = bar->FindAncestor<CStaveGroup>();
    if (!line)
        return -1;
    // The bars of one column share one config, so the column is the config's position in the
    // line's list: with configs {A, B, C} and a bar of config C, the result is 2.
    const auto& configs = line->GetBarConfigs();
    const auto it = std::find(configs.begin(), configs.end(), bar->GetConfig());
    return it == configs.end() ? -1 : int(it - configs.begin());
}

// Markers as this file sets them: 1 on the bar that begins a repeat ending, 2 on the bar after it,
// 0 for neither. A null bar or a bar without a config reads as 0.
uint8_t MarkerOf(const CBarEx* bar)
{
    const CBarConfig* config = bar ? bar->GetConfig() : nullptr;
    return config ? config->m_nMarkerNumber : 0;
}

// Does nothing for a null bar or a bar without a config.
void SetMarker(CBarEx* bar, uint8_t marker)
{
    if (CBarConfig* config = bar ? bar->GetConfig() : nullptr)
        config->m_nMarkerNumber = marker;
}

// Switches a setting off for the time of a command and back afterwards.
template <class T>
class SwitchedOff {
public:
    // Saves the current value, then sets the value-initialised T (0 or false); the destructor
    // writes the saved value back on every way out of the scope.
    explicit SwitchedOff(T& setting) : m_setting(setting), m_saved(setting) { m_setting = T{}; }
    ~SwitchedOff() { m_setting = m_saved; }
    // Not copyable, so the saved value is restored exactly once.
    SwitchedOff(const SwitchedOff&) = delete;
    SwitchedOff& operator=(const SwitchedOff&) = delete;

private:
    T& m_setting;
    T m_saved;
};
}  // namespace

// Each table entry joins a command id to its handler and its enable rule; both are bound below
// through member pointers.
void CTalvaskerrProView::RegisterEditCommands()
{
    struct Entry {
        int id;
        void (CTalvaskerrProView::*handler)();
        bool (CTalvaskerrProView::*enabled)() const;
    };
    static constexpr Entry kEntries[] = {
        {ID_EDIT_PROPERTIES, &CTalvaskerrProView::OnProperties, &CTalvaskerrProView::CanProperties},
        {ID_EDIT_DELETE, &CTalvaskerrProView::OnEditDelete, &CTalvaskerrProView::CanEditDelete},
        {ID_EDIT_AUTO_ORGANISE, &CTalvaskerrProView::OnAutoOrganise, &CTalvaskerrProView::CanAutoOrganise},
        {ID_EDIT_BRING_TO_FRONT, &CTalvaskerrProView::OnBringToFront, &CTalvaskerrProView::CanChangeLayer},
        {ID_EDIT_SEND_TO_BACK, &CTalvaskerrProView::OnSendToBack, &CTalvaskerrProView::CanChangeLayer},
        {ID_EDIT_TEXT_LEFT, &CTalvaskerrProView::OnJustifyLeft, &CTalvaskerrProView::CanJustify},
        {ID_EDIT_TEXT_RIGHT, &CTalvaskerrProView::OnJustifyRight, &CTalvaskerrProView::CanJustify},
        {ID_EDIT_TEXT_CENTRE, &CTalvaskerrProView::OnJustifyCentre, &CTalvaskerrProView::CanJustify},
        {ID_EDIT_CHECK_VALUES, &CTalvaskerrProView::OnCheckValues, &CTalvaskerrProView::CanCheckValues},
        {ID_EDIT_GROUP, &CTalvaskerrProView::OnGroup, &CTalvaskerrProView::CanGroup},
        {ID_EDIT_UNGROUP, &CTalvaskerrProView::OnUngroup, &CTalvaskerrProView::CanUngroup},
        {ID_EDIT_DOT, &CTalvaskerrProView::OnToggleDot, &CTalvaskerrProView::CanToggleDotCut},
        {ID_EDIT_NOTE_CUT, &CTalvaskerrProView::OnToggleCut, &CTalvaskerrProView::CanToggleDotCut},
        {ID_EDIT_TIE, &CTalvaskerrProView::OnToggleTie, &CTalvaskerrProView::CanToggleTie},
        {ID_EDIT_INSERT_BAR, &CTalvaskerrProView::OnInsertBar, &CTalvaskerrProView::CanInsertBar},
        {ID_EDIT_INSERT_REPEATS, &CTalvaskerrProView::OnInsertRepeats, &CTalvaskerrProView::CanInsertRepeats},
        {ID_EDIT_DELETE_REPEATS, &CTalvaskerrProView::OnDeleteRepeats, &CTalvaskerrProView::CanDeleteRepeats},
    };
    for (const Entry& entry : kEntries) {
        // The lambdas capture the entry by value, since the loop variable refers into the static
        // table.
        OnCommand(entry.id, [this, entry] { (this->*entry.handler)(); });
        CommandTarget::OnUpdate(entry.id, [this, entry](CmdUI& cmdUI) { cmdUI.Enable((this->*entry.enabled)()); });
    }
    // Check values and the note's dot and cut also show a check mark.
    CommandTarget::OnUpdate(ID_EDIT_CHECK_VALUES, [this](CmdUI& cmdUI) {
        cmdUI.Enable(CanCheckValues());
        cmdUI.SetCheck(m_pDocument->IsValueCheck() ? 1 : 0);
    });
    auto dotCutCheck = [this](int value) {
        return [this, value](CmdUI& cmdUI) {
            // The dot and cut items enable on any CNoteEx head (dynamic_cast also takes derived
            // classes) and show checked when its m_nDotCut equals the item's value; an empty
            // selection gives a null head and both stay off.
            const auto* note = dynamic_cast<const CNoteEx*>(m_pSelection->GetHead());
            cmdUI.Enable(note != nullptr);
            cmdUI.SetCheck(note && note->m_nDotCut == value ? 1 : 0);
        };
    };
    CommandTarget::OnUpdate(ID_EDIT_DOT, dotCutCheck(CNoteEx::Dotted));
    CommandTarget::OnUpdate(ID_EDIT_NOTE_CUT, dotCutCheck(CNoteEx::Cut));
}

// ---- Enable rules ----------------------------------------------------------------

bool CTalvaskerrProView::CanProperties() const
{
    // Properties needs a non-empty selection and an unlocked document; OnProperties then picks the
    // dialog by the head's exact class.
    return !m_pSelection->IsEmpty() && !m_pDocument->IsLocked();
}

bool CTalvaskerrProView::CanEditDelete() const
{
    // A locked document or empty selection disables Delete, whatever is selected.
    if (m_pSelection->IsEmpty() || m_pDocument->IsLocked())
        return false;
    // The last page stays (the Delete key may still take it).
    return !IsOnlyPageSelected();
}

bool CTalvaskerrProView::IsOnlyPageSelected() const
{
    // Only the head is looked at: a page selected with other objects still counts when the
    // document has one page.
    return IsExactly(m_pSelection->GetHead(), RUNTIME_CLASS(CTunePage)) && m_pDocument->GetPageCount() == 1;
}

bool CTalvaskerrProView::CanAutoOrganise() const
{
    // OnAutoOrganise itself further requires exactly one selected item of exactly one of these
    // classes.
    return m_pSelection->GetSingle<CBarEx>() || m_pSelection->GetSingle<CStaveArea>()
        || m_pSelection->GetSingle<CNoteGroupEx>();
}

bool CTalvaskerrProView::CanChangeLayer() const
{
    // The layer handlers act on GetSingle<CPageArea> and its parent container.
    return m_pSelection->GetSingle<CAbbreviationArea>() || m_pSelection->GetSingle<CStaveArea>()
        || m_pSelection->GetSingle<CTextArea>() || m_pSelection->GetSingle<CImageArea>();
}

bool CTalvaskerrProView::CanJustify() const
{
    return m_pSelection->GetSingle<CTextArea>() != nullptr;
}

bool CTalvaskerrProView::CanCheckValues() const
{
    return m_pSelection->GetSingle<CStaveArea>() != nullptr;
}

bool CTalvaskerrProView::CanGroup() const
{
    // Three ways to group: two or more notes under one parent, a lone CNoteEx already inside a
    // note group, or a single note group.
    const CTVQObj* first = m_pSelection->GetHead();
    const int notes = m_pSelection->CountNotes();
    if (notes >= 2 && m_pSelection->NotesShareParent())
        return true;
    if (notes == 1 && first && first->IsKindOf(RUNTIME_CLASS(CNoteEx))
        && dynamic_cast<const CNoteGroupEx*>(first->GetParent()))
        return true;
    return m_pSelection->GetSingle<CNoteGroupEx>() != nullptr;
}

bool CTalvaskerrProView::CanUngroup() const
{
    const CTVQObj* first = m_pSelection->GetHead();
    // Any CNoteBase head inside a note group can be ungrouped, not only a CNoteEx; otherwise a
    // single selected group.
    if (first && first->IsKindOf(RUNTIME_CLASS(CNoteBase)) && dynamic_cast<const CNoteGroupEx*>(first->GetParent()))
        return true;
    return m_pSelection->GetSingle<CNoteGroupEx>() != nullptr;
}

bool CTalvaskerrProView::CanToggleDotCut() const
{
    const CTVQObj* first = m_pSelection->GetHead();
    return first && first->IsKindOf(RUNTIME_CLASS(CNoteEx));
}

bool CTalvaskerrProView::CanToggleTie() const
{
    // Examples: two notes of one pitch on one stave tie; two of different pitches do not; three
    // notes on one stave tie whatever their pitches. A single group counts only with exactly three
    // notes.
    const CTVQObj* first = m_pSelection->GetHead();
    const int notes = m_pSelection->CountNotes();
    if (notes >= 2 && first->IsKindOf(RUNTIME_CLASS(CNoteEx)) && m_pSelection->NotesShareStave()
        && (notes == 3 || m_pSelection->NotesSamePitch()))
        return true;
    const auto* group = m_pSelection->GetSingle<CNoteGroupEx>();
    return group && group->GetNoteCount() == 3;
}

bool CTalvaskerrProView::CanInsertBar() const
{
    // Only the head is tested here; OnInsertBar acts only when SelectedColumn finds the whole
    // selection to be bars of one column.
    return IsExactly(m_pSelection->GetHead(), RUNTIME_CLASS(CBarEx));
}

bool CTalvaskerrProView::CanInsertRepeats() const
{
    const CBarEx* bar = m_pSelection->GetSingle<CBarEx>();
    // Repeats go in only after a bar was clicked, on an unmarked bar inside a stave area that has
    // a following bar, which the ending's second time will mark.
    return bar && m_bBarClicked && !m_pDocument->IsLocked() && MarkerOf(bar) == 0
        && bar->FindAncestor<CStaveArea>() && CStaveArea::GetNextBar(bar);
}

bool CTalvaskerrProView::CanDeleteRepeats() const
{
    const CBarEx* bar = m_pSelection->GetSingle<CBarEx>();
    // OnInsertRepeats sets m_pRepeatTiming only on the bar it marks 1, so the bar it marks 2 does
    // not pass this rule through that path.
    return bar && m_bBarClicked && !m_pDocument->IsLocked() && MarkerOf(bar) > 0 && bar->m_pRepeatTiming;
}

// ---- Stopping a play for an edit ----------------------------------------------------

void CTalvaskerrProView::StopPlayForEdit()
{
    // Stopped even while paused: a paused play would go on over the changed
    // music with records of notes the edit may destroy.
    Hooks::MainFrame().OnStop();
    // The stop is asked for before this test, so a play is stopped even when the view holds no
    // sequence.
    if (!m_pPlaySequence)
        return;
    // The stop's own "no longer sounding" notices are still queued and go
    // with the records (their notes may be gone when they arrive), so the
    // notes take their colours back here.
    for (int part = 0; part < PlaySequenceNotes::kParts; ++part) {
        // Only notes still marked sounding are reset and redrawn; a record whose note pointer is
        // null is skipped.
        for (CNoteSample* record : m_pPlaySequence->GetPlayingArray(part)) {
            if (record->m_pNote && record->m_pNote->IsSounding()) {
                record->m_pNote->SetSounding(false);
                record->m_pNote->RedrawInActiveView();
            }
        }
    }
    // The next play builds the sequence again.
    m_pPlaySequence->Clear();
}

// ---- Properties and arranging -----------------------------------------------------

void CTalvaskerrProView::OnProperties()
{
    // An empty selection does nothing, and the guards below are not set up.
    CTVQObj* first = m_pSelection->GetHead();
    if (!first)
        return;
    // The dialogs show the music as it is, without the check's colours or a
    // zoom that follows the window.
    SwitchedOff<int32_t> valueCheck(m_pDocument->m_bValueCheck);
    SwitchedOff<bool> fitToWidth(m_bFitToWidth);

    // Only an OK answer refits the view and marks the document modified; a cancelled dialog leaves
    // both alone.
    auto acceptedBy = [this](int result) {
        if (result != IDOK)
            return;
        OnUpdate(nullptr, 0, nullptr);
        m_pDocument->SetModifiedFlag();
    };
    // Play stops only for the classes that carry music; pages, text and image areas open their
    // dialogs with play running.
    const ClassInfo* cls = first->GetRuntimeClass();
    if (cls == RUNTIME_CLASS(CStaveArea) || cls == RUNTIME_CLASS(CBarEx) || cls == RUNTIME_CLASS(CNoteEx)
        || cls == RUNTIME_CLASS(CNoteGroupEx) || cls == RUNTIME_CLASS(CFixedNoteGroup))
        StopPlayForEdit();
    if (cls == RUNTIME_CLASS(CTunePage)) {
        // A page has no dialog here: a lone selected page counts as accepted and refits the view,
        // while a page selected with other objects does nothing.
        if (m_pSelection->GetItems().size() == 1)
            acceptedBy(IDOK);
    } else if (cls == RUNTIME_CLASS(CStaveArea)) {
        // GetSingle returns null when it finds no single area, and then no dialog opens.
        if (auto* area = m_pSelection->GetSingle<CStaveArea>()) {
            CStaveAreaProperties dialog(this, area);
            acceptedBy(dialog.DoModal());
        }
    } else if (cls == RUNTIME_CLASS(CTextArea)) {
        // The font choice marks the document modified whatever the user does in it.
        static_cast<CTextArea*>(first)->ChooseFont();
        m_pDocument->SetModifiedFlag();
    } else if (cls == RUNTIME_CLASS(CImageArea)) {
        if (auto* area = m_pSelection->GetSingle<CImageArea>()) {
            CImageAreaProperties dialog(area, this);
            acceptedBy(dialog.DoModal());
        }
    } else if (cls == RUNTIME_CLASS(CBarEx)) {
        if (auto* bar = m_pSelection->GetSingle<CBarEx>()) {
            CBarProperties dialog(this, bar);
            acceptedBy(dialog.DoModal());
        }
    } else if (cls == RUNTIME_CLASS(CNoteEx) || cls == RUNTIME_CLASS(CNoteGroupEx)
               || cls == RUNTIME_CLASS(CFixedNoteGroup)) {
        // The note dialog gets the whole selection, not only the head.
        CNoteProperties dialog(this, *m_pSelection);
        acceptedBy(dialog.DoModal());
    }
}

void CTalvaskerrProView::OnAutoOrganise()
{
    CTVQObj* first = m_pSelection->GetHead();
    // Exactly one item, so a multiple selection that passed the enable rule does nothing here.
    if (!first || m_pSelection->GetItems().size() != 1)
        return;
    const ClassInfo* cls = first->GetRuntimeClass();
    if (cls != RUNTIME_CLASS(CAbbreviationArea))
        StopPlayForEdit();
    if (cls == RUNTIME_CLASS(CBarEx)) {
        auto* bar = static_cast<CBarEx*>(first);
        bar->AutoArrange();
        bar->RedrawInActiveView();
    } else if (cls == RUNTIME_CLASS(CNoteGroupEx)) {
        auto* group = static_cast<CNoteGroupEx*>(first);
        group->AutoArrange();
        group->RedrawInActiveView();
    } else if (cls == RUNTIME_CLASS(CStaveArea)) {
        // The answer only decides ArrangeAll's second argument; the whole area is arranged either
        // way.
        const int answer = Ui::Get().AppMessageBox(QStringLiteral("Include auto space of notes within all bars?"),
                                                   MB_YESNO);
        auto* area = static_cast<CStaveArea*>(first);
        area->ArrangeAll(true, answer == IDYES);
        area->RedrawInActiveView();
    } else {
        return;  // an abbreviation area arranges itself
    }
    // Reached only by the three exact classes arranged above.
    m_pDocument->SetModifiedFlag();
}

// ---- Bars and repeat endings ---------------------------------------------------------

void CTalvaskerrProView::OnInsertBar()
{
    CBarEx* bar = SelectedColumn();
    if (!bar)
        return;
    CStaveGroup* line = nullptr;
    const int column = ColumnIndexOf(bar, line);
    // Play is stopped only once the column is known, so a bar outside any line leaves a play
    // running.
    if (column < 0)
        return;
    StopPlayForEdit();
    // The line inserts at the selected column's index; what goes where within it is up to
    // InsertBar.
    line->InsertBar(column);
    line->RedrawInActiveView();
    m_pDocument->SetModifiedFlag();
}

CBarEx* CTalvaskerrProView::SelectedColumn() const
{
    const auto& items = m_pSelection->GetItems();
    if (items.empty() || !IsExactly(items.front(), RUNTIME_CLASS(CBarEx)))
        return nullptr;
    auto* first = static_cast<CBarEx*>(items.front());
    // Example: the bars of column 3 in two parts share one config and give the first; adding a
    // note or a bar of another column gives null.
    const bool oneColumn = std::all_of(items.begin(), items.end(), [first](const CTVQObj* obj) {
        return IsExactly(obj, RUNTIME_CLASS(CBarEx))
            && static_cast<const CBarEx*>(obj)->GetConfig() == first->GetConfig();
    });
    return oneColumn ? first : nullptr;
}

void CTalvaskerrProView::DeleteSelectedBar()
{
    // A line's staves keep one bar per column, so the column goes, once
    // however many of its bars are selected.
    CBarEx* bar = SelectedColumn();
    if (!bar)
        return;
    CStaveGroup* line = nullptr;
    // For a bar outside any line, column is -1 and line stays null, so neither the loop nor the
    // bar deletion runs.
    const int column = ColumnIndexOf(bar, line);
    StopPlayForEdit();
    if (column < 0) {
        // A bar not found in a line keeps its place; only its ending goes.
        DeleteRepeatsOf(bar);
    } else {
        // An ending begun at a bar of the column in any part goes with it.
        for (int s = 0; s < line->GetStaveCount(); ++s)
            if (CBarEx* inColumn = line->GetStave(s)->GetBar(column))
                DeleteRepeatsOf(inColumn);
    }
    // The selection is emptied before the column goes, so it holds no deleted bar.
    m_pSelection->Clear();
    if (column >= 0) {
        line->DeleteBar(column, true);
        // Every line of the area is stacked again.
        if (const CStaveArea* area = line->FindAncestor<CStaveArea>())
            area->RedrawInActiveView();
    }
    m_pDocument->SetModifiedFlag();
}

void CTalvaskerrProView::OnInsertRepeats()
{
    auto* bar = m_pSelection->GetSingle<CBarEx>();
    // Checked again here, since OnInsertRepeats tests neither the lock nor the click that the
    // enable rule needs.
    if (!bar || MarkerOf(bar) != 0)
        return;
    StopPlayForEdit();
    CStaveArea* area = bar->FindAncestor<CStaveArea>();
    CBarEx* next = CStaveArea::GetNextBar(bar);
    if (area && next) {
        // The area takes the new ending into its list; DeleteRepeatsOf later removes it from there
        // and deletes it.
        auto* ending = new CRepeatTiming(area, bar, false, 0, 0.0f);
        area->AddRepeatTiming(ending);
        bar->m_pRepeatTiming = ending;
        // The beginning bar is marked 1 and holds the ending, the bar after it is marked 2.
        SetMarker(bar, 1);
        SetMarker(next, 2);
        // The bracket reaches over the next bar, maybe on the next line.
        ending->RedrawInActiveView();
    }
    // The document is marked and the bar redrawn even when no area or next bar let an ending be
    // made.
    m_pDocument->SetModifiedFlag();
    bar->RedrawInActiveView();
}

void CTalvaskerrProView::OnDeleteRepeats()
{
    auto* bar = m_pSelection->GetSingle<CBarEx>();
    if (!bar || !bar->m_pRepeatTiming)
        return;
    StopPlayForEdit();
    DeleteRepeatsOf(bar);
    m_pDocument->SetModifiedFlag();
}

void CTalvaskerrProView::DeleteRepeatsOf(CBarEx* bar)
{
    CRepeatTiming* ending = bar->m_pRepeatTiming;
    CStaveArea* area = bar->FindAncestor<CStaveArea>();
    // Without an ending or an enclosing stave area nothing changes, the markers included.
    if (!ending || !area)
        return;
    // The bar the ending led into may have gone since; the ending still goes,
    // or it could never be taken away.
    SetMarker(bar, 0);
    // The second time may have moved on from the next bar since, as bars
    // were inserted before it.
    for (CBarEx* second : {CStaveArea::GetNextBar(bar), ending->GetHandleBar(CRepeatTiming::SplitHandle)})
        if (second && MarkerOf(second) == 2)
            SetMarker(second, 0);
    // The marks are cleared on a sequence built now: one built before the
    // last edit may still name notes that are gone.
    if (PlaySequenceNotes* sequence = RebuildPlaySequence()) {
        ending->ClearPlayMarks(*sequence);
        m_pPlaySequence->Clear();  // the bar itself may go next
    }
    // The ending leaves the area's list and the bar before it is deleted, so neither holds it once
    // it is freed.
    area->RemoveRepeatTiming(ending);
    bar->m_pRepeatTiming = nullptr;
    delete ending;
    bar->RedrawInActiveView();
}

// ---- Deleting ------------------------------------------------------------------------

void CTalvaskerrProView::OnEditDelete()
{
    if (m_pSelection->IsEmpty())
        return;
    // Play stops first; a column of bars goes as a column, a page after asking, anything else item
    // by item.
    StopPlayForEdit();
    if (SelectedColumn()) {
        DeleteSelectedBar();
        return;
    }
    // Only the head decides this branch, and unlike CanEditDelete it does not spare the document's
    // only page.
    if (IsExactly(m_pSelection->GetHead(), RUNTIME_CLASS(CTunePage))) {
        auto* page = static_cast<CTunePage*>(m_pSelection->GetHead());
        if (Ui::Get().AppMessageBox(QStringLiteral("Are you sure? All data on the page will be lost."),
                                    MB_OKCANCEL | MB_ICONEXCLAMATION)
            != IDOK)
            return;
        // The selection lets go of its items before the page they may lie on is deleted.
        m_pSelection->DeleteItems(false);
        m_pDocument->DeletePage(page);
        return;
    }
    // Closing must not lose a deletion without asking.
    if (m_pSelection->DeleteItems(true))
        m_pDocument->SetModifiedFlag();
}

// ---- Notes ---------------------------------------------------------------------------

void CTalvaskerrProView::OnGroup()
{
    // The rule is tested again since the command can arrive when its menu state was not refreshed.
    if (!CanGroup())
        return;
    StopPlayForEdit();
    m_pSelection->Group();
    m_pDocument->SetModifiedFlag();
    // The selection is emptied after grouping rather than keeping objects the grouping may have
    // regrouped.
    m_pSelection->Clear();
}

void CTalvaskerrProView::OnUngroup()
{
    if (!CanUngroup())
        return;
    StopPlayForEdit();
    m_pSelection->Ungroup();
    m_pDocument->SetModifiedFlag();
    m_pSelection->Clear();
}

void CTalvaskerrProView::OnToggleDot()
{
    // No rule is checked here; what happens with no suitable note selected is up to the
    // selection's toggle.
    StopPlayForEdit();
    m_pSelection->ToggleDot();
    m_pDocument->SetModifiedFlag();
}

void CTalvaskerrProView::OnToggleCut()
{
    StopPlayForEdit();
    m_pSelection->ToggleCut();
    m_pDocument->SetModifiedFlag();
}

void CTalvaskerrProView::OnToggleTie()
{
    StopPlayForEdit();
    // The tie toggle gets the document too, unlike dot and cut.
    m_pSelection->ToggleTie(m_pDocument);
    m_pDocument->SetModifiedFlag();
}

// ---- Note-value check -------------------------------------------------------------------

void CTalvaskerrProView::OnCheckValues()
{
    auto* area = m_pSelection->GetSingle<CStaveArea>();
    if (!area)
        return;
    // The stored flag toggles between 0 and 1.
    m_pDocument->m_bValueCheck = m_pDocument->IsValueCheck() ? 0 : 1;
    ApplyValueCheck(area);
    // The area is remembered only while the check is on; switching it off forgets it.
    m_pValueCheckArea = m_pDocument->IsValueCheck() ? area : nullptr;
}

void CTalvaskerrProView::ApplyValueCheck(CStaveArea* area)
{
    // The checked area may have been deleted while the check was on.
    if (!area)
        return;
    const bool on = m_pDocument->IsValueCheck();
    // Walks every line, each column of it and each stave's bar in that column; a stave with no bar
    // there is skipped.
    for (int l = 0; l < area->GetStaveGroupCount(); ++l) {
        CStaveGroup* line = area->GetStaveGroup(l);
        for (int column = 0; column < line->GetColumnCount(); ++column) {
            for (int s = 0; s < line->GetStaveCount(); ++s) {
                if (CBarEx* bar = line->GetStave(s)->GetBar(column))
                    bar->CheckBarTiming(on, true);
            }
        }
    }
}

// ---- Layer order and text alignment -------------------------------------------------

void CTalvaskerrProView::OnBringToFront()
{
    auto* area = m_pSelection->GetSingle<CPageArea>();
    if (CGraphObjContainer* page = area ? area->GetParent() : nullptr) {
        // Only the area is redrawn, since it now lies above its neighbours.
        page->BringChildToFront(area);
        area->RedrawInActiveView();
        m_pDocument->SetModifiedFlag();
    }
}

void CTalvaskerrProView::OnSendToBack()
{
    auto* area = m_pSelection->GetSingle<CPageArea>();
    if (CGraphObjContainer* page = area ? area->GetParent() : nullptr) {
        page->SendChildToBack(area);
        // The whole page is redrawn, since the other areas now cover the one sent back.
        page->RedrawInActiveView();
        m_pDocument->SetModifiedFlag();
    }
}

void CTalvaskerrProView::OnJustifyLeft()
{
    Justify(InPlaceEdit::Left);
}

void CTalvaskerrProView::OnJustifyRight()
{
    Justify(InPlaceEdit::Right);
}

void CTalvaskerrProView::OnJustifyCentre()
{
    Justify(InPlaceEdit::Centre);
}

void CTalvaskerrProView::Justify(int alignment)
{
    auto* area = m_pSelection->GetSingle<CTextArea>();
    if (!area)
        return;
    // The value is stored before the control is rebuilt, which reads it.
    area->m_nAlignment = uint32_t(alignment);
    // The edit control takes its alignment when it is made.
    area->m_bEditCreated = false;
    // With the flag cleared, CreateEditControl makes the control again with the new alignment.
    area->CreateEditControl();
    area->RedrawInActiveView();
    m_pDocument->SetModifiedFlag();
}
