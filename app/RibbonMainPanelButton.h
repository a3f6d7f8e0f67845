#pragma once
// A button along the bottom edge of the main panel (Exit).

#include "app/RibbonButton.h"

class RibbonMainPanelButton : public RibbonButton {
public:
    RibbonMainPanelButton(int id, const QString& label, int smallImage);
    bool IsLarge() const override { return false; }
};
