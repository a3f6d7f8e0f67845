/*
 * Rebuild copies a score-order array into sounding order in one pass, jumping its index back to
 * replay a repeat. RestrictToSelection deletes each record it drops, and Renumber then restarts
 * the starts at 0.
 */
#include "playback/NoteSampleArray.h"

#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "playback/PlaySelection.h"

#include <algorithm>

void CNoteSampleArray::DeleteAll()
{
    for (CNoteSample* record : *this)
        delete record;
    clear();
}

void CNoteSampleArray::Rebuild(const CNoteSampleArray& source)
{
    DeleteAll();
    uint32_t t = 0;
    int state = 0;  // 0 outside a repeat, 1 first pass, 2 second pass
    int r = 0;
    const int count = int(source.size());
    for (int i = 0; i < count; ++i) {
        const CNoteSample* record = source[size_t(i)];
        if (record->m_pNote) {
            int pass = 0;
            int markerId = 0;
            record->m_pNote->GetRepeatMark(pass, markerId);
            // Unmarked notes copy on every pass, first-time notes only during a first pass, and
            // second-time notes during a second pass or outside any repeat.
            const bool copy = pass == 0 || (pass == 1 && state == 1) || (pass == 2 && state != 1);
            if (!copy)
                continue;
            auto* played = new CNoteSample;
            played->m_nStart = t;
            played->m_nLength = record->m_nLength;
            played->m_pNote = record->m_pNote;
            played->m_nPitchSlot = record->m_nPitchSlot;
            played->m_pSample = record->m_pSample;
            played->m_pTimeSig = record->m_pTimeSig;
            push_back(played);
            t += record->m_nLength;
        } else if (record->m_nLength == CNoteSample::RepeatStart) {
            if (state == 0) {
                // Set one before the marker, so the loop's ++i after the jump revisits the marker,
                // which state 2 then ignores. For [start, a, end], a is copied at t 0 and again at
                // t equal to its length.
                r = i - 1;
                state = 1;
            }
        } else if (record->m_nLength == CNoteSample::RepeatEnd) {
            if (state == 1) {
                i = r;  // the loop's step goes on from the start marker again
                state = 2;
            } else if (state == 2) {
                state = 0;
            }
        }
    }
}

void CNoteSampleArray::RestrictToSelection(const PlaySelection* selection)
{
    if (!selection)
        return;
    const std::vector<CTVQObj*>& items = selection->GetItems();
    // Bar mode needs a selection of exactly one object, and that object must be a bar; several
    // objects fall to note mode.
    const CBarEx* bar = items.size() == 1 ? dynamic_cast<const CBarEx*>(items.front()) : nullptr;
    if (!bar) {
        const auto notes = std::count_if(items.begin(), items.end(),
                                         [](const CTVQObj* o) { return dynamic_cast<const CNoteEx*>(o); });
        if (notes == 0)
            return;
    }
    auto isSelected = [&items](const CTVQObj* obj) {
        return obj && std::find(items.begin(), items.end(), obj) != items.end();
    };
    auto inside = [&](const CNoteSample* record) {
        if (bar)
            return bar->FitsInside(record->m_pNote);
        // A note of a selected group or movement counts as selected.
        const CTVQObj* parent = record->m_pNote->GetParent();
        return isSelected(record->m_pNote) || (dynamic_cast<const CNoteBase*>(parent) && isSelected(parent));
    };

    CNoteSampleArray kept;
    bool started = false;
    bool ended = false;
    // Records without a note stay until the run ends. In bar mode each note from the first one
    // inside the bar onward stays; otherwise only the first unbroken run of selected notes stays.
    for (CNoteSample* record : *this) {
        bool keep;
        if (ended)
            keep = false;
        else if (!record->m_pNote)
            keep = true;  // a record without a note stays
        else if (bar) {
            started = started || inside(record);
            keep = started;
        } else if (inside(record)) {
            started = true;
            keep = true;
        } else {
            // An unselected note before the run leaves ended false; an unselected note after the
            // run ends it.
            ended = started;
            keep = false;
        }
        if (keep)
            kept.push_back(record);
        else
            delete record;
    }
    // Destroying kept frees only the old pointer list; each record in it was either kept or
    // deleted above.
    swap(kept);
    Renumber();
}

// Starts become running sums of the lengths: lengths 4, 2, 3 give starts 0, 4, 6.
void CNoteSampleArray::Renumber()
{
    uint32_t t = 0;
    for (CNoteSample* record : *this) {
        record->m_nStart = t;
        t += record->m_nLength;
    }
}
