#include "document/LineSpacing.h"

#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "model/TimeSig.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// The music font's ink, in grid steps: the width of a head (a semibreve's,
// a minim's, every other's); a lone gracenote's head, stem and flags left
// and right of its centre, where its stem ends, and its ledger line on
// High A; how far a ledger line reaches each way, in head widths.
constexpr float kSemibreveHead = 3.93f;
constexpr float kMinimHead = 2.75f;
constexpr float kHead = 2.61f;
constexpr float kGraceLeft = -1.47f;
constexpr float kGraceRight = 1.22f;
constexpr float kGraceStem = 0.15f;
constexpr float kGraceLedgerLeft = -1.87f;
constexpr float kLedgerReach = 0.75f;

// The least gap between the ink of two objects, and the least room after a
// bar's start line and before its end line, in grid steps.
constexpr float kInkGap = 0.45f;
constexpr float kLeastLead = 0.8f;
constexpr float kLeastTail = 0.3f;

// A label's width beside its tick, in label heights (a label is as high as
// its tick: four grid steps).
constexpr float kLabelWidths = 1.05f;

}  // namespace

LineSpacing::Ink LineSpacing::NoteInk(int type, int stavePosition, bool dotted, float step, After after)
{
    if (type == CNoteEx::Gracenote || type == CNoteEx::MovementGracenote) {
        // The flags hang from the stem's top down to a row above the head:
        // a note's head no higher than the gracenote's stands clear below
        // them, a higher one (and High A's ledger line) beside them.
        const bool flagsFree = after.row > 0 && !after.grace && after.row >= stavePosition;
        Ink ink{kGraceLeft * step, (flagsFree ? kGraceStem : kGraceRight) * step};
        if (stavePosition == CNoteEx::HighA)
            ink.left = kGraceLedgerLeft * step;
        return ink;
    }
    const float head = (type == CNoteEx::Semibreve ? kSemibreveHead : type == CNoteEx::Minim ? kMinimHead : kHead) * step;
    Ink ink{-head / 2.0f, head / 2.0f};
    if (stavePosition == CNoteEx::HighA) {
        ink.left = -kLedgerReach * head;
        ink.right = kLedgerReach * head;
    }
    // The dot ends a head's width right of the centre, in the space above a
    // head on a line.
    const int dotRow = stavePosition % 2 != 0 ? stavePosition - 1 : stavePosition;
    const bool clear = after.row > 0 && (after.grace ? dotRow >= after.row + 2 : dotRow <= after.row - 2);
    if (dotted && !clear)
        ink.right = std::max(ink.right, head);
    return ink;
}

LineSpacing::After LineSpacing::AfterOf(const CNoteBase& item)
{
    if (const auto* movement = dynamic_cast<const CFixedNoteGroup*>(&item)) {
        const auto* first = movement->GetChildCount() > 0 ? dynamic_cast<const CNoteEx*>(movement->GetChild(0)) : nullptr;
        return {true, first ? first->m_nStavePosition : CNoteEx::HighA};
    }
    const auto* note = dynamic_cast<const CNoteEx*>(&item);
    if (!note)
        return {};
    return {note->m_nType == CNoteEx::Gracenote, note->m_nStavePosition};
}

float LineSpacing::LeastNoteWidth(const Ink& ink, float step)
{
    return ink.right - ink.left + kInkGap * step;
}

float LineSpacing::LeastMovementWidth(int notes, float step)
{
    return (float(notes) * CFixedNoteGroup::kLeastSlotRows + kInkGap) * step;
}

float LineSpacing::StartClearance(const CBarEx& bar)
{
    // A time-signature change stands between the start line and the notes.
    const CBarConfig* config = bar.GetConfig();
    if (!config || (!config->m_bStartRepeat && !config->m_bStartDoubleLine)
        || config->m_timeSig.GetType() != CTimeSig::None)
        return 0.0f;
    const float gap = kInkGap * bar.GetGridStep();
    return std::max(0.0f, bar.StartMarksRight() + gap - (bar.m_rect.x + bar.m_fMarginLeft));
}

float LineSpacing::EndClearance(const CBarEx& bar)
{
    // An end repeat's dots stand inside the bar's inner rectangle.
    const float gap = kInkGap * bar.GetGridStep();
    const float innerRight = bar.m_rect.x + bar.m_rect.width - bar.m_fMarginRight;
    return std::max(0.0f, innerRight - (bar.EndMarksLeft() - gap));
}

float LineSpacing::LeastRoom(const CBarEx& bar)
{
    const float step = bar.GetGridStep();
    return std::max(StartClearance(bar), kLeastLead * step) + std::max(EndClearance(bar), kLeastTail * step);
}

float LineSpacing::LabelClearance(float step)
{
    return (kLabelWidths * 4.0f + kInkGap) * step;
}

LineSpacing::LineSpacing(const QHash<const CBarEx*, std::vector<CNoteBase*>>& written,
                         QSet<const CNoteBase*> labelled)
    : m_written(written), m_labelled(std::move(labelled))
{
}

float LineSpacing::Plan::Lead(float t) const
{
    const float least = kLeastLead * step;
    return std::max(clearance, least + (1.0f - t) * std::max(0.0f, start - least));
}

float LineSpacing::Plan::Tail(float t) const
{
    const float least = kLeastTail * step;
    return std::max(endClearance, least + (1.0f - t) * std::max(0.0f, end - least));
}

float LineSpacing::Plan::Need(float t) const
{
    if (shares.empty())
        return 0.0f;
    float need = margins + Lead(t) + Tail(t);
    for (const Share& share : shares)
        need += share.Width(t);
    return need;
}

LineSpacing::Plan LineSpacing::PlanBar(CBarEx& bar) const
{
    Plan plan;
    plan.bar = &bar;
    bar.UpdateMargins();
    std::vector<CNoteBase*> items;
    const auto written = m_written.constFind(&bar);
    if (written != m_written.cend()) {
        items = *written;
    } else {
        CNoteArray sorted = bar.SpacingItems();
        sorted.SortByPosition();
        items.assign(sorted.begin(), sorted.end());
    }
    const float step = bar.GetGridStep();
    const float gap = kInkGap * step;
    for (size_t i = 0; i < items.size(); ++i) {
        Share share;
        share.item = items[i];
        const float ease = items[i]->GetWidth();
        const auto* note = dynamic_cast<const CNoteEx*>(items[i]);
        if (!note) {
            // A movement from its left edge; narrower, its gracenotes close up.
            share.easeWidth = ease;
            share.leastWidth = std::min(ease, LeastMovementWidth(items[i]->GetNoteCount(), step));
        } else {
            const After after = i + 1 < items.size() ? AfterOf(*items[i + 1]) : After{};
            const Ink ink = NoteInk(note->m_nType, note->m_nStavePosition, note->m_nDotCut == CNoteEx::Dotted, step, after);
            share.note = true;
            share.leastAnchor = gap / 2.0f - ink.left;
            share.leastWidth = LeastNoteWidth(ink, step);
            // At ease centred in its width, unless its ink needs more room.
            share.easeAnchor = std::max(ease / 2.0f, share.leastAnchor);
            share.easeWidth = std::max(ease, share.easeAnchor + ink.right + gap / 2.0f);
        }
        if (m_labelled.contains(items[i]))
            share.label = LabelClearance(step);
        plan.shares.push_back(share);
    }
    plan.step = step;
    plan.margins = bar.m_fMarginLeft + bar.m_fMarginRight;
    plan.start = bar.IsFirstInStave() ? 0.2f : 0.1f;
    plan.end = bar.EndSpace() - plan.start;
    plan.clearance = StartClearance(bar);
    plan.endClearance = EndClearance(bar);
    return plan;
}

float LineSpacing::Arrange(CStave& stave, bool byNeeds) const
{
    std::vector<Plan> plans;
    float total = 0.0f;
    for (int b = 0; b < stave.GetBarCount(); ++b) {
        plans.push_back(PlanBar(*stave.GetBar(b)));
        total += plans.back().bar->m_rect.width;
    }
    if (plans.empty() || !(total > 0.0f))
        return 0.0f;
    const auto needed = [&plans](float t) {
        return std::accumulate(plans.begin(), plans.end(), 0.0f,
                               [t](float sum, const Plan& plan) { return sum + plan.Need(t); });
    };

    // At ease the version-2 widths stay while every bar holds its objects;
    // else each bar takes its need and a share of what is left in proportion
    // to it. A fuller line is tightened just enough to fill the stave.
    float t = 0.0f;
    if (needed(0.0f) > total) {
        t = 1.0f;
        if (needed(1.0f) < total) {
            float low = 0.0f;
            for (int i = 0; i < 40; ++i) {
                const float mid = (low + t) / 2.0f;
                (needed(mid) > total ? low : t) = mid;
            }
        }
    }
    const float sum = needed(t);
    const bool keep = t == 0.0f && !byNeeds && std::all_of(plans.begin(), plans.end(), [](const Plan& plan) {
        return plan.bar->m_rect.width >= plan.Need(0.0f);
    });
    if (!keep && sum > 0.0f) {
        // More than the line holds only when even the least widths overflow.
        const float share = total / sum;
        float x = plans.front().bar->m_rect.x;
        for (const Plan& plan : plans) {
            const float width = plan.Need(t) * share;
            plan.bar->SetRect(x, plan.bar->m_rect.y, width, plan.bar->m_rect.height);
            x += width;
        }
    }
    for (const Plan& plan : plans)
        Space(plan, t);
    return t;
}

void LineSpacing::Space(const Plan& plan, float t)
{
    CBarEx& bar = *plan.bar;
    bar.UpdateMargins();
    if (plan.shares.empty())
        return;
    const RectF inner = bar.GetInnerRect();
    float objects = 0.0f;
    for (const Share& share : plan.shares)
        objects += share.Width(t);
    const float lead = plan.Lead(t);
    const float tail = plan.Tail(t);
    const float gap = std::max(0.0f, (inner.width - objects - lead - tail) / float(plan.shares.size()));

    // As even spacing shares the gaps.
    CBarEx::SpacingCursor cursor{inner.x + lead + gap / 2.0f};
    for (const Share& share : plan.shares) {
        const float w = share.Width(t);
        CNoteBase* item = share.item;
        // The margins first: a movement places its gracenotes in its inner
        // rectangle when it is put in its place.
        if (share.note) {
            // Drawn centred in its inner rectangle: the margins put the
            // centre at its anchor.
            const float anchor = share.Anchor(t);
            const float half = std::min(anchor, w - anchor);
            item->m_fMarginLeft = anchor - half;
            item->m_fMarginRight = w - anchor - half;
        } else {
            item->m_fMarginLeft = share.label;  // a movement starts its gracenotes after the label
        }
        item->SetRect(cursor.x, bar.m_rect.y, w, bar.m_rect.height);
        cursor.Pass(item, w, gap);
    }
}
