#pragma once
// The main panel that the application button opens: a column of commands
// with their large images, the recent documents list beside them and buttons
// along the bottom edge. Its images are those of the main category.

#include <QFrame>

#include <vector>

class QHBoxLayout;
class QVBoxLayout;
class RibbonBar;
class RibbonCategory;
class RibbonElement;
class RibbonRecentFilesList;

class RibbonMainPanel : public QFrame {
public:
    RibbonMainPanel(RibbonBar* bar, RibbonCategory* category);

    RibbonCategory* GetCategory() const { return m_pCategory; }
    void Add(RibbonElement* element);
    RibbonRecentFilesList* AddRecentFilesList(const QString& caption, int width);
    void AddToBottom(RibbonElement* element);

    const std::vector<RibbonElement*>& GetElements() const { return m_elements; }
    RibbonRecentFilesList* GetRecentFilesList() const { return m_pRecent; }
    const std::vector<RibbonElement*>& GetBottomElements() const { return m_bottom; }

    // Opens below the given point (global coordinates).
    void Popup(const QPoint& at);

private:
    RibbonBar* m_pBar;
    RibbonCategory* m_pCategory;
    std::vector<RibbonElement*> m_elements;
    std::vector<RibbonElement*> m_bottom;
    RibbonRecentFilesList* m_pRecent = nullptr;
    QVBoxLayout* m_pCommands;
    QHBoxLayout* m_pColumns;
    QHBoxLayout* m_pBottom;
};
