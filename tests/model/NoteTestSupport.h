#pragma once
// Stand-ins for the note tests: a note group (the beamed group and the
// movement are built elsewhere), an active view that finds pages and bars,
// and a score document that finds ties by id.

#include "FakeScoreDocument.h"
#include "common/FakeActiveView.h"

#include "model/BarEx.h"
#include "model/NoteBase.h"
#include "model/TieEx.h"
#include "model/TunePage.h"

#include <map>
#include <memory>

// A note object holding notes, as a beamed group does.
class FakeNoteGroup : public CNoteBase {
public:
    FakeNoteGroup() = default;
    FakeNoteGroup(const FakeNoteGroup& source) : CNoteBase(source) {}

    void BeginDrag() override {}
    void CancelDrag() override {}
    std::unique_ptr<CNoteBase> Clone() const override { return std::make_unique<FakeNoteGroup>(*this); }
    int GetNoteCount() const override { return GetChildCount(); }
    float GetSpacingWidth() const override { return 0.1f; }
    float GetWidth() const override { return m_rect.width; }
    void GetRepeatMark(int& pass, int& markerId) const override { pass = markerId = 0; }
    void DrawAt(Graphics&, float, float, float, float, bool) override {}
};

// The active view over one page: the page under any point is that page, and
// the bar under a point is the page's bar whose rectangle holds it.
class ViewWithPage : public FakeActiveView {
public:
    explicit ViewWithPage(CTunePage* p) : page(p) {}
    CTunePage* PageAtPoint(PointF) override { return page; }
    CBarEx* BarAtPoint(PointF pt) override
    {
        for (CTVQObj* child : page->GetChildren()) {
            if (child->GetRect().contains(pt))
                return dynamic_cast<CBarEx*>(child);
        }
        return nullptr;
    }
    CTunePage* page;
};

class TieDocument : public FakeScoreDocument {
public:
    CTieEx* FindTieById(uint32_t id) const override
    {
        auto it = ties.find(id);
        return it == ties.end() ? nullptr : it->second.get();
    }
    CTieEx& AddTie(int32_t id)
    {
        auto& tie = ties[uint32_t(id)];
        tie = std::make_unique<CTieEx>();
        tie->m_nId = id;
        return *tie;
    }
    std::map<uint32_t, std::unique_ptr<CTieEx>> ties;
};
