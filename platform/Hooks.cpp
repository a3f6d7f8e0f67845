/*
 * Keeps one slot per hook; each getter answers the installed hook or that slot's do-nothing
 * default.
 */
#include "platform/Hooks.h"

#include "platform/HookSlot.h"

namespace {
HookSlot<MainFrameHook> g_frame;
HookSlot<AppHook> g_app;
}  // namespace

namespace Hooks {
MainFrameHook& MainFrame() { return g_frame.Get(); }
void SetMainFrame(MainFrameHook* frame) { g_frame.Set(frame); }

AppHook& App() { return g_app.Get(); }
void SetApp(AppHook* app) { g_app.Set(app); }
}  // namespace Hooks
