#pragma once
// The main frame as the document and the score view reach it: its play
// state, the pending import, and the zoom and tempo it shows. The application
// installs the frame; tests install fakes. Until then it answers with
// do-nothing defaults.

#include <QString>

class MainFrameHook {
public:
    virtual ~MainFrameHook() = default;
    virtual bool IsPlaying() const { return false; }
    virtual QString GetImportPath() const { return QString(); }
    // The pending import path, emptied as it is taken.
    virtual QString TakeImportPath() { return QString(); }
    virtual void SetZoomDisplay(int /*percent*/) {}
    virtual void UpdateAllViews() {}

    // For the score view that becomes active or goes away.
    virtual void OnStop() {}  // stops any playback
    // The tempo edit shows the text; the tempo slider moves to the value.
    virtual void SetTempoDisplay(const QString& /*text*/, int /*bpm*/) {}
    virtual bool IsAutoZoom() const { return false; }
    // Loop mode off: the frame's flag and, under the player's lock, the player's.
    virtual void TurnLoopOff() {}
};

namespace Hooks {
MainFrameHook& MainFrame();
void SetMainFrame(MainFrameHook* frame);  // null restores the default
}  // namespace Hooks
