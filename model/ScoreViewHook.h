#pragma once
// A score view as score objects and the document reach it, one concern to
// each base: its window (redraw and geometry), its selection, its zoom, what
// it builds from the music, and the in-place edit controls it holds. Callers
// take the concern they use. The view installs itself as the active view when
// it becomes active; tests install fakes. With no active view nothing is
// redrawn or selected.

#include "model/InPlaceEditHost.h"
#include "model/MusicChangeHook.h"
#include "model/SelectionHook.h"
#include "model/ViewCanvasHook.h"
#include "model/ViewZoomHook.h"

class ScoreViewHook : public ViewCanvasHook,
                      public SelectionHook,
                      public ViewZoomHook,
                      public MusicChangeHook,
                      public InPlaceEditHost {};

namespace Hooks {
ScoreViewHook* ActiveView();  // null while no score view is active
void SetActiveView(ScoreViewHook* view);
}  // namespace Hooks
