#include "FuzzTargets.h"

#include "FuzzEnvironment.h"
#include "common/FakeActiveView.h"

#include "document/PipeDoc.h"
#include "document/TalvaskerrProDoc.h"
#include "model/BarEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TunePage.h"
#include "platform/Folders.h"
#include "platform/Graphics.h"
#include "platform/RegKey.h"
#include "platform/Registry.h"
#include "platform/ScriptedUi.h"
#include "playback/PlaySequence.h"
#include "playback/TunePlayer.h"
#include "view/Selection.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The active view a conversion or a paste reports to, showing the first page.
class FirstPageView : public FakeActiveView {
public:
    CTunePage* FirstVisiblePage() const override { return page; }
    CTunePage* page = nullptr;
};

// A new score as the program makes one for an import: one page of A4.
std::unique_ptr<CTalvaskerrProDoc> NewScore()
{
    auto doc = std::make_unique<CTalvaskerrProDoc>();
    doc->OnNewDocument();  // the page setup dialog is cancelled by the scripted ui
    doc->m_fPaperWidth = 8.267f;
    doc->m_fPaperHeight = 11.692f;
    doc->LayoutPages();
    return doc;
}

FuzzDrawing g_drawing = FuzzDrawing::Once;

// Every page, in a small picture at a quarter of its size.
void DrawPages(CTalvaskerrProDoc& doc, int mode)
{
    QImage image(240, 320, QImage::Format_ARGB32);
    for (CTunePage* page : doc.GetPages()) {
        QPainter painter(&image);
        Graphics g(&painter, 96.0f, 96.0f, mode);
        g.SetPageScale(0.25f);
        g.TranslateTransform(-page->m_rect.x, -page->m_rect.y);
        page->Draw(g, mode);
    }
}

// On screen or printed as the input's length decides, or both ways.
void DrawPages(CTalvaskerrProDoc& doc, size_t inputSize)
{
    if (g_drawing == FuzzDrawing::Once) {
        DrawPages(doc, inputSize % 2 ? int(Graphics::Printing) : int(Graphics::Screen));
        return;
    }
    for (int mode : {int(Graphics::Screen), int(Graphics::Printing)})
        DrawPages(doc, mode);
}

void BuildPlaySequence(CTalvaskerrProDoc& doc)
{
    CPlaySequence sequence(&doc);
    sequence.Build(nullptr);
}

// A converted or pasted score is the program's own: it draws, plays, and
// saves to a file that reads back.
void UseScore(CTalvaskerrProDoc& doc, size_t inputSize)
{
    DrawPages(doc, inputSize);
    BuildPlaySequence(doc);
    const QString saved = FuzzEnvironment::TempPath(QStringLiteral("saved.tqb"));
    if (!doc.OnSaveDocument(saved))
        return;  // a save may fail for the disk's reasons, never silently
    CTalvaskerrProDoc reread;
    if (!reread.OnOpenDocument(saved)) {
        std::fprintf(stderr, "A score saved by the program does not open again.\n");
        std::abort();
    }
    if (g_drawing == FuzzDrawing::EveryWay)
        DrawPages(reread, inputSize);
}

}  // namespace

void SetFuzzDrawing(FuzzDrawing drawing)
{
    g_drawing = drawing;
}

int FuzzScoreFile(const uint8_t* data, size_t size)
{
    FuzzEnvironment::Init();
    ScriptedUi ui;
    Ui::Scoped scope{ui};
    const QString path = FuzzEnvironment::WriteTemp(QStringLiteral("input.tqb"), data, size);
    CTalvaskerrProDoc doc;
    if (doc.OnOpenDocument(path))
        UseScore(doc, size);
    return 0;
}

namespace {
template <class Import> void ImportInto(const QString& name, const uint8_t* data, size_t size, Import import)
{
    FuzzEnvironment::Init();
    ScriptedUi ui;
    Ui::Scoped scope{ui};
    const QString path = FuzzEnvironment::WriteTemp(name, data, size);
    FirstPageView view;  // outlives the score: its text areas' edits count themselves in it
    std::unique_ptr<CTalvaskerrProDoc> doc = NewScore();
    view.page = doc->GetPages().empty() ? nullptr : doc->GetPages().front();
    view.document = doc.get();
    ActiveViewScope active(&view);
    import(*doc, path);
    UseScore(*doc, size);
}
}  // namespace

int FuzzVersion2File(const uint8_t* data, size_t size)
{
    ImportInto(QStringLiteral("input.tqa"), data, size,
               [](CTalvaskerrProDoc& doc, const QString& path) { doc.ImportVersion2File(path); });
    return 0;
}

int FuzzBwwFile(const uint8_t* data, size_t size)
{
    ImportInto(QStringLiteral("input.bww"), data, size,
               [](CTalvaskerrProDoc& doc, const QString& path) { doc.ImportBwwFile(path); });
    return 0;
}

int FuzzClipboard(const uint8_t* data, size_t size)
{
    FuzzEnvironment::Init();
    ScriptedUi ui;
    Ui::Scoped scope{ui};
    std::unique_ptr<CTalvaskerrProDoc> doc = NewScore();
    CTunePage* page = doc->GetPages().front();
    auto* music = new CStaveArea;
    page->AddChild(music, true);
    music->SetRect(0.5f, 0.5f, 7.0f, 3.0f);
    music->InitLayout();

    auto* mime = new QMimeData;
    mime->setData(QString::fromUtf8(CSelection::kClipMimeType), FuzzEnvironment::Bytes(data, size));
    QGuiApplication::clipboard()->setMimeData(mime);
    CSelection selection(nullptr);
    // Page items onto the page, notes into a bar.
    selection.PasteFromClipboard(page);
    CStaveGroup* line = music->GetStaveGroupCount() > 0 ? music->GetStaveGroup(0) : nullptr;
    CStave* stave = line && line->GetStaveCount() > 0 ? line->GetStave(0) : nullptr;
    if (stave && stave->GetBarCount() > 0)
        selection.PasteFromClipboard(stave->GetBar(0));
    UseScore(*doc, size);
    return 0;
}

int FuzzWaveSample(const uint8_t* data, size_t size)
{
    FuzzEnvironment::Init();
    ScriptedUi ui;
    Ui::Scoped scope{ui};
    // The same bytes in every file of the set the player loads: one file,
    // written once an input, and the other eight names linked to it.
    static const QString sample = [] {
        const QString folder = Folders::InstrumentSamples();
        QDir().mkpath(folder);
        const QString first = folder + QStringLiteral("bp1.wav");
        QFile(first).open(QIODevice::WriteOnly);
        for (int n = 2; n <= 9; ++n) {
            const QString name = folder + QStringLiteral("bp%1.wav").arg(n);
            QFile::remove(name);
            QFile::link(first, name);
        }
        return first;
    }();
    QFile file(sample);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    CTunePlayer player;  // loads the set
    return 0;
}

namespace {
void ReadEveryValue(const RegKey& key, int depth)
{
    if (!key || depth > 64)
        return;
    for (const QString& name : key.ValueNames()) {
        key.QueryValue(name);
        key.ReadString(name, QString());
        key.ReadDword(name, 0);
    }
    for (const QString& name : key.SubKeyNames())
        ReadEveryValue(key.OpenSubKey(name), depth + 1);
}
}  // namespace

int FuzzSettingsStore(const uint8_t* data, size_t size)
{
    FuzzEnvironment::Init();
    const QString path = FuzzEnvironment::WriteTemp(QStringLiteral("registry.json"), data, size);
    Registry store(path);
    const Registry::LoadResult loaded = store.Load();
    // A damaged store is set aside beside it.
    QDir folder = QFileInfo(path).absoluteDir();
    for (const QString& name : folder.entryList({QStringLiteral("registry.json.damaged*")}, QDir::Files))
        folder.remove(name);
    if (loaded != Registry::LoadResult::Loaded)
        return 0;
    ReadEveryValue(store.OpenKey({}), 0);
    store.CreateKey({QStringLiteral("Software"), QStringLiteral("Fuzz")}).SetDword(QStringLiteral("Seen"), 1);
    if (store.Save()) {
        Registry reread(path);
        if (reread.Load() != Registry::LoadResult::Loaded) {
            std::fprintf(stderr, "A settings store saved by the program does not load again.\n");
            std::abort();
        }
    }
    return 0;
}

const FuzzTargetEntry kFuzzTargets[6] = {
    {"score", FuzzScoreFile},       {"version2", FuzzVersion2File}, {"bww", FuzzBwwFile},
    {"clipboard", FuzzClipboard}, {"wave", FuzzWaveSample},       {"settings", FuzzSettingsStore},
};
