/*
 * Wraps a QSlider between optional minus and plus buttons. Moves made by the user fire the
 * element's command. Range and position changes made from code are kept silent.
 */
#include "app/RibbonSlider.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

RibbonSlider::RibbonSlider(int id, int width) : RibbonElement(Kind::Slider, id, QString()), m_nWidth(width)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(1);
    m_pMinus = new QToolButton(this);
    m_pMinus->setText(QStringLiteral("-"));
    m_pMinus->setAutoRaise(true);
    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pSlider->setFixedWidth(width);
    m_pPlus = new QToolButton(this);
    m_pPlus->setText(QStringLiteral("+"));
    m_pPlus->setAutoRaise(true);
    layout->addWidget(m_pMinus);
    layout->addWidget(m_pSlider);
    layout->addWidget(m_pPlus);
    m_pMinus->hide();
    m_pPlus->hide();
    // triggerAction moves the slider by its single step and emits valueChanged, so the zoom
    // buttons fire the command too.
    connect(m_pMinus, &QToolButton::clicked, this, [this] { m_pSlider->triggerAction(QSlider::SliderSingleStepSub); });
    connect(m_pPlus, &QToolButton::clicked, this, [this] { m_pSlider->triggerAction(QSlider::SliderSingleStepAdd); });
    connect(m_pSlider, &QSlider::valueChanged, this, [this] { Fire(); });
}

void RibbonSlider::SetZoomButtons(bool on)
{
    m_bZoomButtons = on;
    m_pMinus->setVisible(on);
    m_pPlus->setVisible(on);
}

void RibbonSlider::SetRange(int min, int max)
{
    // setRange can clamp the value and emit valueChanged; blocking signals keeps that from firing
    // the command.
    const QSignalBlocker quiet(m_pSlider);
    m_pSlider->setRange(min, max);
}

int RibbonSlider::GetRangeMin() const
{
    return m_pSlider->minimum();
}

int RibbonSlider::GetRangeMax() const
{
    return m_pSlider->maximum();
}

void RibbonSlider::SetStep(int step)
{
    // Setting both steps makes arrow keys and clicks on the track move by the same amount.
    m_pSlider->setSingleStep(step);
    m_pSlider->setPageStep(step);
}

void RibbonSlider::SetPos(int pos)
{
    const QSignalBlocker quiet(m_pSlider);
    m_pSlider->setValue(pos);
}

int RibbonSlider::GetPos() const
{
    return m_pSlider->value();
}
