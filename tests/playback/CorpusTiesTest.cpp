// A real tune with tied notes side by side, imported from the shared corpus:
// every melody note the file writes sounds, for as long as the file says.

#include "../document/ConvertedDocumentTest.h"
#include "common/TestSupport.h"

#include "playback/PlaySequence.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CorpusTiesTest : public ConvertedDocumentTest {};

// A melody note as heard: its pitch and its ticks, the time its gracenotes
// borrow counted in.
struct Heard {
    std::string pitch;
    uint32_t ticks;
    bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heard& h)
{
    return out << h.pitch << " " << h.ticks;
}

bool IsGracenote(const CNoteEx* note)
{
    return note->m_nType == CNoteEx::Gracenote || note->m_nType == CNoteEx::Gracenote128 ||
           note->m_nType == CNoteEx::MovementGracenote;
}

TEST_F(CorpusTiesTest, TheRowanTreeSoundsEveryMelodyNoteForItsWrittenLength)
{
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QDir corpus(TestSupport::CorpusDir());
    doc->ImportBwwFile(corpus.filePath(QStringLiteral("bagpipewriter__the_rowan_tree.bww")));

    // The tune as the file writes it, in 4/4 (a crotchet 480 ticks): tied
    // notes (^ts ... ^te) sound as one, gracenotes take their time from the
    // note after them.
    const std::vector<Heard> written = {
        // LAr_8 'la Bl_16
        {"LA", 360}, {"B", 120},
        // grp C_4 'c  grp C_8  dbc C_4  eg B_4
        {"C", 720}, {"C", 240}, {"C", 480}, {"B", 480},
        // gg Cr_8 ^ts El_8 E_4 ^te  strla E_4  dbha HA_4
        {"C", 240}, {"E", 720}, {"E", 480}, {"HA", 480},
        // hdbf ^ts F_4 Fr_8 ^te El_8  gg F_4  dbha HA_4
        {"F", 720}, {"E", 240}, {"F", 480}, {"HA", 480},
        // hdbf F_8  E_4 'e  strla E_4  LAr_8 'la Bl_16
        {"F", 240}, {"E", 720}, {"E", 480}, {"LA", 360}, {"B", 120},
        // grp C_4 'c grp C_8 dbc C_4  eg B_4
        {"C", 720}, {"C", 240}, {"C", 480}, {"B", 480},
        // gg Cr_8 ^ts El_8  E_4 ^te  gg ^ts F_4  Fr_8 ^te El_8
        {"C", 240}, {"E", 720}, {"F", 720}, {"E", 240},
        // dbe Er_8 ^ts Cl_8  C_4 ^te  dbb ^ts B_4  Br_8 ^te Cl_8
        {"E", 240}, {"C", 720}, {"B", 720}, {"C", 240},
        // strlg LA_2  brl ^ts LA_4  LAr_8 ^te El_8
        {"LA", 960}, {"LA", 720}, {"E", 240},
        // strla E_4 'e  HA_8  strhg ^ts HA_4 HAr_8 ^te HGl_8
        {"E", 720}, {"HA", 240}, {"HA", 720}, {"HG", 240},
        // tg HG_4  F_4  dbf F_4  dbhg HG_8 HA_8
        {"HG", 480}, {"F", 480}, {"F", 480}, {"HG", 240}, {"HA", 240},
        // E_4 'e  F_8  dbf Fr_8 El_8  gg Dr_8 Cl_8
        {"E", 720}, {"F", 240}, {"F", 240}, {"E", 240}, {"D", 240}, {"C", 240},
        // dbc C_4 'c  Dr_16 Cl_16 gg B_4  gg LAr_8 'la Bl_16
        {"C", 720}, {"D", 120}, {"C", 120}, {"B", 480}, {"LA", 360}, {"B", 120},
        // grp C_4 'c  grp C_8  dbc C_4  eg B_4
        {"C", 720}, {"C", 240}, {"C", 480}, {"B", 480},
        // gg Cr_8 ^ts El_8  E_4 ^te  gg ^ts F_4  Fr_8 ^te El_8
        {"C", 240}, {"E", 720}, {"F", 720}, {"E", 240},
        // dbe Er_8 ^ts Cl_8  C_4 ^te  dbb ^ts B_4  Br_8 ^te Cl_8
        {"E", 240}, {"C", 720}, {"B", 720}, {"C", 240},
        // strlg LA_2  brl LA_4
        {"LA", 960}, {"LA", 480},
    };

    static const char* const kPitch[] = {"LG", "LA", "B", "C", "D", "E", "F", "HG", "HA"};
    CPlaySequence sequence(doc.get());
    sequence.Build(nullptr);
    std::vector<Heard> heard;
    uint32_t borrowed = 0;
    for (const CNoteSample* record : sequence.GetPlayingArray(0)) {
        if (IsGracenote(record->m_pNote)) {
            borrowed += record->m_nLength;
            continue;
        }
        heard.push_back({kPitch[record->m_nPitchSlot], record->m_nLength + borrowed});
        borrowed = 0;
    }
    EXPECT_EQ(heard, written);
}

}  // namespace
