#pragma once
// The common base of everything that sits in a bar as music: the single
// note, the beamed group and the gracenote movement. Editing and playback
// apply these operations to any of them: the shape tests, dragging, cloning,
// the note count, the colour, the widths used for spacing, the repeat mark
// and the palette picture.

#include "model/GraphObjContainer.h"
#include "platform/Graphics.h"

#include <array>
#include <cstdint>
#include <memory>

class CBarEx;
class CStave;

class CNoteBase : public CGraphObjContainer {
    TVQ_DECLARE_DYNAMIC(CNoteBase)

public:
    static constexpr Argb kBlack = 0xFF000000;
    static constexpr Argb kSelectedBlue = 0xFF0000FF;
    static constexpr Argb kSoundingOrangeRed = 0xFFFF4500;
    static constexpr Argb kOutsideBarRed = 0x64FF0000;  // translucent: a drag step outside every bar
    static constexpr Argb kGreen = 0xFF008000;
    static constexpr Argb kBrown = 0xFFA52A2A;

    CNoteBase() = default;
    // Takes the source's rectangle, black colours and a clone of each of its
    // children in list order; nothing else.
    CNoteBase(const CNoteBase& source);
    CNoteBase& operator=(const CNoteBase&) = delete;

    bool IsNoteFamily() const override { return true; }
    bool IsSelectable() const override { return true; }
    bool IsMovable() const override { return true; }
    // Selected objects are drawn blue, the others black.
    void OnSelectionChanged(bool selected) override;

    // Saves the rectangle and container for a drag; CancelDrag puts both back.
    virtual void BeginDrag() = 0;
    virtual void CancelDrag() = 0;
    // A deselected copy with no container; the caller owns it.
    virtual std::unique_ptr<CNoteBase> Clone() const = 0;
    virtual int GetNoteCount() const = 0;
    // The colour everything of the object is drawn in.
    virtual void SetColour(Argb colour);
    // The width a bar allows for an object of no width yet.
    virtual float GetSpacingWidth() const = 0;
    // The rectangle's width; a beamed group's rectangle is the union of its
    // notes'.
    virtual float GetWidth() const { return GetRect().width; }
    virtual void GetRepeatMark(int& pass, int& markerId) const = 0;
    // The palette picture of the object in a rectangle.
    virtual void DrawAt(Graphics& g, float x, float y, float w, float h, bool drawStave) = 0;

    // Drops a beamed group or a movement: the bar under the point places it
    // there, and it moves into that bar from the bar it was in. An object
    // inside a group or movement stays there unless the bar found is its
    // group's own bar. Nothing moves without an active view. Answers the
    // offset of the top-left corner. A single note has rules of its own.
    PointF DropAt(float x, float y) override;

    // Playback's highlight: sounding saves the colour and draws orange-red;
    // ending it puts the saved colour back.
    void SetSounding(bool sounding);
    bool IsSounding() const { return m_bSounding != 0; }
    Argb GetColour() const { return m_colours[0]; }

    // The nearest stave above the object, or null.
    CStave* GetStave() const;

    // The bar under a page point, through the active view: the object under
    // the point on the page there, when it is exactly a bar (not a class
    // derived from it), else its container when that is exactly a bar.
    static CBarEx* BarUnderPoint(PointF point);

    // Set by the paste code, cleared by the bar that places the object.
    bool m_bPendingPlacement = false;
    // [0] the drawing colour; [1] green and [2] brown, set and never read;
    // [3] the colour saved while the object sounds.
    std::array<Argb, 4> m_colours{kBlack, kGreen, kBrown, kBlack};
    int32_t m_bSounding = 0;

protected:
    // The rubber-band test of groups and movements: the bounds of the lines
    // of their last drawing lie wholly inside the rectangle, edges included.
    // A path that holds nothing (never drawn, or no notes) lies in none.
    static bool PathBoundsInside(const GraphicsPath& path, float x, float y, float w, float h);
};
