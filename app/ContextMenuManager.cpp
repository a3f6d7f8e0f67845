/*
 * Keeps the registered menus in a map by id and turns a menu's item tree into a fresh QMenu each
 * time it is built. Every command action stores its id in a dynamic property and takes its enabled
 * and checked state from the update function. TrackPopupMenu shows the built menu through the
 * process-wide chooser, or through QMenu::exec when none is set, and reads the id back from the
 * chosen action.
 */
#include "app/ContextMenuManager.h"

#include <QAction>
#include <QMenu>

namespace {
const char* const kCommandProperty = "tvqCommand";

// A function-local static, so the chooser set through SetChooser is shared by every manager and is
// created on first use.
CContextMenuManager::Chooser& CurrentChooser()
{
    static CContextMenuManager::Chooser chooser;
    return chooser;
}

int ShowMenu(QMenu& menu, QPoint screen)
{
    const QAction* chosen = menu.exec(screen);
    // exec answers null when the menu is dismissed, and that is reported as command 0.
    return chosen ? CContextMenuManager::CommandOf(*chosen) : 0;
}

void AddItems(QMenu& menu, const std::vector<CContextMenuManager::Item>& items,
              const CContextMenuManager::UpdateFunction& update)
{
    for (const CContextMenuManager::Item& item : items) {
        // An item with children is a submenu even if it also has an id. Only a childless item with
        // id 0 is a separator.
        if (!item.items.empty()) {
            AddItems(*menu.addMenu(item.text), item.items, update);
        } else if (item.id == 0) {
            menu.addSeparator();
        } else {
            QAction* action = menu.addAction(item.text);
            action->setProperty(kCommandProperty, item.id);
            const CmdUI state = update ? update(item.id) : CmdUI(item.id);
            action->setEnabled(state.IsEnabled());
            // Only a nonzero check makes the action checkable, so an unchecked command shows no
            // check box at all.
            if (state.GetCheck() != 0) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
    }
}
}  // namespace

bool CContextMenuManager::AddMenu(const QString& name, int menuId, std::vector<Item> items)
{
    // emplace leaves an existing entry untouched and reports false for a duplicate id, so the
    // first registration wins.
    return m_menus.emplace(menuId, Menu{name, std::move(items)}).second;
}

QString CContextMenuManager::GetMenuName(int menuId) const
{
    const auto it = m_menus.find(menuId);
    return it == m_menus.end() ? QString() : it->second.name;
}

std::unique_ptr<QMenu> CContextMenuManager::BuildMenu(int menuId, const UpdateFunction& update) const
{
    const auto it = m_menus.find(menuId);
    if (it == m_menus.end())
        return nullptr;
    auto menu = std::make_unique<QMenu>(it->second.name);
    AddItems(*menu, it->second.items, update);
    return menu;
}

int CContextMenuManager::TrackPopupMenu(int menuId, QPoint screen, const UpdateFunction& update) const
{
    std::unique_ptr<QMenu> menu = BuildMenu(menuId, update);
    if (!menu)
        return 0;
    const Chooser& chooser = CurrentChooser();
    return chooser ? chooser(*menu, screen) : ShowMenu(*menu, screen);
}

void CContextMenuManager::SetChooser(Chooser chooser)
{
    CurrentChooser() = std::move(chooser);
}

int CContextMenuManager::CommandOf(const QAction& action)
{
    return action.property(kCommandProperty).toInt();
}
