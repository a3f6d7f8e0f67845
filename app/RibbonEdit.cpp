/*
 * Wraps a QLineEdit with an optional label and a fixed width. The command runs once per user edit,
 * when editing finishes. SetWidestText and font or style changes widen the field by measuring the
 * widest text as the line edit measures itself, never going below the width given at construction.
 */
#include "app/RibbonEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

RibbonEdit::RibbonEdit(int id, int width, const QString& label)
    : RibbonElement(Kind::Edit, id, label), m_nWidth(width)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    if (!GetText().isEmpty())
        layout->addWidget(new QLabel(GetText(), this));
    m_pEdit = new QLineEdit(this);
    m_pEdit->setFixedWidth(width);
    layout->addWidget(m_pEdit);
    // editingFinished comes on Enter and on losing focus; the modified flag passes only text the
    // user changed, and clearing it keeps a later focus loss from firing again.
    connect(m_pEdit, &QLineEdit::editingFinished, this, [this] {
        if (m_pEdit->isModified()) {
            m_pEdit->setModified(false);
            Fire();
        }
    });
}

void RibbonEdit::SetEditText(const QString& text)
{
    m_pEdit->setText(text);
    // Text set by the program does not count as a user edit.
    m_pEdit->setModified(false);
}

QString RibbonEdit::GetEditText() const
{
    return m_pEdit->text();
}

void RibbonEdit::SetWidestText(const QString& text)
{
    m_strWidest = text;
    FitWidth();
}

void RibbonEdit::changeEvent(QEvent* event)
{
    RibbonElement::changeEvent(event);
    // New font or style changes the metrics, so the width is measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitWidth();
}

void RibbonEdit::FitWidth()
{
    // With no widest text the width stays as constructed.
    if (m_strWidest.isEmpty())
        return;
    // As the field measures itself: the text with its glyphs' overhangs, the
    // field's own margins of two pixels a side, the cursor, then the frame
    // the style draws around it.
    const QFontMetrics metrics = m_pEdit->fontMetrics();
    const QMargins margins = m_pEdit->textMargins();
    // A 80-pixel advance with no overhangs and no text margins gives 80 + 4 + 1 = 85 before the
    // frame is added.
    const int text = metrics.horizontalAdvance(m_strWidest) + std::max(0, -metrics.minLeftBearing()) +
                     std::max(0, -metrics.minRightBearing()) + 2 * 2 + 1 + margins.left() + margins.right();
    QStyleOptionFrame option;
    option.initFrom(m_pEdit);
    option.lineWidth = m_pEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_pEdit);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QSize needed = m_pEdit->style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                            QSize(text, metrics.height()), m_pEdit);
    // Never narrower than the constructed width.
    m_pEdit->setFixedWidth(std::max(m_nWidth, needed.width()));
}
