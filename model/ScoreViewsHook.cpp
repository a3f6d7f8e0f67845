#include "model/ScoreViewsHook.h"

namespace {
ScoreViewsHook g_defaultViews;
ScoreViewsHook* g_views = &g_defaultViews;
}  // namespace

namespace Hooks {
ScoreViewsHook& Views()
{
    return *g_views;
}
void SetViews(ScoreViewsHook* views)
{
    g_views = views ? views : &g_defaultViews;
}
}  // namespace Hooks
