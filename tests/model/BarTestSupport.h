#pragma once
// A music area for the tests of bars, staves and lines: the settings the
// lines ask for, the previous bar across lines, and abbreviation signs
// entered into the process-wide map. Lines are built with the lines' own
// operations.

#include "common/AbbreviationMapScope.h"
#include "model/AbbreviationMap.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/MusicAreaLink.h"
#include "model/PageArea.h"
#include "model/Stave.h"
#include "model/StaveGroup.h"
#include "model/TimeSig.h"

class TestMusicArea : public CPageArea, public MusicAreaLink {
public:
    TestMusicArea() : m_default(CTimeSig::Common) {}

    const ClassInfo* GetChildClass() const override { return RUNTIME_CLASS(CStaveGroup); }

    const CTimeSig& GetDefaultTimeSig() const override { return m_default; }
    Argb GetBackgroundColour() const override { return background; }
    bool ShowsTimeSig() const override { return showTimeSig; }
    bool ShowsKeySig() const override { return showKeySig; }
    bool HasMidStaveBarLines() const override { return midStaveLines; }
    void SetStaveSpacing(int percent) override { spacing = percent; }
    bool IsAbbreviationArea() const override { return abbreviation; }
    CRepeatTiming* FindRepeatTiming(uint32_t) const override { return nullptr; }
    uint32_t GetRepeatTimingId(const CRepeatTiming*) const override { return 0; }

    // The played bar is the second stave's bar of the same column.
    void RegisterAbbreviation(AbbreviationType code, CBarEx* writtenBar) override
    {
        const CStave* written = writtenBar->GetStave();
        const CStaveGroup* group = written->GetGroup();
        const CStave* played = group->GetStave(1);
        ClaimAbbreviation(code, writtenBar, played ? played->GetBar(written->IndexOfBar(writtenBar)) : nullptr);
        ++registrations;
    }

    // A new line of the given staves and columns, stacked below the others
    // (each line is `lineHeight` high, spacing 0).
    CStaveGroup* AddLine(int staves, int columns, float lineHeight = 1.0f)
    {
        auto* group = new CStaveGroup;
        AddChild(group, true);
        group->SetRect(m_rect.x, m_rect.y + lineHeight * float(GetChildCount() - 1), m_rect.width, lineHeight);
        group->SetStaveCount(staves);
        for (int i = 0; i < columns; ++i)
            group->InsertBar(group->GetColumnCount());
        return group;
    }

    CTimeSig m_default;
    Argb background = 0x64FFFFFF;
    bool showTimeSig = true;
    bool showKeySig = false;
    bool midStaveLines = true;
    bool abbreviation = false;
    int spacing = 25;
    int registrations = 0;
};

