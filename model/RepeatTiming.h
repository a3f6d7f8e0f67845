#pragma once
// A first-time / second-time ending: a bracket over a run of bars of one
// music area that may cross its lines, labelled "1" over the first-time
// bars and "2" over the second-time bars. The music area owns it in its
// list of endings; bars and notes name it by its id. Positions are
// fractions of the inner width of a line's staves, so the bracket follows
// the layout.

#include "model/TVQObj.h"
#include "platform/Graphics.h"

#include <QString>

#include <cstdint>

class CStaveArea;

class CRepeatTiming : public CTVQObj {
    TVQ_DECLARE_SERIAL(CRepeatTiming)

public:
    // Labels "1" and "2", no owner; loading fills in the rest.
    CRepeatTiming();
    ~CRepeatTiming() override;  // leaves its owner area's list first

    // The object record, the two labels, start, split and end, the first,
    // split and last line, then the id.
    void Serialize(Archive& ar) override;

    // The music area whose list holds the ending (set by the area when it
    // adds or loads it), or null.
    CStaveArea* GetOwnerArea() const { return m_pOwnerArea; }
    void SetOwnerArea(CStaveArea* area) { m_pOwnerArea = area; }

    float m_fStart = 0.0f;  // the first-time ending's start on the first line
    float m_fSplit = 0.0f;  // the second-time ending's start on the split line
    float m_fEnd = 0.0f;    // the second-time ending's end on the last line
    int32_t m_nFirstLine = 0;
    int32_t m_nSplitLine = 0;
    int32_t m_nLastLine = 0;
    int32_t m_nId = 0;  // 1 and up, given by the area
    // The shapes of the last drawing, which the hit tests look at.
    GraphicsPath m_startTick;
    GraphicsPath m_splitTick;
    GraphicsPath m_endTick;
    GraphicsPath m_bracketLine;
    GraphicsPath m_label1Outline;
    GraphicsPath m_label2Outline;
    QString m_strLabel1;
    QString m_strLabel2;

private:
    CStaveArea* m_pOwnerArea = nullptr;  // not owned
};
