#pragma once
// The popup menus the program shows at a point: each is registered once under
// a name and an id, built afresh when shown with every command's state from
// the command route, and answers the command chosen.

#include "platform/CmdUI.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QMenu;

class CContextMenuManager {
public:
    // A command (text and id), a separator (neither) or a submenu (text and items).
    struct Item {
        QString text;
        int id = 0;
        std::vector<Item> items;
    };
    using UpdateFunction = std::function<CmdUI(int id)>;
    // Shows a built menu at a screen point and answers the chosen command (0 none).
    using Chooser = std::function<int(QMenu& menu, QPoint screen)>;

    // False when the id is taken.
    bool AddMenu(const QString& name, int menuId, std::vector<Item> items);
    QString GetMenuName(int menuId) const;

    // Null for an unknown id.
    std::unique_ptr<QMenu> BuildMenu(int menuId, const UpdateFunction& update) const;
    // Shows the menu and answers the command chosen; 0 when none was or the id is unknown.
    int TrackPopupMenu(int menuId, QPoint screen, const UpdateFunction& update) const;

    // Replaces how menus are shown (tests choose without a window); null
    // restores the real menu.
    static void SetChooser(Chooser chooser);
    // The command id an action of a built menu carries.
    static int CommandOf(const class QAction& action);

private:
    struct Menu {
        QString name;
        std::vector<Item> items;
    };
    std::map<int, Menu> m_menus;
};
