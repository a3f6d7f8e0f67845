// Draws the pictures of the user guide with the real main frame: the ribbon
// with each of its Insert, Edit and Play tabs in front, as a piper sees it
// in a window 1920 pixels wide (room for every panel) with a score open and a note of it selected,
// saved as <output>/ribbon-insert.png, ribbon-edit.png and ribbon-play.png.
// Settings, data folder and sound stay private to the run: the settings in
// memory, the data folder in a temporary folder (with the build's fonts,
// samples and movement definitions), sound into no device.
//
// Usage: tvq_guidepictures <output folder>   (QT_QPA_PLATFORM=offscreen)
// Exit status: 0 every picture written, 1 a step failed, 2 wrong usage.

#include "app/MainFrame.h"
#include "app/RibbonCategory.h"
#include "app/RibbonPanel.h"
#include "app/TalvaskerrProApp.h"
#include "document/TalvaskerrProDoc.h"
#include "model/BarEx.h"
#include "model/MovementDefinitions.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TunePage.h"
#include "platform/Folders.h"
#include "platform/Fonts.h"
#include "platform/ManualSoundDriver.h"
#include "platform/Registry.h"
#include "platform/ScriptedUi.h"
#include "view/Selection.h"
#include "view/TalvaskerrProView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>

namespace {

int Fail(const QString& what)
{
    QTextStream(stderr) << "tvq_guidepictures: " << what << "\n";
    return 1;
}

void Settle(CMainFrame& frame)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    frame.m_wndRibbonBar.UpdateCommandUI();
    QApplication::processEvents();
}

// A reel's first bars: one music area, a line of four bars, crotchets.
bool WriteScore(const QString& path)
{
    CTalvaskerrProDoc written;
    CTunePage* page = written.AddPage(0);
    auto* music = new CStaveArea;
    page->AddChild(music, false);
    music->SetRect(0.8f, 2.0f, 6.5f, 1.4f);
    music->InitLayout();
    const int pitches[] = {CNoteEx::LowA, CNoteEx::LowA - 2, CNoteEx::LowA - 4, CNoteEx::LowA - 2};
    CBarEx* bar = music->GetStaveGroup(0)->GetStave(0)->GetBar(0);
    for (int b = 0; b < 4 && bar; ++b, bar = CStaveArea::GetNextBar(bar)) {
        for (int i = 0; i < 2; ++i) {
            auto* note = new CNoteEx(CNoteEx::Crotchet);
            const float x = bar->GetRect().x + 0.25f + 0.4f * float(i);
            note->SetRect(RectF(x, bar->GetRect().y, 0.156f, bar->GetRect().height));
            bar->AddChild(note, false);
            bar->PlaceNote(note, x, bar->GetRect().y);
            note->m_nStavePosition = pitches[(b + i) % 4];
        }
    }
    return written.OnSaveDocument(path);
}

// Copies the files of a build folder into a folder of the data folder.
bool CopyFiles(const QString& from, const QString& to, const QString& pattern)
{
    QDir().mkpath(to);
    const QDir source(from);
    const QStringList names = source.entryList({pattern}, QDir::Files);
    for (const QString& name : names)
        if (!QFile::copy(source.filePath(name), to + name))
            return false;
    return !names.isEmpty();
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        QTextStream(stderr) << "usage: tvq_guidepictures <output folder>\n";
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", qPrintable(home.filePath(QStringLiteral("config"))), 1);
    setenv("TVQ_COMMON_APPDATA", qPrintable(home.filePath(QStringLiteral("appdata"))), 1);
    QApplication qtApp(argc, argv);
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();

    const QString build = QStringLiteral(TVQ_BUILD_DIR);
    if (Fonts::RegisterFolder(build + QStringLiteral("/fonts")) == 0)
        return Fail(QStringLiteral("no music fonts in the build folder; build first"));
    if (!CopyFiles(build + QStringLiteral("/samples"), Folders::InstrumentSamples(), QStringLiteral("bp*.wav")))
        return Fail(QStringLiteral("no bagpipe samples in the build folder; build first"));
    Registry registry;
    Registry::Scoped registryScope(registry);
    MovementDefinitions definitions;
    if (!definitions.Load(QStringLiteral(TVQ_SOURCE_DIR "/data/movements.json")) ||
        definitions.ImportInto(registry) == 0)
        return Fail(QStringLiteral("the movement definitions could not be read"));
    ScriptedUi ui;  // nothing may wait for an answer
    Ui::Scoped uiScope(ui);
    ManualSoundDriver sound;
    SoundDriver::Scoped soundScope(sound);

    int result = 0;
    {
        CTalvaskerrProApp app;
        CMainFrame* frame = nullptr;
        app.SetInstanceFolder(home.filePath(QStringLiteral("instance")));
        app.SetMainFrameFactory([&app, &frame] {
            auto made = std::make_unique<CMainFrame>(app);
            frame = made.get();
            return made;
        });
        if (!app.InitInstance({}) || !frame)
            return Fail(QStringLiteral("the program did not start"));
        frame->Window()->showNormal();
        frame->Window()->resize(1920, 800);

        const QString score = home.filePath(QStringLiteral("Reel.tqb"));
        if (!WriteScore(score) || !app.OpenDocumentFile(score))
            return Fail(QStringLiteral("the score could not be opened"));
        Settle(*frame);
        // A note selected, as when a piper is about to group, dot or cut it.
        CTalvaskerrProView* view = frame->GetActiveView();
        CTalvaskerrProDoc* document = frame->GetActiveScoreDocument();
        auto* music = document ? dynamic_cast<CStaveArea*>(document->GetPages()[0]->GetChild(0)) : nullptr;
        if (!view || !music)
            return Fail(QStringLiteral("the score has no music area"));
        view->GetSelection()->Add(music->GetStaveGroup(0)->GetStave(0)->GetBar(0)->GetChild(0));
        Settle(*frame);

        RibbonBar& ribbon = frame->m_wndRibbonBar;
        const char* names[] = {"insert", "edit", "play"};
        for (int tab = 0; tab < 3; ++tab) {
            ribbon.SetActiveCategory(tab);
            Settle(*frame);
            // The ribbon as far as its last panel reaches.
            int right = 0;
            for (RibbonPanel* panel : ribbon.GetCategory(tab)->GetPanels())
                right = std::max(right, panel->mapTo(&ribbon, QPoint(panel->width(), 0)).x());
            const QImage picture = ribbon.grab(QRect(0, 0, std::min(ribbon.width(), right + 12), ribbon.height()))
                                       .toImage();
            const QString path = QDir(output).filePath(QStringLiteral("ribbon-%1.png").arg(QLatin1String(names[tab])));
            if (!picture.save(path))
                result = Fail(QStringLiteral("could not write ") + path);
        }
        frame->Window()->close();
    }
    return result;
}
