/*
 * Splits a label into the button's text and its key tip.
 */
#include "app/RibbonApplicationButton.h"

#include "app/RibbonElement.h"

void RibbonApplicationButton::SetText(const QString& label)
{
    std::tie(m_strText, m_strKeys) = RibbonElement::SplitLabel(label);
}
