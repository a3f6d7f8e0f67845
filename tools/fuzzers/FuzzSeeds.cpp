// Writes the seed inputs of the fuzz targets, each made by the program's own
// code: scores it saves (its quick-start templates and the tunes of a BWW
// folder given, imported, among them), clipboard data it copies, a settings
// store it writes, a sample it renders, and version-2 files from the tests'
// writer; the draw target's are those of the score readers behind the byte
// that picks each reader, and the BWW files of the folder.
//
//     tvq_fuzz_seeds <folder> [<bww folder>]   makes <folder>/<target>/ for every target

#include "FuzzEnvironment.h"
#include "FuzzTargets.h"
#include "document/Version2Writer.h"

#include "document/TalvaskerrProDoc.h"
#include "model/AbbreviationArea.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TieEx.h"
#include "model/TunePage.h"
#include "platform/Archive.h"
#include "platform/ObjectList.h"
#include "platform/RegKey.h"
#include "platform/Registry.h"
#include "platform/ScriptedUi.h"
#include "playback/RiffWaveIO.h"
#include "playback/TunePlayer.h"
#include "playback/WaveFormat.h"
#include "view/Selection.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// This is true only when the file opens and every byte is written.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

CStaveArea* AddMusic(CTunePage* page, float y, int lines)
{
    auto* music = new CStaveArea;
    page->AddChild(music, true);
    // Each line is given a height of 1.2.
    music->SetRect(0.5f, y, 7.2f, 1.2f * float(lines));
    music->InitLayout();
    music->SetStaveGroupCount(lines);
    for (int i = 0; i < music->GetStaveGroupCount(); ++i) {
        CStave* stave = music->GetStaveGroup(i)->GetStave(0);
        // Every bar the line already has gets four notes, alternating crotchet and quaver, at
        // offsets 0.15, 0.5, 0.85 and 1.2. Their positions run from E to E + 4, shifted by the
        // bar's index.
        for (int b = 0; b < stave->GetBarCount(); ++b) {
            CBarEx* bar = stave->GetBar(b);
            for (int n = 0; n < 4; ++n) {
                auto* note = new CNoteEx(n % 2 ? CNoteEx::Quaver : CNoteEx::Crotchet);
                note->m_rect = RectF(bar->m_rect.x + 0.15f + 0.35f * float(n), bar->m_rect.y, 0.12f,
                                     bar->m_rect.height);
                note->m_nStavePosition = CNoteEx::E + (n + b) % 5;
                bar->AddChildSortedByX(note);
            }
        }
    }
    return music;
}

void ScoreSeeds(const QString& folder, const QString& tunes)
{
    // A new document is saved without changes to give the seed for a fresh score.
    auto empty = std::make_unique<CTalvaskerrProDoc>();
    empty->OnNewDocument();
    empty->OnSaveDocument(folder + "/new.tqb");

    auto doc = std::make_unique<CTalvaskerrProDoc>();
    doc->OnNewDocument();
    CTunePage* page = doc->GetPages().front();
    auto* text = new CTextArea;
    page->AddChild(text, true);
    text->SetRect(0.5f, 0.5f, 7.0f, 0.8f);
    CStaveArea* music = AddMusic(page, 1.5f, 2);
    auto* abbreviations = new CAbbreviationArea;
    page->AddChild(abbreviations, true);
    abbreviations->SetRect(0.5f, 4.5f, 7.0f, 1.6f);
    // The notes were added sorted by x, so children 0 and 1 are the first two notes of the first
    // bar, and the tie joins them.
    CBarEx* bar = music->GetStaveGroup(0)->GetStave(0)->GetBar(0);
    auto* tie = new CTieEx;
    tie->m_nId = 1;
    doc->AddTie(tie);
    tie->AddNote(static_cast<CNoteEx*>(bar->GetChild(0)));
    tie->AddNote(static_cast<CNoteEx*>(bar->GetChild(1)));
    doc->OnSaveDocument(folder + "/music.tqb");

    // Real scores: the quick-start templates, with their parts and endings,
    // and the tunes of a BWW folder (movements, ties, triplets, endings)
    // imported and saved.
    const QDir templates(QStringLiteral(TVQ_BUILD_DIR "/templates"));
    // The templates are copied as files, not opened and saved again.
    for (const QString& name : templates.entryList({QStringLiteral("*.tqb")}, QDir::Files))
        QFile::copy(templates.filePath(name), folder + QLatin1Char('/') + name);
    if (tunes.isEmpty())
        return;
    const QDir source(tunes);
    for (const QString& name : source.entryList(QDir::Files))
        SaveImportedBww(source.filePath(name), folder + QStringLiteral("/imported-") + name + QStringLiteral(".tqb"));
}

void Version2Seeds(const QString& folder, const QString& /*tunes*/)
{
    V2::File file;
    file.barsPerLine = 2;
    for (int line = 1; line <= 2; ++line) {
        for (int b = 1; b <= 2; ++b) {
            V2::Bar bar;
            bar.line = line;
            bar.barInLine = b;
            // The bars sit at x = 500 and 2500, each 2000 wide.
            bar.x = 500 + (b - 1) * 2000;
            bar.width = 2000;
            const int id = (line - 1) * 4 + (b - 1) * 2 + 1;
            bar.notes = {V2::Note{.id = id, .sequence = 1, .pitch = 20, .typeId = 2, .x = 200},
                         V2::Note{.id = id + 1, .sequence = 2, .pitch = 23, .typeId = 41 + b, .x = 1200}};
            file.bars.push_back(bar);
        }
    }
    file.parts = {V2::Part{.number = 1, .barCount = 4, .kind = 2, .lineShape = 2}};
    file.ties = {V2::Tie{.firstId = 3, .lastId = 4}};
    WriteBytes(folder + "/tune.tqa", V2::Write(file));
    // A file with no bars, parts or ties is written as a seed too.
    WriteBytes(folder + "/empty.tqa", V2::Write(V2::File{}));
}

void ClipboardSeeds(const QString& folder, const QString& /*tunes*/)
{
    auto doc = std::make_unique<CTalvaskerrProDoc>();
    doc->OnNewDocument();
    CStaveArea* music = AddMusic(doc->GetPages().front(), 1.0f, 1);
    ObjectList list;
    CBarEx* bar = music->GetStaveGroup(0)->GetStave(0)->GetBar(0);
    // The two quavers are new objects that take only the rectangles of the bar's first two notes.
    // The list holds them by unique_ptr.
    for (int n = 0; n < 2; ++n) {
        auto note = std::make_unique<CNoteEx>(CNoteEx::Quaver);
        note->m_rect = bar->GetChild(n)->m_rect;
        list.m_items.push_back(std::move(note));
    }
    auto text = std::make_unique<CTextArea>();
    text->SetRect(1.0f, 6.0f, 5.0f, 1.0f);
    list.m_items.push_back(std::move(text));
    list.m_items.push_back(music->Clone());
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Archive ar(&buffer, Archive::Store, &CSelection::ClipboardClassRegistry());
        ar.WriteObject(&list);
    }
    WriteBytes(folder + "/notes-and-areas.clip", bytes);
}

// A sample the player takes: as long as the part of each file it loads.
void WaveSeeds(const QString& folder, const QString& /*tunes*/)
{
    CRiffWaveIO wave;
    wave.OpenForWriting(folder + "/tone.wav");
    wave.WriteHeader(WaveFormat::Pcm(2, 44100, 16));
    wave.SeekToData();
    // The sample has as many 16-bit values as kSampleBytes holds bytes divided by two.
    std::vector<int16_t> samples(CTunePlayer::kSampleBytes / sizeof(int16_t));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000.0 * std::sin(double(i / 2) * 0.0627));
    uint32_t written = 0;
    // The byte count is twice the number of 16-bit values.
    wave.WriteData(uint32_t(samples.size() * 2), reinterpret_cast<const uint8_t*>(samples.data()), &written);
    wave.Finish();
}

void SettingsSeeds(const QString& folder, const QString& /*tunes*/)
{
    Registry store(folder + "/registry.json");
    // The backslashed path is split into its parts before the nested keys are created.
    const RegKey key = store.CreateKey(Registry::SplitPath(
        QStringLiteral("Software\\Brevand Software Ltd\\TalvaskerrPro4\\Settings")));
    key.SetString(QStringLiteral("UserTQB"), QStringLiteral("/home/piper/Music Scores/"));
    key.SetDword(QStringLiteral("Tempo"), 74);
    store.CreateKey({QStringLiteral("Software"), QStringLiteral("Palettes"), QStringLiteral("Doublings")})
        .SetString(QStringLiteral("Chars"), QStringLiteral("ghi"));
    // Nothing reaches the file until this save.
    store.Save();
}

}  // namespace

// Every file of a folder, behind the byte that picks its reader.
void DrawSeeds(const QString& from, DrawnReader reader, const QString& folder)
{
    // Each file is copied behind one byte holding the reader's number. With reader R, the file x
    // is written as R-x in the draw folder.
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files)) {
        QFile file(source.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            WriteBytes(folder + QStringLiteral("/%1-").arg(reader) + name, char(reader) + file.readAll());
    }
}

int main(int argc, char** argv)
{
    // A wrong argument count prints the usage and returns 2.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> [<bww folder>]\n", argv[0]);
        return 2;
    }
    FuzzEnvironment::Init();
    ScriptedUi ui;
    Ui::Scoped scope{ui};
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString tunes = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    const std::pair<const char*, void (*)(const QString&, const QString&)> writers[] = {
        {"score", ScoreSeeds},     {"version2", Version2Seeds}, {"clipboard", ClipboardSeeds},
        {"wave", WaveSeeds},       {"settings", SettingsSeeds},
    };
    for (const auto& [name, write] : writers) {
        const QString folder = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(folder);
        write(folder, tunes);
    }
    // The draw seeds are built from the folders that the writers above have just filled, so they
    // must come after them.
    const QString draw = root + QStringLiteral("/draw");
    QDir().mkpath(draw);
    const std::pair<const char*, DrawnReader> readers[] = {
        {"score", DrawnScoreFile}, {"version2", DrawnVersion2File}, {"clipboard", DrawnClipboard}};
    for (const auto& [name, reader] : readers)
        DrawSeeds(root + QLatin1Char('/') + QLatin1String(name), reader, draw);
    // BWW files are added only when a folder of them was given.
    if (!tunes.isEmpty())
        DrawSeeds(tunes, DrawnBwwFile, draw);
    return 0;
}
