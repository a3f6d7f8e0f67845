// Note lengths in ticks, the glyph tables, beams, and the left-to-right order.

#include "NoteTestSupport.h"

#include "model/NoteArray.h"
#include "model/NoteEx.h"
#include "model/TimeSig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

// Builds a signature and a note of the given type and weighting, then returns GetTicks for that
// pair.
uint32_t Ticks(int noteType, float weighting, int sigType)
{
    CTimeSig sig(sigType);
    CNoteEx note(noteType);
    note.m_fWeighting = weighting;
    return note.GetTicks(&sig);
}

// One row of the table; what labels the failure message.
struct TickCase {
    const char* what;
    int noteType;
    float weighting;
    int sigType;
    uint32_t ticks;
};

TEST(NoteTicks, LengthsUnderEachMetre)
{
    // The expected counts fit the 4/4 length scaled by 4 over the signature's top number. A
    // crotchet under 3/4 is 480 × 4/3 = 640, and a quaver under 9/8 is 240 × 4/9 = 106.67,
    // truncated to 106. Gracenotes instead depend on the bottom number: 40 for x/4, 80 for x/2, 20
    // for x/8. Under weighting the labels trace two steps. At 0.3, 120 × 0.3 = 36 is not above 40
    // and stands. At 0.5, 120 × 0.5 = 60 is above 40, and the expected 20 is 40 × 0.5.
    const TickCase cases[] = {
        {"crotchet 4/4", 4, 1.0f, CTimeSig::FourFour, 480},
        {"crotchet 3/4", 4, 1.0f, CTimeSig::ThreeFour, 640},
        {"crotchet 2/4", 4, 1.0f, CTimeSig::TwoFour, 960},
        {"crotchet common", 4, 1.0f, CTimeSig::Common, 480},
        {"minim cut common", 2, 1.0f, CTimeSig::CutCommon, 1920},
        {"quaver 6/8", 8, 1.0f, CTimeSig::SixEight, 160},
        {"quaver 9/8 (truncated from 106.67)", 8, 1.0f, CTimeSig::NineEight, 106},
        {"semibreve 4/4", 1, 1.0f, CTimeSig::FourFour, 1920},
        {"crotchet at half weighting", 4, 0.5f, CTimeSig::FourFour, 240},
        {"gracenote x/4", 64, 1.0f, CTimeSig::ThreeFour, 40},
        {"gracenote x/2", 64, 1.0f, CTimeSig::ThreeTwo, 80},
        {"gracenote x/8", 64, 1.0f, CTimeSig::SixEight, 20},
        {"gracenote 0.3: 120 x 0.3 is not above 40", 64, 0.3f, CTimeSig::FourFour, 36},
        {"gracenote 0.34: 40.8 truncates to 40, not above 40", 64, 0.34f, CTimeSig::FourFour, 40},
        {"gracenote 0.5", 64, 0.5f, CTimeSig::FourFour, 20},
        {"gracenote 0.9: float 0.9 lies below 0.9", 64, 0.9f, CTimeSig::FourFour, 35},
        {"movement gracenote", 256, 1.0f, CTimeSig::FourFour, 40},
        {"type 128 times as a gracenote", 128, 1.0f, CTimeSig::TwoTwo, 80},
        {"type 512 times as a demisemiquaver", 512, 1.0f, CTimeSig::FourFour, 60},
        {"demisemiquaver", 32, 1.0f, CTimeSig::FourFour, 60},
    };
    for (const TickCase& c : cases)
        EXPECT_EQ(Ticks(c.noteType, c.weighting, c.sigType), c.ticks) << c.what;
}

TEST(NoteTicks, DotIsTheCallersFactor)
{
    CTimeSig sig(CTimeSig::FourFour);
    CNoteEx note(4);
    // A dotted note still reports its plain length: GetTicks does not apply the dot.
    note.m_nDotCut = CNoteEx::Dotted;
    const uint32_t t = note.GetTicks(&sig);
    EXPECT_EQ(t, 480u);
    // The caller adds half for the dot: 480 + 240 = 720.
    EXPECT_EQ(t + t / 2, 720u);
}

// A melody note under "None" has no bar length to share: it lasts as in 4/4,
// and so does a note asked without any signature.
TEST(NoteTicks, NoneSignatureTimesAsFourFour)
{
    EXPECT_EQ(Ticks(4, 1.0f, CTimeSig::None), 480u);
    EXPECT_EQ(Ticks(8, 1.0f, CTimeSig::None), 240u);
    EXPECT_EQ(Ticks(64, 1.0f, CTimeSig::None), 40u);
    CNoteEx note(4);
    // A null signature is accepted and times as 4/4.
    EXPECT_EQ(note.GetTicks(nullptr), 480u);
}

// Types from a file outside the table would give a divisor of 0 (or none
// that means anything): they last as a crotchet.
TEST(NoteTicks, UnknownTypesLastAsACrotchet)
{
    // 0 would divide by zero. 3, 5, 48 and 1024 are not in the table, and the negatives include
    // INT_MIN, whose negation overflows.
    for (int type : {0, 3, 5, 48, 1024, -4, std::numeric_limits<int>::min()}) {
        EXPECT_EQ(Ticks(type, 1.0f, CTimeSig::FourFour), 480u) << type;
        // A crotchet under 6/8 is 480 × 4/6 = 320, the same as type 4 gives.
        EXPECT_EQ(Ticks(type, 1.0f, CTimeSig::SixEight), 320u) << type;
    }
}

// Weightings from a file that no arithmetic can turn into a tick count.
TEST(NoteTicks, WeightingsOutsideReasonGiveNoUndefinedCount)
{
    // Negative weightings and NaN give 0.
    EXPECT_EQ(Ticks(4, -1.0f, CTimeSig::FourFour), 0u);
    EXPECT_EQ(Ticks(4, std::numeric_limits<float>::quiet_NaN(), CTimeSig::FourFour), 0u);
    EXPECT_EQ(Ticks(64, -3.0f, CTimeSig::TwoTwo), 0u);
    // An infinite or very large weighting saturates at the largest uint32 rather than wrapping.
    EXPECT_EQ(Ticks(4, std::numeric_limits<float>::infinity(), CTimeSig::FourFour),
              std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(Ticks(64, 1e30f, CTimeSig::TwoTwo), std::numeric_limits<uint32_t>::max());
}

TEST(NoteTicks, BeamCounts)
{
    // Only 8, 16, 32 and the movement gracenote 256 have beams (1, 2, 3 and 3). Type 512 has none
    // even though it times as a demisemiquaver.
    const std::pair<int, int> cases[] = {{1, 0}, {2, 0}, {4, 0}, {8, 1}, {16, 2}, {32, 3},
                                         {64, 0}, {128, 0}, {256, 3}, {512, 0}, {3, 0}};
    for (auto [type, beams] : cases) {
        CNoteEx note(type);
        EXPECT_EQ(note.GetBeamCount(), beams) << type;
    }
}

TEST(NoteGlyphs, HeadGlyphByState)
{
    // The glyph each type shows as a standalone note outside a movement.
    const std::pair<int, uint16_t> standalone[] = {{1, 36},  {2, 37},  {4, 38},  {8, 39},
                                                   {16, 40}, {32, 41}, {64, 43}, {128, 74},
                                                   {256, 75}, {512, 120}};
    for (auto [type, glyph] : standalone) {
        CNoteEx note(type);
        EXPECT_EQ(note.m_head.m_nCode, glyph) << type;

        note.m_bStandalone = false;  // in a beamed group: a head without stem
        note.UpdateGlyphs();
        EXPECT_EQ(note.m_head.m_nCode, 34) << type;

        note.m_bInMovement = true;  // a movement's gracenote, grouped or not
        note.UpdateGlyphs();
        EXPECT_EQ(note.m_head.m_nCode, 33) << type;
        // Being in a movement takes precedence over standalone: the head stays 33.
        note.m_bStandalone = true;
        note.UpdateGlyphs();
        EXPECT_EQ(note.m_head.m_nCode, 33) << type;
    }
}

TEST(NoteGlyphs, UpdateKeepsTheGlyphOfAnUnknownTypeAndClearsTheFlip)
{
    CNoteEx note(8);
    note.m_head.m_bFlipped = true;
    // Type 3 is not in the table, so UpdateGlyphs leaves glyph 39 from type 8.
    note.m_nType = 3;
    note.UpdateGlyphs();
    EXPECT_EQ(note.m_head.m_nCode, 39);
    EXPECT_TRUE(note.m_head.m_bFlipped);  // nothing was set, so nothing was cleared

    note.m_nType = 16;
    note.UpdateGlyphs();
    // A known type rewrites the glyph and, as the next check shows, clears the flip.
    EXPECT_EQ(note.m_head.m_nCode, 40);
    EXPECT_FALSE(note.m_head.m_bFlipped);
}

TEST(NoteGlyphs, AbbreviationGlyphShowsTheLow16Bits)
{
    CNoteEx note(4);
    EXPECT_EQ(note.m_abbreviation.m_nCode, 0);
    // 0x10178 has a bit above the low 16, so only 0x0178 reaches the glyph.
    note.m_nAbbreviation = 0x10178;
    note.m_abbreviation.m_bFlipped = true;
    note.UpdateGlyphs();
    EXPECT_EQ(note.m_abbreviation.m_nCode, 0x0178);
    EXPECT_FALSE(note.m_abbreviation.m_bFlipped);

    // An abbreviation is built on a crotchet, so its head glyph is 38.
    auto abbreviation = CNoteEx::CreateForAbbreviation(0xA3);
    EXPECT_EQ(abbreviation->m_nType, 4);
    EXPECT_EQ(abbreviation->m_nAbbreviation, 0xA3);
    EXPECT_EQ(abbreviation->m_abbreviation.m_nCode, 0xA3);
    EXPECT_EQ(abbreviation->m_head.m_nCode, 38);
}

TEST(NoteGlyphs, CreateFromGlyphTable)
{
    // Glyph 33, the movement gracenote head, creates type 32, not 256. Glyph 34, the beamed head
    // without stem, and other unknown glyphs create a crotchet.
    const std::pair<uint16_t, int> cases[] = {
        {36, 1},   {37, 2},   {38, 4},  {39, 8},  {40, 16}, {41, 32}, {33, 32}, {43, 64},
        {74, 128}, {75, 256}, {120, 512},
        {0, 4},    {34, 4},   {42, 4},  {47, 4},  {0xFFFF, 4},  // no note type: a crotchet
    };
    for (auto [glyph, type] : cases) {
        auto note = CNoteEx::CreateFromGlyph(glyph);
        EXPECT_EQ(note->m_nType, type) << glyph;
        EXPECT_EQ(note->m_nStavePosition, CNoteEx::B);
        EXPECT_TRUE(note->m_bStandalone);
        EXPECT_FALSE(note->m_bInMovement);
        EXPECT_EQ(note->m_fWeighting, 1.0f);
        EXPECT_EQ(note->m_nDotCut, 0);
        // The head is rebuilt from the type, so glyph 33 yields a note whose head is 41.
        EXPECT_EQ(note->m_head.m_nCode, CNoteEx::HeadGlyphForType(type));
    }
}

TEST(NoteStavePosition, PitchSlotClampsWhatAFileMayHold)
{
    // The expected slots fit 11 minus the position, clamped to 0..8. Position 9 gives 2, position
    // 2 would give 9 and is clamped to 8, and 12 gives -1, clamped to 0.
    const std::pair<int, int> cases[] = {{3, 8}, {9, 2}, {11, 0}, {2, 8}, {-70000, 8}, {12, 0},
                                         {std::numeric_limits<int>::max(), 0}};
    for (auto [position, slot] : cases) {
        CNoteEx note(4);
        note.m_nStavePosition = position;
        EXPECT_EQ(note.GetPitchSlot(), slot) << position;
        // Reading the slot leaves the stored position as it was.
        EXPECT_EQ(note.m_nStavePosition, position);
    }
}

// The owner vector keeps the notes alive while the CNoteArray holds raw pointers. The marker id
// serves as a tag to identify each note after sorting.
CNoteEx* NoteAt(std::vector<std::unique_ptr<CNoteEx>>& owner, float x, int tag)
{
    owner.push_back(std::make_unique<CNoteEx>(4));
    owner.back()->m_rect = RectF(x, 0.0f, 0.1f, 1.0f);
    owner.back()->m_nRepeatMarkerId = tag;
    return owner.back().get();
}

std::vector<int> Tags(const CNoteArray& notes)
{
    std::vector<int> tags;
    for (CNoteBase* n : notes)
        tags.push_back(static_cast<CNoteEx*>(n)->m_nRepeatMarkerId);
    return tags;
}

TEST(NoteArray, CompareByPosition)
{
    std::vector<std::unique_ptr<CNoteEx>> owner;
    CNoteEx* a = NoteAt(owner, 1.0f, 0);
    CNoteEx* b = NoteAt(owner, 2.0f, 0);
    CNoteEx* c = NoteAt(owner, 1.0f, 0);
    CNoteEx* nan = NoteAt(owner, std::nanf(""), 0);
    EXPECT_EQ(CNoteArray::CompareByPosition(a, b), -1);
    EXPECT_EQ(CNoteArray::CompareByPosition(b, a), 1);
    EXPECT_EQ(CNoteArray::CompareByPosition(a, c), 0);
    // A NaN position compares equal to anything, on either side.
    EXPECT_EQ(CNoteArray::CompareByPosition(a, nan), 0);
    EXPECT_EQ(CNoteArray::CompareByPosition(nan, b), 0);
}

TEST(NoteArray, SortsLeftToRightKeepingEqualPositionsInOrder)
{
    std::vector<std::unique_ptr<CNoteEx>> owner;
    CNoteArray notes;
    notes.push_back(NoteAt(owner, 3.0f, 1));
    notes.push_back(NoteAt(owner, 1.0f, 2));
    notes.push_back(NoteAt(owner, 2.0f, 3));
    notes.push_back(NoteAt(owner, 1.0f, 4));
    notes.push_back(NoteAt(owner, 2.0f, 5));
    notes.SortByPosition();
    // The tags at equal positions (2 before 4, and 3 before 5) show that the sort is stable.
    EXPECT_EQ(Tags(notes), (std::vector<int>{2, 4, 3, 5, 1}));
}

// Positions that are not numbers compare equal to everything; the sort
// still orders the others and puts them last, in their own order.
TEST(NoteArray, NotANumberCannotBreakTheSort)
{
    std::vector<std::unique_ptr<CNoteEx>> owner;
    CNoteArray notes;
    // A fixed seed makes the positions, and so the test, the same on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(0.0f, 10.0f);
    for (int i = 0; i < 200; ++i)
        notes.push_back(NoteAt(owner, i % 7 == 0 ? std::nanf("") : std::floor(position(random)), i));
    notes.SortByPosition();

    ASSERT_EQ(notes.size(), 200u);
    const auto firstNan = std::find_if(notes.begin(), notes.end(),
                                       [](CNoteBase* n) { return std::isnan(n->GetRect().x); });
    EXPECT_EQ(notes.end() - firstNan, 29);
    EXPECT_TRUE(std::all_of(firstNan, notes.end(), [](CNoteBase* n) { return std::isnan(n->GetRect().x); }));
    // Tags are insertion indexes, so rising tags at equal positions show the original order was
    // kept.
    for (auto it = notes.begin(); it + 1 < firstNan; ++it) {
        EXPECT_LE((*it)->GetRect().x, (*(it + 1))->GetRect().x);
        if ((*it)->GetRect().x == (*(it + 1))->GetRect().x) {
            EXPECT_LT(static_cast<CNoteEx*>(*it)->m_nRepeatMarkerId,
                      static_cast<CNoteEx*>(*(it + 1))->m_nRepeatMarkerId);
        }
    }
    // The NaN notes must also keep their insertion order among themselves.
    for (auto it = firstNan; it + 1 < notes.end(); ++it)
        EXPECT_LT(static_cast<CNoteEx*>(*it)->m_nRepeatMarkerId,
                  static_cast<CNoteEx*>(*(it + 1))->m_nRepeatMarkerId);
}

}  // namespace
