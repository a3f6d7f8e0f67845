#pragma once
// A page area that shows a block of text in a chosen font, colour and
// alignment. The user types the text in place, in an edit control of the
// score view shown over the area while it is selected; the area draws the
// text itself on screen, in preview and in print.

#include "model/PageArea.h"
#include "model/ScoreViewHook.h"
#include "platform/InPlaceEdit.h"
#include "platform/LogFont.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <memory>

class ScoreViewHook;

class CTextArea : public CPageArea {
    TVQ_DECLARE_SERIAL(CTextArea)

public:
    static constexpr float kMargin = 0.03f;
    static constexpr int32_t kDefaultHeight = -20;  // hundredths of an inch
    static constexpr uint8_t kNaturalQuality = 6;
    static constexpr int32_t kBoldWeight = 700;

    CTextArea();
    ~CTextArea() override;  // destroys the edit control

    // The container record, then the text (the edit control's current text
    // while there is one), the colour, the 92-byte font description and the
    // alignment. Loading puts the text into the text field.
    void Serialize(Archive& ar) override;
    // The page area, then the text in the inner rectangle, wrapped, smaller
    // where it would not fit.
    void Draw(Graphics& g, int mode) override;
    // Moves the edit control over the inner rectangle, under its siblings.
    void OnRectChanged(const RectF& old) override;
    // Selected: the edit control is shown over the area with the focus.
    // Deselected: its text is kept, it is hidden and the view has the focus.
    void OnSelectionChanged(bool selected) override;
    // A copy of the settings and the text field (not the edit control's
    // unsaved text), made by copying, so its edit control starts hidden.
    std::unique_ptr<CPageArea> Clone() const override;

    // Makes the edit control once, while the created flag is clear, in a
    // view of the area's own score: the active view when it shows that
    // score, else the score's first window. Without one nothing is made and
    // the flag stays clear.
    void CreateEditControl();
    // Puts the edit control over the inner rectangle again, where the view
    // it lives in now shows it (after a zoom or a scroll): on top of the
    // view's other controls while the area is selected, below them otherwise.
    void PlaceEditControl();
    // The font dialog; OK takes its font and colour. False when cancelled.
    bool ChooseFont();

    // The edit control's current text, or the text field without one.
    QString GetText() const;
    // The font the text is drawn with, and its em size in inches, for a
    // view zoom (the description's height scaled by the zoom, truncated).
    QFont DrawingFont() const;
    float EmSize(float zoom) const;
    // The em size the text is drawn at: its own, or less where the text,
    // wrapped, would not fit the inner rectangle, so that none of it is
    // ever cut off unseen.
    float DrawnEmSize(float zoom) const;
    // The description as given to the edit control at a view zoom.
    LogFont ScaledFont(float zoom) const;
    // The colour as a drawing colour, opaque.
    uint32_t TextArgb() const;
    InPlaceEdit* GetEdit() const { return m_pEdit.get(); }

    // The default description: a sans-serif face at height -20, natural quality.
    static LogFont DefaultFont();

    bool m_bMadeByCopy = false;
    std::unique_ptr<InPlaceEdit> m_pEdit;
    LogFont m_logFont;
    LogFont m_font;  // the description last handed to the edit control
    uint32_t m_crColour = 0;  // 0x00BBGGRR
    bool m_bEditCreated = false;
    bool m_bEditPlaced = false;  // the control was put over the area
    QString m_strText;
    uint32_t m_nAlignment = InPlaceEdit::Centre;

private:
    // The view a new edit control is made in (see CreateEditControl); null
    // when no view shows the area's score.
    ScoreViewHook* ViewForEdit() const;
    // The view the edit control lives in; null without a control or when
    // its window has gone.
    ScoreViewHook* EditHost() const;
    // The zoom of the view the control lives in, or would be made in; 1
    // without one.
    float EditZoom() const;
    // The inner rectangle in client pixels of a view.
    QRect InnerClientRect(const ViewCanvasHook& view) const;
};
