#pragma once
// A panel of a ribbon category: its elements under a caption. An element with
// a large image takes a full-height column; the others stack three to a
// column; a separator starts a new column behind a line. When the category
// lacks room the panel collapses into one button with its icon and caption
// that drops the panel's elements down.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QToolButton;
class RibbonCategory;
class RibbonElement;

class RibbonPanel : public QWidget {
public:
    RibbonPanel(RibbonCategory* category, const QString& name, const QImage& icon);
    ~RibbonPanel() override;

    QString GetName() const { return m_strName; }
    QString GetKeys() const { return m_strKeys; }
    QImage GetIcon() const { return m_icon; }
    RibbonCategory* GetCategory() const { return m_pCategory; }

    void Add(RibbonElement* element);
    // A separator between the elements before and after it.
    void AddSeparator();
    const std::vector<RibbonElement*>& GetElements() const { return m_elements; }

    // The width the panel takes, full or collapsed.
    int GetWidth(bool collapsed) const;
    void SetCollapsed(bool collapsed);
    bool IsCollapsed() const { return m_bCollapsed; }

private:
    void Relayout();
    void ShowCollapsedPopup();

    RibbonCategory* m_pCategory;
    QString m_strName;
    QString m_strKeys;
    QImage m_icon;
    std::vector<RibbonElement*> m_elements;
    QWidget* m_pContent;
    QGridLayout* m_pGrid;
    QToolButton* m_pCollapsedButton;
    bool m_bCollapsed = false;
    QPointer<QWidget> m_pPopup;  // the open drop-down of the collapsed panel
};
