#pragma once
// The narrow hooks through which lower layers reach the main frame and the
// application. The upper layers install their implementations at start-up;
// tests install fakes. The hooks answer with do-nothing defaults until
// replaced.

#include <QString>

class QPrinter;
class QWidget;

// The main frame's fields and state used below it.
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

// The application's settings.
class AppHook {
public:
    virtual ~AppHook() = default;
    // 0 ask with the page-setup dialog, 1 landscape, 2 portrait.
    virtual int GetPaperPreference() const { return 0; }
    // A last-used folder setting ("UserTQB", "UserEXP", ...).
    virtual QString GetSettingsFolder(const QString& /*name*/) const { return QString(); }
    virtual void SetSettingsFolder(const QString& /*name*/, const QString& /*folder*/) {}
    virtual void WriteSettings() {}
    virtual void AddToRecentFileList(const QString& /*path*/) {}
    // The application's printer settings, which printing adjusts and keeps;
    // null when there are none.
    virtual QPrinter* GetPrinter() { return nullptr; }
    // Shows a popup menu resource at a screen point through the application's
    // context-menu manager; the target handles the chosen command.
    virtual void ShowPopupMenu(int /*menuId*/, int /*screenX*/, int /*screenY*/, QWidget* /*target*/) {}
};

namespace Hooks {
MainFrameHook& MainFrame();
void SetMainFrame(MainFrameHook* frame);  // null restores the default

AppHook& App();
void SetApp(AppHook* app);  // null restores the default
}  // namespace Hooks
