#pragma once
// The ribbon: a quick-access row of small command buttons, the tab row (the
// application button at the left, the categories' tabs, elements such as
// the Style and Help buttons at the right end) and the active category's
// panels below. The ribbon owns every element put into it.
//
// Commands: clicking an element hands its command id to the execute
// function; the update pass asks the update function for the state of every
// element's command, shown or not, and applies it. The pass runs on a
// short timer and after each command.
//
// Key tips: pressing and releasing Alt shows each reachable element's key
// tip; typing one activates its element, Escape hides them.

#include "app/RibbonApplicationButton.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class CmdUI;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;
class RibbonCategory;
class RibbonElement;
class RibbonMainPanel;

class RibbonBar : public QWidget {
public:
    using Execute = std::function<void(int)>;
    using Update = std::function<CmdUI(int)>;

    explicit RibbonBar(QWidget* parent = nullptr);
    ~RibbonBar() override;

    void SetCommandHandlers(Execute execute, Update update);
    void ExecuteCommand(int id);
    // Gives every element the state of its command now.
    void UpdateCommandUI();

    // The application button (not owned) shown at the given size.
    void SetApplicationButton(RibbonApplicationButton* button, QSize size);
    RibbonApplicationButton* GetApplicationButton() const { return m_pAppButtonInfo; }
    QToolButton* GetApplicationToolButton() const { return m_pAppButton; }
    RibbonMainPanel* AddMainCategory(const QString& name, const QImage& smallStrip = QImage(),
                                     const QImage& largeStrip = QImage());
    RibbonMainPanel* GetMainPanel() const { return m_pMainPanel; }
    RibbonCategory* GetMainCategory() const { return m_pMainCategory; }

    RibbonCategory* AddCategory(const QString& name, const QImage& smallStrip = QImage(),
                                     const QImage& largeStrip = QImage());
    int GetCategoryCount() const { return int(m_categories.size()); }
    RibbonCategory* GetCategory(int index) const { return m_categories[size_t(index)]; }
    void SetActiveCategory(int index);
    int GetActiveCategory() const;
    QTabBar* GetTabBar() const { return m_pTabs; }

    // At the right end of the tab row, in the order added.
    void AddToTabs(RibbonElement* element);
    const std::vector<RibbonElement*>& GetTabElements() const { return m_tabElements; }

    // The quick-access row's commands; their pictures are the small images
    // of the main panel's elements with the same commands.
    void SetQuickAccessCommands(const std::vector<int>& ids);
    const std::vector<int>& GetQuickAccessCommands() const { return m_quickAccessIds; }
    QToolButton* GetQuickAccessButton(int id) const;

    // Every element: main panel, categories, tab row, with their sub-items.
    std::vector<RibbonElement*> GetAllElements() const;
    // The elements of a command, in that order.
    std::vector<RibbonElement*> FindAllByID(int id) const;
    RibbonElement* FindByID(int id) const;

    // Shows every element with its current images and settles the layout.
    void RecalcLayout();

    void ShowKeyTips(bool show);
    bool AreKeyTipsShown() const { return !m_keyTipLabels.empty(); }
    // The key tips reachable now with the widget each sits on.
    std::vector<std::pair<QString, QWidget*>> GetKeyTips() const;
    // Activates what the key tip names; false when none has it.
    bool ActivateKeyTip(const QString& keys);

    void OpenMainPanel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CollapsePanelsToFit();
    void RebuildQuickAccess();

    Execute m_execute;
    Update m_update;
    QTimer* m_pUpdateTimer;

    QHBoxLayout* m_pQuickAccess;
    std::vector<int> m_quickAccessIds;
    std::vector<QToolButton*> m_quickAccessButtons;

    QHBoxLayout* m_pTabRow;
    QToolButton* m_pAppButton;
    RibbonApplicationButton* m_pAppButtonInfo = nullptr;
    QTabBar* m_pTabs;
    std::vector<RibbonElement*> m_tabElements;
    QStackedWidget* m_pStack;

    RibbonCategory* m_pMainCategory = nullptr;
    RibbonMainPanel* m_pMainPanel = nullptr;
    std::vector<RibbonCategory*> m_categories;

    std::vector<QPointer<QLabel>> m_keyTipLabels;
    bool m_bAltAlone = false;
};
