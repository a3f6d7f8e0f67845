#include "app/RibbonEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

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
    m_pEdit->setModified(false);
}

QString RibbonEdit::GetEditText() const
{
    return m_pEdit->text();
}
