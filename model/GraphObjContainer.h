#pragma once
// A score object that owns an ordered list of child objects. List order is
// drawing order: the head is drawn first, the tail last and so topmost. A
// child's parent always names the container whose list holds it.

#include "model/TVQObj.h"

#include <functional>
#include <vector>

class CGraphObjContainer : public CTVQObj {
    TVQ_DECLARE_SERIAL(CGraphObjContainer)

public:
    CGraphObjContainer() = default;
    // Takes only the source's rectangle: no margins, parent or children.
    explicit CGraphObjContainer(const CTVQObj& source);
    CGraphObjContainer(const CGraphObjContainer& source) : CGraphObjContainer(static_cast<const CTVQObj&>(source)) {}
    CGraphObjContainer& operator=(const CGraphObjContainer&) = delete;
    ~CGraphObjContainer() override;  // destroys every child, from the tail

    // The object record, then the child list (a count and each child as an
    // object). Loading links the children without OnChildAdded.
    void Serialize(Archive& ar) override;
    // This object's geometry and every child's.
    void CheckGeometry() const override;
    void Draw(Graphics& g, int mode) override;

    // A null child is ignored.
    virtual void AddChild(CTVQObj* child, bool notify);
    // After the child at the 0-based index; index == count appends, a larger
    // one raises std::invalid_argument, a negative one counts as 0.
    virtual void InsertChildAfter(int index, CTVQObj* child, bool notify);
    // Where pasting puts a child; the same as AddChild.
    virtual void PasteChild(CTVQObj* child, bool notify);
    virtual void OnChildAdded(CTVQObj* child, bool notify);
    virtual void OnChildRemoved(CTVQObj* child);

    // The class every child read from an archive must have; pages, areas and
    // lines narrow it so that a file cannot put an object where it cannot live.
    virtual const ClassInfo* GetChildClass() const { return RUNTIME_CLASS(CTVQObj); }

    // Unlinks a child (nothing when it is not one), optionally destroying it.
    virtual void RemoveChild(CTVQObj* child, bool destroy);
    int IndexOfChild(const CTVQObj* object) const;  // -1 for null or a non-child
    bool ContainsDescendant(const CTVQObj* object) const;
    // Rubber-band selection: every note-family object inside r, a whole group
    // as one object, handed to add.
    void SelectNotesInRect(const RectF& r, const std::function<void(CTVQObj*)>& add) const;
    void BringChildToFront(CTVQObj* child);
    void SendChildToBack(CTVQObj* child);
    // The topmost object under a page point, searching into containers.
    CTVQObj* ChildAtPoint(float x, float y) const;

    const std::vector<CTVQObj*>& GetChildren() const { return m_children; }
    int GetChildCount() const { return int(m_children.size()); }
    CTVQObj* GetChild(int index) const;  // null outside the list

protected:
    std::vector<CTVQObj*> m_children;  // owned

private:
    friend class CTVQObj;
    // Takes the object off the list; false when it was not there.
    bool UnlinkFromList(const CTVQObj* child);
};
