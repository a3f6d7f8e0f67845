#pragma once
// Score objects for tests of the base classes: they record what the base
// classes call on them.

#include "model/GraphObjContainer.h"

#include <string>
#include <vector>

// A container that logs its notifications into a shared journal.
class ProbeContainer : public CGraphObjContainer {
    TVQ_DECLARE_SERIAL(ProbeContainer)

public:
    ProbeContainer() = default;
    explicit ProbeContainer(std::string n, std::vector<std::string>* j = nullptr)
        : name(std::move(n)), journal(j)
    {
    }
    void OnChildAdded(CTVQObj* child, bool notify) override;
    void OnChildRemoved(CTVQObj* child) override;
    void OnRectChanging(RectF& proposed) override;
    void OnRectChanged(const RectF& old) override;
    void OnSelectionChanged(bool selected) override;
    void Draw(Graphics& g, int mode) override;

    std::string name;
    std::vector<std::string>* journal = nullptr;
    std::vector<RectF> oldRects;
    std::vector<bool> selectionCalls;
    float minWidth = 0.0f;  // OnRectChanging widens proposals to this
    int drawCalls = 0;
    static int s_addedCalls;  // OnChildAdded calls of every probe
};

// A leaf of the note family: hit by a small square at its rectangle's centre.
class ProbeNote : public CGraphObjContainer {
    TVQ_DECLARE_SERIAL(ProbeNote)

public:
    bool IsNoteFamily() const override { return true; }
    bool HitTest(float x, float y) override;
    bool IsInsideRect(float x, float y, float w, float h) override;
};

// A group of the note family (a beamed group stands for any such group).
class ProbeGroup : public ProbeNote {
    TVQ_DECLARE_SERIAL(ProbeGroup)
};

inline std::string NameOf(const CTVQObj* obj)
{
    auto* probe = dynamic_cast<const ProbeContainer*>(obj);
    return probe ? probe->name : std::string(obj ? "?" : "null");
}
