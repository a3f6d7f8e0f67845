#pragma once
// A stand-in for the active score view that records what score objects and
// the document ask of it. Install it with Hooks::SetActiveView for a test's
// duration (the scope helper below restores "no active view").

#include "FakeInPlaceEdit.h"
#include "model/ScoreViewHook.h"

#include <algorithm>
#include <cmath>
#include <vector>

class FakeActiveView : public ScoreViewHook {
public:
    void InvalidateObject(const CTVQObj* obj) override { invalidated.push_back(obj); }

    float GetZoom() const override { return zoom; }
    void SetZoom(float z) override { zoom = z; }
    void SetFitToWidth(bool fit) override { fitToWidth = fit; }
    void Update() override { ++updates; }

    void SelectionAdd(CTVQObj* obj) override { selection.push_back(obj); }
    void SelectionRemove(CTVQObj* obj) override
    {
        selection.erase(std::remove(selection.begin(), selection.end(), obj), selection.end());
        ++removals;
    }
    void SelectionClear() override { selection.clear(); }
    CTVQObj* SelectionFirst() const override { return selection.empty() ? nullptr : selection.front(); }
    CPageArea* SelectionPageArea() const override { return pageArea; }
    ScoreDocument* GetDocument() const override { return document; }
    bool IsScreen() const override { return screen; }
    void SetCursor(Qt::CursorShape shape) override { cursors.push_back(shape); }
    void ForgetValueCheckArea(const CTVQObj* area) override { forgottenAreas.push_back(area); }

    // 96 pixels an inch at the zoom, less the scroll position.
    QPoint PageToDevice(PointF p) const override
    {
        return QPoint(int(p.x * 96.0f * zoom) - scroll.x(), int(p.y * 96.0f * zoom) - scroll.y());
    }
    void SetFocus() override { ++focusCount; }
    std::unique_ptr<InPlaceEdit> CreateInPlaceEdit(CTVQObj* owner, int alignment) override
    {
        if (!makesEdits)
            return nullptr;
        auto edit = std::make_unique<FakeInPlaceEdit>(alignment, &liveEdits);
        edits.push_back(edit.get());
        editOwners.push_back(owner);
        return edit;
    }

    std::vector<const CTVQObj*> invalidated;
    std::vector<CTVQObj*> selection;
    CPageArea* pageArea = nullptr;
    ScoreDocument* document = nullptr;
    bool screen = true;
    std::vector<Qt::CursorShape> cursors;
    std::vector<const CTVQObj*> forgottenAreas;
    int removals = 0;
    int updates = 0;
    float zoom = 1.0f;
    bool fitToWidth = false;
    QPoint scroll;
    int focusCount = 0;
    bool makesEdits = true;
    std::vector<FakeInPlaceEdit*> edits;  // every edit made, the destroyed ones too
    std::vector<CTVQObj*> editOwners;
    int liveEdits = 0;
};

// Makes a fake the active view for one scope.
class ActiveViewScope {
public:
    explicit ActiveViewScope(ScoreViewHook* view) { Hooks::SetActiveView(view); }
    ~ActiveViewScope() { Hooks::SetActiveView(nullptr); }
    ActiveViewScope(const ActiveViewScope&) = delete;
    ActiveViewScope& operator=(const ActiveViewScope&) = delete;
};
