#pragma once
// A line of text in a panel or a heading in a drop-down; it has no command.

#include "app/RibbonElement.h"

class RibbonLabel : public RibbonElement {
public:
    explicit RibbonLabel(const QString& text);
    bool IsLarge() const override { return false; }
};
