// Small BWW files played: each record's pitch, start and length in ticks,
// against the file's own text.

#include "../document/ConvertedDocumentTest.h"

#include "playback/PlaySequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Heard {
    std::string pitch;
    uint32_t start;
    uint32_t length;
    bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heard& h)
{
    return out << h.pitch << "@" << h.start << "+" << h.length;
}

class BwwPlayTest : public ConvertedDocumentTest {
protected:
    // The first part as it plays, after importing the tune's text.
    std::vector<Heard> Played(const char* tune)
    {
        NewA4Document();
        const QString path = Path(QStringLiteral("tune.bww"));
        WriteFile(path, QByteArray("Bagpipe Reader:1.0\r\n\"Tune\",(T,L)\r\n") + tune + "\r\n");
        doc->ImportBwwFile(path);
        static const char* const kPitch[] = {"LG", "LA", "B", "C", "D", "E", "F", "HG", "HA"};
        CPlaySequence sequence(doc.get());
        sequence.Build(nullptr);
        std::vector<Heard> heard;
        for (const CNoteSample* r : sequence.GetPlayingArray(0))
            heard.push_back({kPitch[r->m_nPitchSlot], r->m_nStart, r->m_nLength});
        return heard;
    }
};

// In 2/4 a crotchet is 960 ticks and a single gracenote 40, taken from the
// note after it.
TEST_F(BwwPlayTest, TiesSoundTheirOwnPitches)
{
    struct Case {
        const char* tune;
        std::vector<Heard> played;
    };
    const Case cases[] = {
        // A tie written between two pitches: each is heard.
        {"& 2_4 B_4 ^tb C_4 ! D_4 E_4 !t", {{"B", 0, 960}, {"C", 960, 960}, {"D", 1920, 960}, {"E", 2880, 960}}},
        {"& 2_4 ^ts B_4 C_4 ^te ! D_4 E_4 !t", {{"B", 0, 960}, {"C", 960, 960}, {"D", 1920, 960}, {"E", 2880, 960}}},
        // D tied over the bar line, a G gracenote before the continued D:
        // the D is heard for its whole length, the gracenote in its place.
        {"& 2_4 LA_4 ^ts D_4 ! gg D_4 ^te E_4 !t",
         {{"LA", 0, 960}, {"D", 960, 960}, {"HG", 1920, 40}, {"D", 1960, 920}, {"E", 2880, 960}}},
        // Tied D's over the bar line sound as one.
        {"& 2_4 LA_4 ^ts D_4 ! D_4 ^te E_4 !t", {{"LA", 0, 960}, {"D", 960, 1920}, {"E", 2880, 960}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tune);
        EXPECT_EQ(Played(c.tune), c.played);
    }
}

}  // namespace
