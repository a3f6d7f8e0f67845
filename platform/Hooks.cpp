#include "platform/Hooks.h"

namespace {
MainFrameHook g_defaultFrame;
MainFrameHook* g_frame = &g_defaultFrame;
AppHook g_defaultApp;
AppHook* g_app = &g_defaultApp;
}  // namespace

namespace Hooks {
MainFrameHook& MainFrame() { return *g_frame; }
void SetMainFrame(MainFrameHook* frame) { g_frame = frame ? frame : &g_defaultFrame; }

AppHook& App() { return *g_app; }
void SetApp(AppHook* app) { g_app = app ? app : &g_defaultApp; }
}  // namespace Hooks
