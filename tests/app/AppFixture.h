#pragma once
// Shared set-up of the application tests: a settings store in memory, the
// shared data folder made in the test's private data folder (so the start-up
// log can be written) with the instrument samples, a private folder for the
// single-instance marker, and a main frame that records what the application
// asks of it.

#include "app/AppMainFrame.h"
#include "app/MainFrame.h"
#include "app/TalvaskerrProApp.h"
#include "common/TestSupport.h"
#include "document/TalvaskerrProDoc.h"
#include "model/GlobalFlags.h"
#include "platform/Folders.h"
#include "platform/ManualSoundDriver.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class RecordingMainFrame : public AppMainFrame {
public:
    bool LoadFrame() override { return loads; }
    void ShowMaximized() override { ++shows; }
    void StartQuickStartTimer() override { ++quickStartTimers; }
    Document* GetActiveDocument() const override { return frames.empty() ? nullptr : frames.back(); }
    bool CreateDocFrame(Document& document) override
    {
        frames.push_back(&document);
        return true;
    }
    void ActivateDocFrame(Document& document) override { activated.push_back(&document); }

    bool loads = true;
    int shows = 0;
    int quickStartTimers = 0;
    std::vector<Document*> frames, activated;
};

class AppTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(instanceDir.isValid());
        ASSERT_TRUE(scoreDir.isValid());
        QDir().mkpath(Folders::SharedData());
        QFile::remove(Folders::LogFile());
        InstallSamples();
        savedMargins = g_bShowMargins;
    }
    void TearDown() override { g_bShowMargins = savedMargins; }

    // The build's instrument samples in the shared data folder, as on a
    // machine the program was installed on (links to the built files).
    static void InstallSamples()
    {
        const QDir built(QStringLiteral(TVQ_SAMPLES_DIR));
        QDir().mkpath(Folders::InstrumentSamples());
        for (const QString& name : built.entryList({QStringLiteral("*.wav")}, QDir::Files))
            QFile::link(built.filePath(name), Folders::InstrumentSamples() + name);  // kept when there
    }

    // An application wired to this test's store, folder and a recording frame.
    std::unique_ptr<CTalvaskerrProApp> MakeApp()
    {
        auto app = std::make_unique<CTalvaskerrProApp>();
        app->SetInstanceFolder(instanceDir.path());
        app->SetMainFrameFactory([this] {
            auto frame = std::make_unique<RecordingMainFrame>();
            lastFrame = frame.get();
            return frame;
        });
        return app;
    }

    // An application whose main frame is the real one, which `frame` points
    // at once the application has made it.
    std::unique_ptr<CTalvaskerrProApp> MakeAppWithMainFrame(CMainFrame*& frame)
    {
        auto app = MakeApp();
        CTalvaskerrProApp& made = *app;
        app->SetMainFrameFactory([&made, &frame] {
            auto main = std::make_unique<CMainFrame>(made);
            frame = main.get();
            return main;
        });
        return app;
    }

    RegKey SettingsKey() { return registry.OpenKey(Registry::SplitPath(CTalvaskerrProApp::kSettingsKey)); }
    QStringList LogLines() const
    {
        QFile file(Folders::LogFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromLatin1(file.readAll());
        EXPECT_TRUE(text.endsWith(QLatin1String("\r\n")));
        text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }
    // A score file that opens.
    QString MakeScore(const QString& name)
    {
        CTalvaskerrProDoc doc;
        const QString path = scoreDir.filePath(name);
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }
    ScriptedUi& ui() { return TestSupport::DefaultUi(); }

    Registry registry;  // in memory
    ManualSoundDriver soundDriver;  // the main frame's audio output plays into it
    SoundDriver::Scoped soundDriverScope{soundDriver};
    Registry::Scoped registryScope{registry};
    QTemporaryDir instanceDir, scoreDir;
    RecordingMainFrame* lastFrame = nullptr;
    bool savedMargins = false;
};
