/*
 * Keeps the active score view in one file-level pointer, which SetActiveView replaces.
 */
#include "model/ScoreViewHook.h"

namespace {
ScoreViewHook* g_activeView = nullptr;
}  // namespace

namespace Hooks {
ScoreViewHook* ActiveView()
{
    return g_activeView;
}
void SetActiveView(ScoreViewHook* view)
{
    g_activeView = view;
}
}  // namespace Hooks
