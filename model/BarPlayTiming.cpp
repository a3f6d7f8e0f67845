#include "model/BarPlayTiming.h"

#include "model/BarEx.h"
#include "model/NoteArray.h"
#include "model/NoteEx.h"
#include "model/TieEx.h"

#include <algorithm>
#include <cmath>

namespace {

// A bar's notes, those of its groups and movements in their place, from left
// to right.
std::vector<CNoteEx*> CollectNotes(const CBarEx& bar)
{
    CNoteArray sorted;
    for (CTVQObj* child : bar.GetChildren()) {
        if (auto* note = dynamic_cast<CNoteEx*>(child)) {
            sorted.push_back(note);
        } else if (auto* container = dynamic_cast<CGraphObjContainer*>(child)) {
            for (CTVQObj* inner : container->GetChildren()) {
                if (auto* note = dynamic_cast<CNoteEx*>(inner))
                    sorted.push_back(note);
            }
        }
    }
    sorted.SortByPosition();
    std::vector<CNoteEx*> notes;
    for (CNoteBase* note : sorted)
        notes.push_back(static_cast<CNoteEx*>(note));
    return notes;
}

// The tie a note sounds in: a gracenote, tied or not, sounds on its own in
// its place.
const CTieEx* TieOf(const CNoteEx* note)
{
    return note && !note->IsGracenote() ? note->GetTie() : nullptr;
}

// The note goes on with the tied note before it: it is in its tie and on
// its pitch.
bool ContinuesTie(const CNoteEx* note, const CNoteEx* held)
{
    return TieOf(note) && TieOf(note) == TieOf(held) && note->m_nStavePosition == held->m_nStavePosition;
}

bool IsTriplet(const CTieEx* tie)
{
    return tie && tie->IsTriplet();
}

}  // namespace

bool BarPlayTiming::EndCarriedTie(CarriedTie& carried, uint32_t start, Sound& sound)
{
    if (carried.length == 0 || !carried.note)
        return false;
    // Its ticks were counted in the bar it began in.
    sound = {start - carried.length, carried.length, carried.note};
    carried = {};
    return true;
}

BarPlayTiming::BarPlayTiming(const CBarEx& bar, const CTimeSig* timeSig, uint32_t running, CarriedTie& carriedTie)
{
    const std::vector<CNoteEx*> notes = CollectNotes(bar);
    // A tie carried over the bar line that this bar does not go on with
    // sounds on its own pitch before the bar's notes.
    if (Sound held{}; (notes.empty() || !ContinuesTie(notes.front(), carriedTie.note)) &&
                      EndCarriedTie(carriedTie, running, held))
        m_sounds.push_back(held);

    uint32_t& carried = carriedTie.length;
    uint32_t& b = m_nLength;  // ticks placed in this bar
    uint32_t g = 0;  // ticks taken by gracenotes not yet paid for
    uint32_t s = 0;  // pending start; 0 is unset
    uint32_t a = carried;
    bool f = false;
    const CTieEx* tie = nullptr;
    CNoteEx* runFirst = nullptr;  // the first note of the tied run under way
    std::vector<size_t> graces;  // the sounds of the gracenotes that g counts

    for (CNoteEx* n : notes) {
        if (f && !ContinuesTie(n, runFirst)) {
            // The run of tied notes has ended, at a note of another tie or
            // of none, or of another pitch: it sounds as its first note,
            // and this note begins afresh.
            if (a != 0) {
                Add(s, a, runFirst ? runFirst : n);
                b += a;
                a = 0;
                s = running + b;
            }
            f = false;
        }
        if (!f) {
            tie = TieOf(n);
            f = tie != nullptr;
            runFirst = n;
        }
        if (s == 0)
            s = running + b;

        uint32_t d = n->GetTicks(timeSig);
        double exact = n->GetExactTicks(timeSig);
        if (f && IsTriplet(tie)) {
            // A triplet: each note of it is a record of its own.
            d = uint32_t(std::trunc(double(d) * 2.0 / 3.0));
            exact = exact * 2.0 / 3.0;
            f = false;
            tie = nullptr;
        }

        const bool grace = n->IsGracenote();
        if (grace) {
            g += d;
        } else {
            if (n->m_nDotCut == CNoteEx::Cut) {
                d = d / 2;
                exact /= 2.0;
            } else if (n->m_nDotCut == CNoteEx::Dotted) {
                d = d + d / 2;
                exact *= 1.5;
            }
            m_fTruncated += exact - double(d);
            const uint32_t lendable = d - (d + 1) / 2;  // the melody note keeps at least half
            if (g > lendable) {
                const uint32_t taken = ShortenGracenotes(graces, g, lendable);
                if (s == running + b)
                    s -= taken;
                b -= taken;
                g -= taken;
            }
            // Gracenotes that could not be shortened (tied ones) leave the
            // melody note its half all the same.
            d = g <= lendable ? d - g : (d + 1) / 2;
            g = 0;
            graces.clear();
        }
        a += d;

        if (f) {
            if (carried == 0)
                continue;  // the tied notes accumulate
            s -= carried;  // the second note of a tie begun in the bar before
            f = false;
        }

        if (Add(s, a, n) && grace)
            graces.push_back(m_sounds.size() - 1);
        if (carried != 0) {
            b += a - carried;
            carried = 0;
        } else {
            b += a;
        }
        a = 0;
        s = 0;
    }

    if (a != 0 && !notes.empty() && TieOf(notes.back())) {
        CNoteEx* last = notes.back();
        const CTieEx* lastTie = TieOf(last);
        if (!lastTie->GetNotes().empty() && lastTie->GetFirstNote() == last)
            carriedTie = {a, last};  // the tie goes on into the next bar
        else
            Add(s, a, last);
        b += a;
    }
}

bool BarPlayTiming::Add(uint32_t start, uint32_t length, CNoteEx* note)
{
    if (length == 0)
        return false;  // a note without time does not sound
    m_sounds.push_back({start, length, note});
    return true;
}

uint32_t BarPlayTiming::ShortenGracenotes(const std::vector<size_t>& graces, uint32_t total, uint32_t target)
{
    // Only the plain case is shortened: the gracenote sounds are the last
    // sounds of the bar and hold exactly the borrowed ticks.
    if (graces.empty() || graces.front() + graces.size() != m_sounds.size())
        return 0;
    uint64_t sum = 0;
    for (size_t i : graces)
        sum += m_sounds[i].length;
    if (sum != total || total == 0)
        return 0;

    // Each keeps its share of the target, the remainders going to the
    // largest fractions; a gracenote left without time does not sound.
    std::vector<uint32_t> lengths(graces.size());
    std::vector<std::pair<uint64_t, size_t>> fractions;
    uint32_t given = 0;
    for (size_t i = 0; i < graces.size(); ++i) {
        const uint64_t scaled = uint64_t(m_sounds[graces[i]].length) * target;
        lengths[i] = uint32_t(scaled / total);
        given += lengths[i];
        fractions.emplace_back(scaled % total, i);
    }
    std::stable_sort(fractions.begin(), fractions.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    for (size_t k = 0; given < target && k < fractions.size(); ++k, ++given)
        ++lengths[fractions[k].second];

    const std::vector<Sound> old(m_sounds.end() - std::ptrdiff_t(graces.size()), m_sounds.end());
    m_sounds.erase(m_sounds.end() - std::ptrdiff_t(graces.size()), m_sounds.end());
    uint32_t start = old.front().start;
    for (size_t i = 0; i < old.size(); ++i) {
        if (lengths[i] == 0)
            continue;
        m_sounds.push_back({start, lengths[i], old[i].note});
        start += lengths[i];
    }
    return total - target;
}
