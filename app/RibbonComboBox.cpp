/*
 * Wraps a QComboBox with a label in front when one is given; items carry a 64-bit number each, and
 * the element's command fires only on a choice made by the user.
 */
#include "app/RibbonComboBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

RibbonComboBox::RibbonComboBox(int id, bool hasEditBox, int width, const QString& label)
    : RibbonElement(Kind::ComboBox, id, label), m_bHasEditBox(hasEditBox), m_nWidth(width)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    if (!GetText().isEmpty())
        layout->addWidget(new QLabel(GetText(), this));
    m_pCombo = new QComboBox(this);
    m_pCombo->setEditable(hasEditBox);
    m_pCombo->setFixedWidth(width);
    layout->addWidget(m_pCombo);
    // activated comes only from user interaction, so AddItem, SelectItem and RemoveAllItems never
    // fire the command.
    connect(m_pCombo, &QComboBox::activated, this, [this] { Fire(); });
}

void RibbonComboBox::AddItem(const QString& text, qint64 data)
{
    // Adding the first item makes it current; the blocker keeps that change from reaching any
    // listener.
    const QSignalBlocker quiet(m_pCombo);
    m_pCombo->addItem(text, QVariant::fromValue(data));
}

void RibbonComboBox::RemoveAllItems()
{
    const QSignalBlocker quiet(m_pCombo);
    m_pCombo->clear();
}

int RibbonComboBox::GetCount() const
{
    return m_pCombo->count();
}

QString RibbonComboBox::GetItem(int index) const
{
    return m_pCombo->itemText(index);
}

qint64 RibbonComboBox::GetItemData(int index) const
{
    // Outside the list, including -1 for no selection, the data reads as 0, the same as an item
    // added without data.
    return index >= 0 && index < GetCount() ? m_pCombo->itemData(index).toLongLong() : 0;
}

bool RibbonComboBox::SelectItem(int index)
{
    // -1 is rejected too, so this cannot clear the selection.
    if (index < 0 || index >= GetCount())
        return false;
    const QSignalBlocker quiet(m_pCombo);
    m_pCombo->setCurrentIndex(index);
    return true;
}

int RibbonComboBox::GetCurSel() const
{
    return m_pCombo->currentIndex();
}
