#pragma once
// A line between ribbon elements: vertical between columns of a panel,
// horizontal between the entries of the main panel.

#include "app/RibbonElement.h"

class RibbonSeparator : public RibbonElement {
public:
    explicit RibbonSeparator(bool horizontal = false);
    bool IsHorizontal() const { return m_bHorizontal; }
    bool IsLarge() const override { return false; }

private:
    bool m_bHorizontal;
};
