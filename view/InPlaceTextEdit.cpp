/*
 * Wraps a frameless plain-text edit control that lies over the view. The constructor sets the
 * control's look and alignment and hooks textChanged, which reports only real changes by comparing
 * against m_lastText. Every other method reaches the control through a QPointer, so once the
 * parent window deletes the control each call does nothing and GetText returns the last text seen.
 */
#include "view/InPlaceTextEdit.h"

#include "model/TextArea.h"
#include "platform/Fonts.h"

#include <QTextEdit>
#include <QTextOption>

#include <cstdlib>

namespace {
Qt::Alignment TextAlignment(int alignment)
{
    // Left and Right map directly; every other alignment value centres the text.
    switch (alignment) {
    case InPlaceEdit::Left: return Qt::AlignLeft;
    case InPlaceEdit::Right: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
    }
}
}  // namespace

InPlaceTextEdit::InPlaceTextEdit(QWidget* parent, CTVQObj* owner, int alignment)
    : m_control(new CTVQEdit(owner, parent))
{
    m_control->setAcceptRichText(false);
    m_control->setFrameShape(QFrame::NoFrame);
    m_control->setLineWrapMode(QTextEdit::NoWrap);
    m_control->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_control->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves focus out of the control instead of inserting a tab character.
    m_control->setTabChangesFocus(true);
    QTextOption option = m_control->document()->defaultTextOption();
    option.setAlignment(TextAlignment(alignment));
    m_control->document()->setDefaultTextOption(option);
    // The control stays zero-sized until Place gives it a rectangle.
    m_control->setGeometry(QRect());
    m_control->show();
    QObject::connect(m_control, &QTextEdit::textChanged, m_control, [this] {
        if (!m_control)
            return;
        const QString text = m_control->toPlainText();
        if (text == m_lastText)
            return;  // SetText's own text, or only its look changed
        m_lastText = text;
        if (m_onEdited)
            m_onEdited();
    });
}

InPlaceTextEdit::~InPlaceTextEdit()
{
    // When the window has already deleted the control, data() is null and this delete does
    // nothing.
    delete m_control.data();
}

QString InPlaceTextEdit::GetText() const
{
    return m_control ? m_control->toPlainText() : m_lastText;
}

void InPlaceTextEdit::SetText(const QString& text)
{
    // m_lastText is set before setPlainText, so the textChanged handler sees equal text and does
    // not call m_onEdited.
    m_lastText = text;
    if (m_control)
        m_control->setPlainText(text);
}

void InPlaceTextEdit::SetFont(const LogFont& description, bool redraw)
{
    if (!m_control)
        return;
    const QString face = description.FaceName();
    // A face that is not installed falls back to a generic sans-serif.
    QFont font(Fonts::IsInstalled(face) ? Fonts::InstalledName(face) : Fonts::GenericSansSerif());
    // The height's sign is dropped and a height of 0 becomes 1 pixel, so both -16 and 16 give 16
    // pixels.
    font.setPixelSize(std::max(1, std::abs(description.height)));
    // Only a weight exactly equal to kBoldWeight is drawn bold; every other weight is normal.
    font.setWeight(description.weight == CTextArea::kBoldWeight ? QFont::Bold : QFont::Normal);
    font.setItalic(description.italic != 0);
    font.setUnderline(description.underline != 0);
    font.setStrikeOut(description.strikeOut != 0);
    m_control->setFont(font);
    m_control->document()->setDefaultFont(font);
    if (redraw)
        m_control->viewport()->repaint();
}

void InPlaceTextEdit::SetTextColour(uint32_t colour)
{
    if (m_control)
        m_control->SetTextColour(colour);
}

void InPlaceTextEdit::Place(const QRect& client, bool top)
{
    if (!m_control)
        return;
    m_control->setGeometry(client);
    if (top)
        m_control->raise();
    else
        m_control->lower();
}

void InPlaceTextEdit::SetVisible(bool visible)
{
    if (m_control)
        m_control->setVisible(visible);
}

bool InPlaceTextEdit::IsVisible() const
{
    // isHidden reads the control's own flag, so a control whose parent is hidden still counts as
    // visible here.
    return m_control && !m_control->isHidden();
}

void InPlaceTextEdit::SetFocus()
{
    if (m_control)
        m_control->setFocus();
}
