/*
 * Wraps a QCheckBox whose tick always shows the last update pass, never the click itself.
 */
#include "app/RibbonCheckBox.h"

#include "platform/CmdUI.h"

#include <QCheckBox>
#include <QHBoxLayout>

RibbonCheckBox::RibbonCheckBox(int id, const QString& label) : RibbonElement(Kind::CheckBox, id, label)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    m_pCheck = new QCheckBox(GetText(), this);
    layout->addWidget(m_pCheck);
    connect(m_pCheck, &QCheckBox::clicked, this, [this] {
        // The click has already toggled the tick; it goes back to the stored state and the command
        // decides the new one.
        m_pCheck->setChecked(GetCheck() != 0);
        Fire();
    });
}

bool RibbonCheckBox::IsChecked() const
{
    return m_pCheck->isChecked();
}

void RibbonCheckBox::ApplyCmdUI(const CmdUI& cmdUI)
{
    RibbonElement::ApplyCmdUI(cmdUI);
    m_pCheck->setChecked(cmdUI.GetCheck() != 0);
}
