// Check values on real tunes: a bar whose notes fill its metre is green,
// however its note lengths round to whole ticks and however its gracenotes
// borrow their time.

#include "ConvertedDocumentTest.h"
#include "model/Stave.h"
#include "model/StaveGroup.h"

#include <QDir>

namespace {

class CorpusCheckValuesTest : public ConvertedDocumentTest {
protected:
    // The verdict of every bar of the imported tune, line by line.
    std::vector<Argb> Verdicts()
    {
        std::vector<Argb> verdicts;
        for (CStaveArea* area : Areas()) {
            for (int l = 0; l < area->GetStaveGroupCount(); ++l) {
                CStave* stave = area->GetStaveGroup(l)->GetStave(0);
                for (int b = 0; b < stave->GetBarCount(); ++b) {
                    CBarEx* bar = stave->GetBar(b);
                    bar->CheckBarTiming(true, false);
                    verdicts.push_back(bar->m_crColour);
                }
            }
        }
        return verdicts;
    }
};

TEST_F(CorpusCheckValuesTest, TunesOfFullBarsAreGreenThroughout)
{
    const QDir corpus(QStringLiteral(TVQ_CORPUS_DIR));
    ASSERT_TRUE(corpus.exists()) << "the tune corpus is missing: " << TVQ_CORPUS_DIR;
    // A 9/8 slip jig, whose quavers are 106 2/3 ticks, and a 2/4 march whose
    // gracenotes take more than a short note's time.
    for (const char* tune : {"pipeband-music__Brose_and_Butter.bww", "pipeband-music__Road_to_Passchendaele.bww"}) {
        SCOPED_TRACE(tune);
        NewA4Document();
        doc->ImportBwwFile(corpus.filePath(QString::fromLatin1(tune)));
        const std::vector<Argb> verdicts = Verdicts();
        EXPECT_GE(verdicts.size(), 12u);
        EXPECT_EQ(std::count(verdicts.begin(), verdicts.end(), CBarEx::kExactColour), qsizetype(verdicts.size()));
    }
}

}  // namespace
