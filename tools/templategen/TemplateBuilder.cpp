#include "TemplateBuilder.h"

#include "document/AppSettingsHook.h"
#include "document/TalvaskerrProDoc.h"
#include "model/BarEx.h"
#include "model/BarConfig.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TimeSig.h"
#include "model/TunePage.h"
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStartRepeat = 12;
constexpr int kEndRepeat = 2;
constexpr int kNoBarLine = 0;

// The page setup takes A4 in the recipe's orientation instead of asking.
class PaperChoice : public AppSettingsHook {
public:
    explicit PaperChoice(bool portrait) : m_preference(portrait ? 2 : 1), m_previous(&Hooks::AppSettings())
    {
        Hooks::SetAppSettings(this);
    }
    ~PaperChoice() override { Hooks::SetAppSettings(m_previous == this ? nullptr : m_previous); }
    int GetPaperPreference() const override { return m_preference; }

private:
    int m_preference;
    AppSettingsHook* m_previous;
};

// The header's texts: their sizes in hundredths of an inch, and boldness.
struct HeaderFont {
    int32_t height;
    bool bold;
};
constexpr HeaderFont kTitleFont{-28, true};
constexpr HeaderFont kSideFont{-16, false};

void SetFont(CTextArea& area, const HeaderFont& font)
{
    area.m_logFont.height = font.height;
    if (font.bold)
        area.m_logFont.weight = CTextArea::kBoldWeight;
}

// A header holds a line of its largest text whole, as the program draws it,
// descenders and all, inside a text area's margins; to the thousandth above.
float HeaderHeight()
{
    float line = 0.0f;
    for (const HeaderFont& font : {kTitleFont, kSideFont}) {
        CTextArea probe;
        SetFont(probe, font);
        line = std::max(line, Graphics::MeasureString(QStringLiteral("Title"), probe.DrawingFont(),
                                                      probe.EmSize(1.0f)).height);
    }
    return std::ceil((line + 2.0f * CTextArea::kMargin) * 1000.0f) / 1000.0f;
}

void AddText(CTunePage& page, const RectF& rect, const QString& text, uint32_t alignment, const HeaderFont& font)
{
    auto* area = new CTextArea;
    area->SetRect(rect);
    area->m_strText = text;
    area->m_nAlignment = alignment;
    SetFont(*area, font);
    page.AddChild(area, true);
}

// Type at the left, title in the middle, composer at the right.
void AddHeader(CTunePage& page, float left, float top, float width, float height)
{
    const float side = width / 4.0f;
    AddText(page, RectF{left, top, side, height}, QStringLiteral("Type"), InPlaceEdit::Left, kSideFont);
    AddText(page, RectF{left + side, top, width - 2.0f * side, height}, QStringLiteral("Title"), InPlaceEdit::Centre,
            kTitleFont);
    AddText(page, RectF{left + width - side, top, side, height}, QStringLiteral("Composer"), InPlaceEdit::Right,
            kSideFont);
}

CStaveArea* AddTune(CTunePage& page, const RectF& rect, const TemplateRecipe& recipe)
{
    auto* area = new CStaveArea;
    area->SetRect(rect);
    area->GetTimeSig().SetType(CTimeSig::TwoFour);
    page.AddChild(area, true);

    const int lines = recipe.partsPerTune * TemplateBuilder::kLinesPerPart;
    area->SetStaveGroupCount(lines);
    area->SetStavesPerGroup(1);
    for (int i = 0; i < lines; ++i) {
        CStaveGroup* line = area->GetStaveGroup(i);
        while (line->GetColumnCount() < TemplateBuilder::kBarsPerLine)
            if (!line->InsertBar(line->GetColumnCount()))
                break;
        line->RecalcLayout();
    }

    // Each part repeats: its first line opens with a start repeat, its last
    // line closes with an end repeat.
    for (int part = 0; part < recipe.partsPerTune; ++part) {
        CStaveGroup* first = area->GetStaveGroup(part * TemplateBuilder::kLinesPerPart);
        CStaveGroup* last = area->GetStaveGroup((part + 1) * TemplateBuilder::kLinesPerPart - 1);
        first->SetBarLineFlags(1, kStartRepeat, kNoBarLine);
        last->SetBarLineFlags(last->GetColumnCount(), kNoBarLine, kEndRepeat);
    }

    if (recipe.lastPartStartsOnSecondTime && recipe.partsPerTune > 1) {
        // The part before the last closes with its first-time bar; the next
        // bar, which opens the last part, is played the second time. The
        // last part's repeat then starts after that bar, so its end repeat
        // goes back to its second bar: a repeat sign under the second-time
        // bracket would leave the bracket's bar out of the last part's first
        // pass.
        CStaveGroup* closing = area->GetStaveGroup((recipe.partsPerTune - 1) * TemplateBuilder::kLinesPerPart - 1);
        CStaveGroup* opening = area->GetStaveGroup((recipe.partsPerTune - 1) * TemplateBuilder::kLinesPerPart);
        opening->GetBarConfig(0)->m_bStartRepeat = false;
        opening->SetBarLineFlags(2, kStartRepeat, kNoBarLine);
        CBarEx* firstTime = closing->GetStave(0)->GetBar(closing->GetColumnCount() - 1);
        CBarEx* secondTime = CStaveArea::GetNextBar(firstTime);
        auto* ending = new CRepeatTiming(area, firstTime, false, 0, 0.0f);
        area->AddRepeatTiming(ending);
        firstTime->m_pRepeatTiming = ending;
        firstTime->GetConfig()->m_nMarkerNumber = 1;
        secondTime->GetConfig()->m_nMarkerNumber = 2;
    }
    // Laid out once the bar lines are known, whose repeat signs take room
    // at the start of their bars.
    area->ArrangeAll(true, true);
    return area;
}

}  // namespace

std::vector<TemplateRecipe> TemplateBuilder::Recipes()
{
    std::vector<TemplateRecipe> recipes;
    for (const bool portrait : {true, false}) {
        const QString orientation = portrait ? QStringLiteral("Portrait") : QStringLiteral("Landscape");
        recipes.push_back({QStringLiteral("2_Parts_%1.tqb").arg(orientation), portrait, 1, 2, false});
        recipes.push_back({QStringLiteral("3x2_Parts_%1.tqb").arg(orientation), portrait, 3, 2, false});
        recipes.push_back({QStringLiteral("4_Parts_%1.tqb").arg(orientation), portrait, 1, 4, false});
        recipes.push_back({QStringLiteral("4_Parts_Start_2ndTime_%1.tqb").arg(orientation), portrait, 1, 4, true});
    }
    return recipes;
}

void TemplateBuilder::Build(const TemplateRecipe& recipe, CTalvaskerrProDoc& document)
{
    {
        const PaperChoice paper(recipe.portrait);
        document.OnNewDocument();
    }
    CTunePage* page = document.GetPages().front();
    const RectF inner = page->GetInnerRect();

    // The lines share what the headers leave of the page, up to the pitch
    // an imported tune gets.
    const int lines = recipe.tunes * recipe.partsPerTune * kLinesPerPart;
    const float header = HeaderHeight();
    const float headers = float(recipe.tunes) * (header + 2.0f * kGap);
    const float pitch = std::min(kLinePitch, (inner.height - headers) / float(lines));

    float top = inner.y;
    for (int tune = 0; tune < recipe.tunes; ++tune) {
        AddHeader(*page, inner.x, top, inner.width, header);
        top += header + kGap;
        const float height = float(recipe.partsPerTune * kLinesPerPart) * pitch;
        AddTune(*page, RectF{inner.x, top, inner.width, height}, recipe);
        top += height + kGap;
    }
    document.SetModifiedFlag(false);
}
