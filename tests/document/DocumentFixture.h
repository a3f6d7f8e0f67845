/*
 * Shared fixture for the document tests. In SetUp, DocumentTest installs a RecordingApp and a
 * RecordingFrame as the global hooks. A document under test then reports settings folders, recent
 * files, zoom figures and view updates into plain fields that the test reads back. TearDown clears
 * those hooks and the active view, and it restores g_bTuneLocked, so a test that changes either
 * leaves nothing behind for the next. The scripted ui answers dialogs and records message boxes,
 * and every file a test writes goes into the temporary folder.
 */
#pragma once
// Shared set-up of the score document tests: a scripted ui, recording
// application and main-frame hooks, a temporary folder, and byte helpers.

#include "common/Bytes.h"
#include "document/AppSettingsHook.h"
#include "document/MainFrameHook.h"
#include "document/TalvaskerrProDoc.h"
#include "model/GlobalFlags.h"
#include "model/ScoreViewHook.h"
#include "platform/RecentFilesHook.h"
#include "platform/ScriptedUi.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <utility>

// A single object serves both hooks; SetUp registers it for each.
class RecordingApp : public AppSettingsHook, public RecentFilesHook {
public:
    int GetPaperPreference() const override { return paperPreference; }
    QString GetSettingsFolder(const QString& name) const override
    {
        // An unknown name yields an empty QString without adding an entry, unlike folders[name].
        auto it = folders.find(name);
        return it == folders.end() ? QString() : it->second;
    }
    void SetSettingsFolder(const QString& name, const QString& folder) override { folders[name] = folder; }
    void WriteSettings() override { ++settingsWrites; }
    void AddToRecentFileList(const QString& path) override { recent.push_back(path); }

    int paperPreference = 0;
    std::map<QString, QString> folders;
    int settingsWrites = 0;
    std::vector<QString> recent;
};

class RecordingFrame : public MainFrameHook {
public:
    bool IsPlaying() const override { return playing; }
    QString GetImportPath() const override { return importPath; }
    // Returns the pending path and clears it in one step, so a second take gets an empty string.
    QString TakeImportPath() override { return std::exchange(importPath, QString()); }
    void SetZoomDisplay(int percent) override { zoomDisplays.push_back(percent); }
    void UpdateAllViews() override { ++viewUpdates; }

    bool playing = false;
    QString importPath;
    std::vector<int> zoomDisplays;
    int viewUpdates = 0;
};

class DocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        Hooks::SetAppSettings(&app);
        Hooks::SetRecentFiles(&app);
        Hooks::SetMainFrame(&frame);
        // Stops the test before its body if the temporary folder could not be made.
        ASSERT_TRUE(dir.isValid());
        savedLock = g_bTuneLocked;
    }
    void TearDown() override
    {
        Hooks::SetAppSettings(nullptr);
        Hooks::SetRecentFiles(nullptr);
        Hooks::SetMainFrame(nullptr);
        Hooks::SetActiveView(nullptr);
        g_bTuneLocked = savedLock;
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty bytes, so it compares equal to an empty
        // file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteFile(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        // An ASSERT here returns only from this helper; the calling test goes on after a failed
        // open.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // Opening these bytes as "bad.tqb" fails with the framework's one message.
    void ExpectOpenRefused(CTalvaskerrProDoc& doc, const QByteArray& bytes)
    {
        WriteFile(Path("bad.tqb"), bytes);
        EXPECT_FALSE(doc.OnOpenDocument(Path("bad.tqb")));
        // Exactly one message box is expected. It is cleared afterwards so that the next call
        // counts from zero.
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_TRUE(ui.MessageBoxes()[0].text.startsWith("The file " + QDir::toNativeSeparators(Path("bad.tqb"))
                                                          + " could not be opened."));
        ui.Clear();
    }

    // A new score: one page, the page setup left (cancelled by the script).
    std::unique_ptr<CTalvaskerrProDoc> NewDocument()
    {
        auto doc = std::make_unique<CTalvaskerrProDoc>();
        // The Cancel answer is queued before OnNewDocument shows the page setup, so the new score
        // keeps the default paper.
        ui.AnswerDialog(IDCANCEL);
        EXPECT_TRUE(doc->OnNewDocument());
        return doc;
    }

    ScriptedUi ui;
    // Declared after ui, so the scope is built after the ScriptedUi and released before it.
    Ui::Scoped uiScope{ui};
    RecordingApp app;
    RecordingFrame frame;
    QTemporaryDir dir;
    bool savedLock = false;
};

// Little-endian byte builders for fixtures.
using TestSupport::F32;
using TestSupport::NewClass;
using TestSupport::U16;
using TestSupport::U32;
