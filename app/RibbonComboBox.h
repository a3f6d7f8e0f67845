#pragma once
// A ribbon combo box: label and a list of a given width, each item with a
// number of its own (item data). Without an edit box only the listed items
// can be chosen. Its command runs when the user picks an item.

#include "app/RibbonElement.h"

class QComboBox;

class RibbonComboBox : public RibbonElement {
public:
    RibbonComboBox(int id, bool hasEditBox, int width, const QString& label = QString());

    void AddItem(const QString& text, qint64 data = 0);
    void RemoveAllItems();
    int GetCount() const;
    QString GetItem(int index) const;
    qint64 GetItemData(int index) const;
    // Selects silently; false for an index outside the list.
    bool SelectItem(int index);
    int GetCurSel() const;
    bool HasEditBox() const { return m_bHasEditBox; }
    int GetWidth() const { return m_nWidth; }
    QComboBox* GetComboBox() const { return m_pCombo; }
    bool IsLarge() const override { return false; }

private:
    bool m_bHasEditBox;
    int m_nWidth;
    QComboBox* m_pCombo;
};
