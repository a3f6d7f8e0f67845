/*
 * Builds two stacked arrow buttons that fill the widget and pass each click on to m_onStep as a
 * step of +1 or -1.
 */
#include "platform/UpDownControl.h"

#include <QToolButton>
#include <QVBoxLayout>

UpDownControl::UpDownControl(QWidget* parent) : QWidget(parent), m_pUp(new QToolButton(this)), m_pDown(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {m_pUp, m_pDown}) {
        // With auto-repeat, a held arrow keeps emitting clicked, so each repeat counts as one more
        // step.
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown->setArrowType(Qt::DownArrow);
    connect(m_pUp, &QToolButton::clicked, this, [this] { StepUp(); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { StepDown(); });
    setMinimumWidth(16);
}

void UpDownControl::StepUp()
{
    // With no m_onStep set, a step does nothing.
    if (m_onStep)
        m_onStep(1);
}

void UpDownControl::StepDown()
{
    if (m_onStep)
        m_onStep(-1);
}
