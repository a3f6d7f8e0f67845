#pragma once
// What playback reads of a score view's selection: the selected objects in
// the order they were selected. The view's selection implements it, so that
// a play can be restricted to the selected bar or notes without playback
// knowing the view.

#include <vector>

class CTVQObj;

class PlaySelection {
public:
    virtual ~PlaySelection() = default;
    virtual const std::vector<CTVQObj*>& GetItems() const = 0;
};
