#pragma once
// The score views the main frame keeps, as score objects and the document
// reach them: every view of a document, or of the document holding an
// object. The main frame installs itself; without it there are none.

#include <vector>

class ScoreViewHook;
class CTVQObj;
class ScoreDocument;

class ScoreViewsHook {
public:
    virtual ~ScoreViewsHook() = default;
    // The score views whose document holds the object, in window order.
    virtual std::vector<ScoreViewHook*> ViewsShowing(const CTVQObj* /*obj*/) const { return {}; }
    // The score views of a document, in window order.
    virtual std::vector<ScoreViewHook*> ViewsOf(const ScoreDocument* /*document*/) const { return {}; }
};

namespace Hooks {
ScoreViewsHook& Views();
void SetViews(ScoreViewsHook* views);  // null restores the default
}  // namespace Hooks
