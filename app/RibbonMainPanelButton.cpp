/*
 * Builds the button from its small image, passing -1 as the large one.
 */
#include "app/RibbonMainPanelButton.h"

RibbonMainPanelButton::RibbonMainPanelButton(int id, const QString& label, int smallImage)
    : RibbonButton(Kind::MainPanelButton, id, label, smallImage, -1)
{
}
