#pragma once
// Shared set-up of the player and audio output tests: a score with one music
// area whose parts hold crotchets, its play sequence, and sample slots filled
// with known values (no instrument files needed).

#include "../model/ScoreTestSupport.h"

#include "document/TalvaskerrProDoc.h"
#include "model/TunePage.h"
#include "playback/PlaySelection.h"
#include "playback/PlaySequence.h"
#include "playback/PlayerHook.h"
#include "playback/SampleArea.h"
#include "playback/TunePlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace PlayerTest {

// Sample slot k holds value(k, i) at index i.
inline int16_t SampleValue(int slot, uint32_t i)
{
    return int16_t(1000 * (slot + 1) + int(i % 997));
}

inline void FillSlots()
{
    for (int k = 0; k < SampleArea::kSlots; ++k) {
        int16_t* slot = SampleArea::Slot(k);
        for (uint32_t i = 0; i < SampleArea::kSlotValues; ++i)
            slot[i] = SampleValue(k, i);
    }
}

class Selection : public PlaySelection {
public:
    const std::vector<CTVQObj*>& GetItems() const override { return items; }
    std::vector<CTVQObj*> items;
};

// The generated instrument samples as the shared data folder's, for the
// lifetime of the object.
class GeneratedSamples {
public:
    GeneratedSamples()
    {
        m_saved = qgetenv("TVQ_COMMON_APPDATA");
        const QString shared = m_dir.filePath(QStringLiteral("BrevandLtd/TalvaskerrPro4"));
        QDir().mkpath(shared);
        QFile::link(QStringLiteral(TVQ_SAMPLES_DIR), shared + QStringLiteral("/Instrument Samples"));
        qputenv("TVQ_COMMON_APPDATA", m_dir.path().toUtf8() + "/");
    }
    ~GeneratedSamples() { qputenv("TVQ_COMMON_APPDATA", m_saved); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

// A main frame that records the player's notices.
class PlayerFrame : public PlayerHook {
public:
    void OnNoteHighlight(CNoteEx* note, bool on) override { highlights.emplace_back(note, on); }
    void KillPlayTimer() override { ++timerKills; }
    std::vector<std::pair<CNoteEx*, bool>> highlights;
    int timerKills = 0;
};

// A score of one area with `parts` staves and `bars` bars, `notesPerBar`
// crotchets on Low A in every bar of every part.
class Score {
public:
    Score(int parts, int bars, int notesPerBar)
    {
        page = doc.AddPage(1);
        area = ScoreTest::MusicArea(1, parts, bars).release();
        page->AddChild(area, false);
        for (int p = 0; p < parts; ++p)
            for (int k = 0; k < bars; ++k)
                for (int i = 0; i < notesPerBar; ++i)
                    notes.push_back(ScoreTest::AddNote(ScoreTest::Bar(*area, 0, p, k),
                                                       0.05f + 0.9f * float(i) / float(notesPerBar),
                                                       CNoteEx::LowA));
    }
    CTalvaskerrProDoc doc;
    CTunePage* page = nullptr;
    CStaveArea* area = nullptr;
    std::vector<CNoteEx*> notes;
    CPlaySequence sequence{&doc};
};

}  // namespace PlayerTest
