#pragma once
// Shared set-up of the score view tests: recording main-frame and
// application hooks, a score of A4 portrait pages, and a shown view of a
// given client size at 96 pixels per inch without scroll bars in the way.

#include "common/TestSupport.h"
#include "document/AppSettingsHook.h"
#include "document/MainFrameHook.h"
#include "document/TalvaskerrProDoc.h"
#include "model/GlobalFlags.h"
#include "model/PageArea.h"
#include "model/ScoreViewHook.h"
#include "model/TunePage.h"
#include "playback/PlayerHook.h"
#include "view/AppServicesHook.h"
#include "view/TalvaskerrProView.h"

#include <QApplication>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class ViewFrame : public MainFrameHook, public PlayerHook {
public:
    QString GetImportPath() const override { return importPath; }
    QString TakeImportPath() override
    {
        QString taken = importPath;
        importPath.clear();
        return taken;
    }
    void SetZoomDisplay(int percent) override { zoomDisplays.push_back(percent); }
    void OnStop() override { calls.push_back("stop"); }
    void BindPlayer(CPlaySequence* sequence, PlaySelection* selection) override
    {
        calls.push_back(selection ? "bind" : "unbind");
        boundSequence = sequence;
        boundSelection = selection;
    }
    void SetTempoDisplay(const QString& text, int bpm) override
    {
        tempoText = text;
        tempoValue = bpm;
    }
    bool IsAutoZoom() const override { return autoZoom; }

    QString importPath;
    std::vector<int> zoomDisplays;
    std::vector<std::string> calls;
    CPlaySequence* boundSequence = nullptr;
    PlaySelection* boundSelection = nullptr;
    QString tempoText;
    int tempoValue = 0;
    bool autoZoom = false;
};

// A frame whose tune plays until the view stops it.
class PlayingFrame : public ViewFrame {
public:
    bool IsPlaying() const override { return playing; }
    void OnStop() override
    {
        ViewFrame::OnStop();
        playing = false;
    }
    bool playing = false;
};

class ViewApp : public AppSettingsHook, public AppServicesHook {
public:
    int GetPaperPreference() const override { return 2; }  // A4 portrait, no dialog
    QPrinter* GetPrinter() override { return printer; }
    void ShowPopupMenu(int menuId, int x, int y, QWidget* target) override
    {
        popups.push_back({menuId, x, y, target});
    }

    struct Popup {
        int menuId, x, y;
        QWidget* target;
    };
    QPrinter* printer = nullptr;
    std::vector<Popup> popups;
};

// A page area that fills its rectangle and records how it was drawn.
class RecordingArea : public CPageArea {
public:
    explicit RecordingArea(Argb fill = 0xFF000000) : m_fill(fill) {}
    void Draw(Graphics& g, int mode) override
    {
        modes.push_back(mode);
        const ViewCanvasHook* view = Hooks::ActiveView();
        screens.push_back(view && view->IsScreen());
        g.FillRectangle(Brush(m_fill), m_rect);
    }
    std::vector<int> modes;
    std::vector<bool> screens;

private:
    Argb m_fill;
};

// Installs a fake frame as the main frame and its player (null: the defaults).
inline void UseFrame(ViewFrame* frame)
{
    Hooks::SetMainFrame(frame);
    Hooks::SetPlayer(frame);
}

class ViewTest : public testing::Test {
protected:
    static constexpr float kDpi = 96.0f;

    void SetUp() override
    {
        UseFrame(&frame);
        Hooks::SetAppSettings(&app);
        Hooks::SetAppServices(&app);
        savedLock = g_bTuneLocked;
        savedMargins = g_bShowMargins;
        g_bTuneLocked = false;
        g_bShowMargins = true;
    }
    void TearDown() override
    {
        view.reset();
        doc.reset();
        Hooks::SetActiveView(nullptr);
        UseFrame(nullptr);
        Hooks::SetAppSettings(nullptr);
        Hooks::SetAppServices(nullptr);
        g_bTuneLocked = savedLock;
        g_bShowMargins = savedMargins;
    }

    // A score of A4 portrait pages (8.267 x 11.692 inches, one under another).
    void MakeDocument(int pages)
    {
        view.reset();
        doc = std::make_unique<CTalvaskerrProDoc>();
        for (int i = 0; i < pages; ++i)
            doc->AddPage(doc->GetPageCount());
    }

    // A shown view of the document whose client area is width x height.
    void MakeView(int width, int height)
    {
        view = std::make_unique<CTalvaskerrProView>(doc.get());
        view->SetResolution(kDpi, kDpi);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(width, height);
        view->show();
        QApplication::processEvents();
        view->OnInitialUpdate();
    }

    CTunePage* Page(int i) const { return doc->GetPages()[size_t(i)]; }

    ViewFrame frame;
    ViewApp app;
    std::unique_ptr<CTalvaskerrProDoc> doc;
    std::unique_ptr<CTalvaskerrProView> view;
    bool savedLock = false;
    bool savedMargins = false;
};
