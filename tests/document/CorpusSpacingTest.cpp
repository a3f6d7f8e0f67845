// Every tune of the shared corpus, imported: the notes, movements and beamed
// notes of each bar stand side by side inside it, on every line.

#include "ConvertedDocumentTest.h"
#include "common/TestSupport.h"
#include "model/FixedNoteGroup.h"
#include "model/Stave.h"
#include "model/StaveGroup.h"

#include <QDir>

namespace {

// ConvertedDocumentTest supplies doc, view, ui and Areas(). The test below replaces doc for each
// corpus file and points the view at that file's first page before importing it.
class CorpusSpacingTest : public ConvertedDocumentTest {
protected:
    // What the bar spaces: its notes and movements, and a beamed group's notes.
    static std::vector<RectF> Items(CBarEx* bar)
    {
        std::vector<RectF> items;
        // A movement (CFixedNoteGroup) counts as one item with its own rectangle. A beamed group
        // (CNoteGroupEx) adds each of its child notes separately, so the notes inside a beam are
        // checked against one another too.
        for (CTVQObj* child : bar->GetChildren()) {
            if (dynamic_cast<CNoteEx*>(child) || dynamic_cast<CFixedNoteGroup*>(child))
                items.push_back(child->GetRect());
            else if (auto* group = dynamic_cast<CNoteGroupEx*>(child))
                for (CTVQObj* note : group->GetChildren())
                    items.push_back(note->GetRect());
        }
        // Sorting by left edge means only neighbours need comparing: each item must end before the
        // next one begins.
        std::sort(items.begin(), items.end(), [](const RectF& a, const RectF& b) { return a.x < b.x; });
        return items;
    }
};

TEST_F(CorpusSpacingTest, NoTwoObjectsOfABarOverlap)
{
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QDir corpus(TestSupport::CorpusDir());
    const QFileInfoList files = corpus.entryInfoList({"*.bww", "*.bmw"}, QDir::Files, QDir::Name);
    view.makesEdits = false;
    // Absorbs float rounding, so an item that exactly touches the bar's inner edge or its
    // neighbour still passes.
    constexpr float kTolerance = 1e-4f;
    int barsChecked = 0;
    for (const QFileInfo& file : files) {
        SCOPED_TRACE(file.fileName().toStdString());
        // A fresh document per file means no earlier tune's pages remain. The view and the ui are
        // reset to it before the import so that they refer to the new score.
        doc = NewDocument();
        view.page = doc->GetPages().front();
        view.document = doc.get();
        ui.Clear();
        doc->ImportBwwFile(file.filePath());
        for (CStaveArea* area : Areas()) {
            for (int l = 0; l < area->GetStaveGroupCount(); ++l) {
                // Only the first stave of each line is checked.
                CStave* stave = area->GetStaveGroup(l)->GetStave(0);
                for (int b = 0; b < stave->GetBarCount(); ++b) {
                    CBarEx* bar = stave->GetBar(b);
                    ++barsChecked;
                    const RectF inner = bar->GetInnerRect();
                    const std::vector<RectF> items = Items(bar);
                    for (size_t i = 0; i < items.size(); ++i) {
                        EXPECT_GE(items[i].x, inner.x - kTolerance) << "line " << l << " bar " << b;
                        EXPECT_LE(items[i].right(), inner.right() + kTolerance) << "line " << l << " bar " << b;
                        if (i > 0) {
                            EXPECT_LE(items[i - 1].right(), items[i].x + kTolerance)
                                << "line " << l << " bar " << b << " item " << i;
                        }
                    }
                }
            }
        }
    }
    // Guards against a corpus that imported almost nothing and so passed every check without
    // testing anything.
    EXPECT_GT(barsChecked, 1600);  // the whole corpus was imported
}

}  // namespace
