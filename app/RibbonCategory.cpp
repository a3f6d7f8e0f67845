/*
 * Builds one category page: its name split from its key tip, its 16- and 32-pixel image sets
 * loaded from the strips, and a row of panels ahead of a trailing stretch. Panels are kept in a
 * list in the order added.
 */
#include "app/RibbonCategory.h"

#include "app/RibbonElement.h"
#include "app/RibbonPanel.h"

#include <QHBoxLayout>

RibbonCategory::RibbonCategory(RibbonBar* bar, const QString& name, const QImage& smallStrip,
                               const QImage& largeStrip)
    : m_pBar(bar)
{
    std::tie(m_strName, m_strKeys) = RibbonElement::SplitLabel(name);
    m_smallImages.SetImageSize(QSize(16, 16));
    m_largeImages.SetImageSize(QSize(32, 32));
    m_smallImages.Load(smallStrip);
    m_largeImages.Load(largeStrip);
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setContentsMargins(2, 2, 2, 2);
    m_pLayout->setSpacing(2);
    m_pLayout->addStretch(1);
}

RibbonPanel* RibbonCategory::AddPanel(const QString& name, const QImage& icon)
{
    auto* panel = new RibbonPanel(this, name, icon);
    // Inserted before the stretch, the layout's last item, so panels stay packed to the left in
    // the order added.
    m_pLayout->insertWidget(m_pLayout->count() - 1, panel);
    m_panels.push_back(panel);
    return panel;
}

RibbonPanel* RibbonCategory::FindPanel(const QString& name) const
{
    // The first panel with that exact name; null when none has it.
    for (RibbonPanel* panel : m_panels)
        if (panel->GetName() == name)
            return panel;
    return nullptr;
}

void RibbonCategory::RefreshImages()
{
    // Only each panel's direct elements are told; each refreshes as its own RefreshImages does.
    for (RibbonPanel* panel : m_panels)
        for (RibbonElement* element : panel->GetElements())
            element->RefreshImages();
}
