#pragma once
// The root of every score object: a rectangle in page inches with four inner
// margins, the container that holds it, and a selected flag. Every change of
// the rectangle outside loading goes through SetRect (the resizing protocol),
// so derived objects can adjust and re-lay themselves.

#include "platform/Geometry.h"
#include "platform/Serializable.h"

class CGraphObjContainer;
class Graphics;

class CTVQObj : public Serializable {
    TVQ_DECLARE_SERIAL(CTVQObj)

public:
    CTVQObj() = default;
    ~CTVQObj() override;  // unlinks the object from its container

    CTVQObj(const CTVQObj&) = delete;
    CTVQObj& operator=(const CTVQObj&) = delete;

    // Eight floats: x, y, width, height, then the margins left, top, right,
    // bottom. A play-only export writes them in an order of its own.
    // Loading refuses a rectangle or margin that is no number, lies beyond
    // any page or is larger than any page, a page or page area of a size no
    // page can have, and a page without width or height.
    void Serialize(Archive& ar) override;
    // Raises an archive error for geometry no score can have, here and in
    // whatever this object holds. Each record is checked as it is read;
    // what loading lays out again (a music area's headers) is checked again.
    virtual void CheckGeometry() const;

    // Farther from the origin than any coordinate of a score, in inches.
    static constexpr float kMaxCoordinate = 100000.0f;
    // Larger than any sheet of paper, in inches.
    static constexpr float kMaxPageSide = 200.0f;

    virtual RectF GetRect() const;
    // This object or its nearest container of the class, or null.
    virtual CTVQObj* FindAncestor(const ClassInfo* cls) const;
    virtual bool IsSelectable() const { return false; }
    virtual bool IsMovable() const { return false; }
    virtual bool CanAutoArrange() const { return false; }
    virtual bool HasResizeHandles() const { return false; }
    // A page or an area on it: its size and margins are those of a sheet.
    virtual bool IsPageSized() const { return false; }
    // A sheet of paper itself, which has a width and a height.
    virtual bool IsSheet() const { return false; }
    // A member its owner lays out (a clef, a time signature), placed from
    // the owner's rectangle: it may stand up to a page side beyond the
    // coordinates any object reaches, as the owner's layout puts it.
    virtual bool IsLaidOutByOwner() const { return false; }
    // The unit of thin line widths, inherited from the container.
    virtual float GetScale() const;
    virtual PointF DropAt(float x, float y);
    virtual bool MoveBy(float dx, float dy);  // false refuses the step
    virtual void AutoArrange() {}
    virtual void ArrangeNewChildren() {}
    // mode: 0 screen, 1 print preview, 2 printing.
    virtual void Draw(Graphics& g, int mode);
    virtual void OnRectChanging(RectF& proposed);
    virtual void OnRectChanged(const RectF& old);
    virtual void OnSelectionChanged(bool selected);

    // The note family (notes, beamed groups, gracenote movements) is hit and
    // selected as a whole by its own shape tests; CNoteBase answers true and
    // overrides both tests. For other objects a hit is the half-open rectangle.
    virtual bool IsNoteFamily() const { return false; }
    virtual bool HitTest(float x, float y);
    virtual bool IsInsideRect(float x, float y, float w, float h);

    // The resizing protocol: OnRectChanging may adjust the proposal, then it
    // is stored (margins untouched) and OnRectChanged hears the old rectangle.
    void SetRect(float x, float y, float width, float height);
    void SetRect(const RectF& r) { SetRect(r.x, r.y, r.width, r.height); }

    bool IsSelected() const { return m_bSelected; }
    // Marks the object and keeps the active view's selection in step.
    void SetSelected(bool selected);

    CGraphObjContainer* GetParent() const { return m_pParent; }
    // Moves the object under a new container (null unlinks it).
    void SetParent(CGraphObjContainer* newParent);

    void DrawIfVisible(Graphics& g, int mode);
    void RedrawInActiveView() const;

    // The rectangle less the margins.
    RectF GetInnerRect() const;
    void SetMargins(float left, float right, float top, float bottom);

    template <class T> T* FindAncestor() const { return static_cast<T*>(FindAncestor(RuntimeClassOf<T>())); }

    RectF m_rect;
    float m_fMarginLeft = 0.0f;
    float m_fMarginRight = 0.0f;
    float m_fMarginTop = 0.0f;
    float m_fMarginBottom = 0.0f;

protected:
    // Raises an archive error for a rectangle or margins no score object can
    // have.
    void CheckLoadedGeometry() const;

    CGraphObjContainer* m_pParent = nullptr;
    bool m_bSelected = false;

    friend class CGraphObjContainer;
};
