#pragma once
// A new score document on A4 paper, shown by a fake active view at its first
// page, with the shipped movement definitions in the test's registry: what
// the version-2 conversion and the BWW import build into.

#include "DocumentFixture.h"
#include "common/FakeActiveView.h"
#include "model/BarEx.h"
#include "model/BarPlayTiming.h"
#include "model/MovementDefinitions.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/PlaySequenceNotes.h"
#include "model/ScoreViewHook.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TunePage.h"
#include "platform/Registry.h"

#include <memory>
#include <utility>
#include <vector>

// The notes of part 0 as a play sequence lists them, for marking repeats
// and endings on a converted score.
class PartNotes : public PlaySequenceNotes {
public:
    std::vector<CNoteEx*> notes;
    int GetEventCount(int part) const override { return part == 0 ? int(notes.size()) : 0; }
    CNoteEx* GetEventNote(int part, int index) const override { return part == 0 ? notes[size_t(index)] : nullptr; }
};

// The active view of the converted document, showing a chosen page.
class PageView : public FakeActiveView {
public:
    CTunePage* FirstVisiblePage() const override { return page; }
    CTunePage* page = nullptr;
};

class ConvertedDocumentTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        MovementDefinitions definitions;
        ASSERT_TRUE(definitions.Load(QStringLiteral(TVQ_SOURCE_DIR "/data/movements.json")));
        ASSERT_GT(definitions.ImportInto(registry), 0);
        NewA4Document();
        Hooks::SetActiveView(&view);
    }

    // A new empty score on A4 paper in place of the one shown.
    void NewA4Document()
    {
        doc = NewDocument();
        SetPaper(8.267f, 11.692f);
        view.page = doc->GetPages().front();
        view.document = doc.get();
    }

    void SetPaper(float width, float height)
    {
        doc->m_fPaperWidth = width;
        doc->m_fPaperHeight = height;
        doc->LayoutPages();
    }

    std::vector<CStaveArea*> Areas() const
    {
        std::vector<CStaveArea*> areas;
        for (CTunePage* page : doc->GetPages()) {
            for (CTVQObj* child : page->GetChildren()) {
                if (auto* area = dynamic_cast<CStaveArea*>(child))
                    areas.push_back(area);
            }
        }
        return areas;
    }
    // The bar's notes in list order, a beamed group's notes in its place.
    static std::vector<CNoteEx*> NotesOf(CBarEx* bar)
    {
        std::vector<CNoteEx*> notes;
        for (CTVQObj* child : bar->GetChildren()) {
            if (auto* note = dynamic_cast<CNoteEx*>(child))
                notes.push_back(note);
            else if (auto* group = dynamic_cast<CNoteGroupEx*>(child))
                for (CTVQObj* n : group->GetChildren())
                    notes.push_back(static_cast<CNoteEx*>(n));
        }
        return notes;
    }

    // What the first part plays, line after line of every music area: each
    // sound's stave position and length in ticks.
    std::vector<std::pair<int, uint32_t>> Sounds() const
    {
        std::vector<std::pair<int, uint32_t>> sounds;
        uint32_t start = 0;
        BarPlayTiming::CarriedTie carried;
        for (const CStaveArea* area : Areas()) {
            for (int l = 0; l < area->GetStaveGroupCount(); ++l) {
                const CStave* stave = area->GetStaveGroup(l)->GetStave(0);
                for (int b = 0; b < stave->GetBarCount(); ++b) {
                    const CBarEx* bar = stave->GetBar(b);
                    const BarPlayTiming timing(*bar, bar->GetEffectiveTimeSig(), start, carried);
                    for (const BarPlayTiming::Sound& sound : timing.Sounds())
                        sounds.emplace_back(sound.note->m_nStavePosition, sound.length);
                    start += timing.Length();
                }
            }
        }
        if (BarPlayTiming::Sound held{}; BarPlayTiming::EndCarriedTie(carried, start, held))
            sounds.emplace_back(held.note->m_nStavePosition, held.length);
        return sounds;
    }

    Registry registry;
    Registry::Scoped registryScope{registry};
    PageView view;
    std::unique_ptr<CTalvaskerrProDoc> doc;
};
