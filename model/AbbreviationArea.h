#pragma once
// An abbreviation area: a music area of exactly one line of two staves.
// Each bar of the "Written" stave shows one abbreviation sign; the bar
// below it in the "Played" stave holds the music the sign stands for. The
// signs in use are the keys of the process-wide abbreviation map.

#include "model/StaveArea.h"

class CStave;

class CAbbreviationArea : public CStaveArea {
    TVQ_DECLARE_SERIAL(CAbbreviationArea)

public:
    // The music area's settings and one line (spacing 0) with the
    // "Written" and the "Played" stave.
    CAbbreviationArea();

    // The music area's record. Loading reads the stored line in place of
    // the constructed one, refuses an area that is not one line of two
    // staves, and enters each sign the line shows that is still free.
    void Serialize(Archive& ar) override;
    // The page area with its line, then the labels "Written" and "Played"
    // in the label column; no endings.
    void Draw(Graphics& g, int mode) override;
    void OnRectChanged(const RectF&) override { LayoutStaveGroup(); }
    // Abbreviation areas are never copied: null.
    std::unique_ptr<CPageArea> Clone() const override;

    // Margins: a label column of a tenth of the width on the left and 0.1
    // inch on top; the line fills the rest.
    void LayoutStaveGroup();

    bool IsAbbreviationArea() const override { return true; }
    // The sign's value is the "Played" bar of the written bar's column.
    void RegisterAbbreviation(AbbreviationType code, CBarEx* writtenBar) override;

    CStave* GetWrittenStave() const { return m_pWrittenStave; }
    CStave* GetPlayedStave() const { return m_pPlayedStave; }

private:
    void RegisterLoadedAbbreviations();

    CStave* m_pWrittenStave = nullptr;  // not owned: the line's first stave
    CStave* m_pPlayedStave = nullptr;   // not owned: its second
};
