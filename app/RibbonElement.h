#pragma once
// One element of the ribbon: a command id with a label, its key tip, small
// and large image indexes into its category's images (-1: none) and the
// tooltip and description it shows. A label's text after a line feed is its
// key tip: "Clipboard\nd" shows "Clipboard" with the key tip "d".
//
// Every kind of element is a widget of its own; the bar hands each one the
// command it fires and the enable and check states of the update pass.

#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

class CmdUI;
class RibbonBar;
class RibbonCategory;

class RibbonElement : public QWidget {
public:
    enum class Kind { Button, Gallery, Edit, Slider, ComboBox, CheckBox, Label, Separator, MainPanelButton, RecentFiles };

    RibbonElement(Kind kind, int id, const QString& label, int smallImage = -1, int largeImage = -1);

    Kind GetKind() const { return m_kind; }
    int GetID() const { return m_nID; }
    // The label without its key tip, and the key tip.
    QString GetText() const { return m_strText; }
    QString GetKeys() const { return m_strKeys; }
    void SetText(const QString& label);
    int GetImageIndex(bool large) const { return large ? m_nLargeImage : m_nSmallImage; }
    void SetImageIndex(int index, bool large);

    // The string of the command: the description before the line feed, the
    // tooltip title after it.
    void SetPrompt(const QString& prompt);
    QString GetToolTip() const { return m_strToolTip; }
    QString GetDescription() const { return m_strDescription; }
    void SetAlwaysShowDescription(bool on = true) { m_bAlwaysShowDescription = on; }
    bool IsAlwaysShowDescription() const { return m_bAlwaysShowDescription; }

    // Elements shown inside this one (a button's sub-items, menu entries).
    const std::vector<RibbonElement*>& GetSubItems() const { return m_subItems; }
    void AddSubItem(RibbonElement* item);

    // Set as the element joins a panel, a category, the main panel or the tab row.
    void Attach(RibbonBar* bar, RibbonCategory* category);
    RibbonBar* GetBar() const { return m_pBar; }
    RibbonCategory* GetCategory() const { return m_pCategory; }
    // An element with a large image takes a whole column of its panel.
    virtual bool IsLarge() const { return m_nLargeImage >= 0; }

    // The state of the update pass; the check mark only where it shows.
    virtual void ApplyCmdUI(const CmdUI& cmdUI);
    int GetCheck() const { return m_nCheck; }  // 0 none, 1 checked, 2 indeterminate
    bool IsRadio() const { return m_bRadio; }
    // The images of its category have changed (or are there at last).
    virtual void RefreshImages() {}

    // A label as a ribbon face shows it: without its '&' marks ("&&" is one
    // '&'), escaped for a Qt widget that reads '&' itself.
    static QString DisplayText(const QString& label);
    // Splits "text\nkeys".
    static std::pair<QString, QString> SplitLabel(const QString& label);

protected:
    // Fires the element's command through the bar.
    void Fire();
    QImage Image(bool large) const;
    void ApplyToolTip();

private:
    const Kind m_kind;
    const int m_nID;
    QString m_strText;
    QString m_strKeys;
    int m_nSmallImage;
    int m_nLargeImage;
    QString m_strToolTip;
    QString m_strDescription;
    bool m_bAlwaysShowDescription = false;
    int m_nCheck = 0;
    bool m_bRadio = false;
    std::vector<RibbonElement*> m_subItems;  // owned as child objects
    RibbonBar* m_pBar = nullptr;
    RibbonCategory* m_pCategory = nullptr;
};
