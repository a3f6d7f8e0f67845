/*
 * Lays the element's text out as one plain-text label with small margins, so markup and ampersands
 * show as written.
 */
#include "app/RibbonLabel.h"

#include <QHBoxLayout>
#include <QLabel>

RibbonLabel::RibbonLabel(const QString& text) : RibbonElement(Kind::Label, 0, text)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    auto* label = new QLabel(GetText(), this);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumHeight(16);
    layout->addWidget(label);
}
