/*
 * Builds the main panel as a popup frame over the bar. The top row holds the command column and,
 * once it is added, the recent files list; a row of buttons sits below it. Each added element is
 * reparented here and attached to the bar and the main category.
 */
#include "app/RibbonMainPanel.h"

#include "app/PopupPlacement.h"
#include "app/RibbonBar.h"
#include "app/RibbonButton.h"
#include "app/RibbonCategory.h"
#include "app/RibbonRecentFilesList.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

RibbonMainPanel::RibbonMainPanel(RibbonBar* bar, RibbonCategory* category)
    : QFrame(bar, Qt::Popup | Qt::FramelessWindowHint), m_pBar(bar), m_pCategory(category)
{
    setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    m_pColumns = new QHBoxLayout;
    m_pCommands = new QVBoxLayout;
    m_pCommands->setSpacing(0);
    m_pColumns->addLayout(m_pCommands);
    outer->addLayout(m_pColumns, 1);
    m_pBottom = new QHBoxLayout;
    // The leading stretch pushes the bottom buttons to the right edge.
    m_pBottom->addStretch(1);
    outer->addLayout(m_pBottom);
}

void RibbonMainPanel::Add(RibbonElement* element)
{
    element->setParent(this);
    element->Attach(m_pBar, m_pCategory);
    // A command of the main panel: large picture, text beside it.
    if (auto* button = dynamic_cast<RibbonButton*>(element))
        button->SetTextBeside(true);
    m_pCommands->addWidget(element);
    m_elements.push_back(element);
}

RibbonRecentFilesList* RibbonMainPanel::AddRecentFilesList(const QString& caption, int width)
{
    m_pRecent = new RibbonRecentFilesList(caption, width);
    m_pRecent->setParent(this);
    m_pRecent->Attach(m_pBar, m_pCategory);
    // Commands added after this call land below the stretch, apart from those above it.
    m_pCommands->addStretch(1);
    m_pColumns->addWidget(m_pRecent);
    return m_pRecent;
}

void RibbonMainPanel::AddToBottom(RibbonElement* element)
{
    element->setParent(this);
    element->Attach(m_pBar, m_pCategory);
    m_pBottom->addWidget(element);
    m_bottom.push_back(element);
}

void RibbonMainPanel::Popup(const QPoint& at)
{
    if (m_pRecent)
        m_pRecent->Refresh();
    PopupPlacement::Place(this, parentWidget(), at);
    show();
}
