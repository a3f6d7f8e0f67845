#include "platform/Hooks.h"

namespace {
ActiveViewHook* g_activeView = nullptr;
MainFrameHook g_defaultFrame;
MainFrameHook* g_frame = &g_defaultFrame;
AppHook g_defaultApp;
AppHook* g_app = &g_defaultApp;
}  // namespace

namespace Hooks {
ActiveViewHook* ActiveView() { return g_activeView; }
void SetActiveView(ActiveViewHook* view) { g_activeView = view; }

MainFrameHook& MainFrame() { return *g_frame; }
void SetMainFrame(MainFrameHook* frame) { g_frame = frame ? frame : &g_defaultFrame; }

AppHook& App() { return *g_app; }
void SetApp(AppHook* app) { g_app = app ? app : &g_defaultApp; }
}  // namespace Hooks
