#pragma once
// The selection of one score view: the selected score objects in the order
// they were selected (the first is the head) and, for each selected note, the
// stave position it had when it was selected. Objects join and leave it
// through the view (CTVQObj::SetSelected reaches it through the active-view
// hook), so every object in it is marked selected; a page is only ever
// selected alone.

#include "playback/PlaySelection.h"

#include <QHash>

#include <vector>

class CNoteEx;
class CPageArea;
class CTVQObj;
class CTalvaskerrProView;

class CSelection : public PlaySelection {
public:
    explicit CSelection(CTalvaskerrProView* view) : m_pView(view) {}

    CSelection(const CSelection&) = delete;
    CSelection& operator=(const CSelection&) = delete;

    // A page is appended as it is; any other object stands for its nearest
    // selectable ancestor-or-self (none: nothing happens), which is
    // appended, marked selected and redrawn with its page area. Nothing for
    // null or an object already selected.
    void Add(CTVQObj* obj);
    // Takes the object off the list and unmarks it when it is still marked.
    void Remove(CTVQObj* obj);
    // Empties the selection from the tail, unmarking and redrawing.
    void Clear();
    bool Contains(const CTVQObj* obj) const;

    // Null for an empty selection; the single selected object when it is a
    // page area; otherwise the page area holding the first selected object.
    CPageArea* GetPageArea() const;

    const std::vector<CTVQObj*>& GetItems() const override { return m_items; }
    bool IsEmpty() const { return m_items.empty(); }
    CTVQObj* GetHead() const { return m_items.empty() ? nullptr : m_items.front(); }
    // The stave position a selected note had when it was selected (-1 for
    // a note that is not selected).
    int GetRecordedPitch(const CNoteEx* note) const { return m_notePitch.value(note, -1); }

    CTalvaskerrProView* GetView() const { return m_pView; }

private:
    std::vector<CTVQObj*> m_items;
    CTalvaskerrProView* m_pView;
    QHash<const CNoteEx*, int> m_notePitch;
};
