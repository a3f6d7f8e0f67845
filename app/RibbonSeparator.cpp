/*
 * Draws a sunken line inside 2-pixel margins, horizontal or vertical as the constructor's flag
 * asks.
 */
#include "app/RibbonSeparator.h"

#include <QFrame>
#include <QVBoxLayout>

RibbonSeparator::RibbonSeparator(bool horizontal) : RibbonElement(Kind::Separator, 0, QString()), m_bHorizontal(horizontal)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* line = new QFrame(this);
    line->setFrameShape(horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
}
