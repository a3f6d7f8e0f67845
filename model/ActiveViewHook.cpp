/*
 * Holds the one process-wide active view pointer, null until a view installs itself.
 */
#include "model/ActiveViewHook.h"

namespace {
ActiveViewHook* g_activeView = nullptr;
}  // namespace

namespace Hooks {
ActiveViewHook* ActiveView()
{
    return g_activeView;
}
void SetActiveView(ActiveViewHook* view)
{
    g_activeView = view;
}
}  // namespace Hooks
