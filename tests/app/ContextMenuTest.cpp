/*
 * Checks that context menus are built from registered item trees, that each entry's enabled and
 * checked state comes from a command route, and that the chosen command reaches the given target.
 * The fixture replaces the manager's chooser with a lambda. It records where the menu would show
 * and a flat text list of its top-level entries, then returns the preset choice, so no real popup
 * opens.
 */
#include "AppFixture.h"

#include "app/ContextMenuManager.h"
#include "view/TalvaskerrProView.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

// A widget that handles one command, as a view with a message map would.
class CuttingWidget : public QWidget, public CommandTarget {
public:
    // The handler counts its runs, so a test can tell whether showing or choosing a menu
    // dispatched the command.
    CuttingWidget() { OnCommand(57635, [this] { ++cuts; }); }
    int cuts = 0;
};

class ContextMenuTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        app = MakeApp();
        ASSERT_TRUE(app->InitInstance({}));
        // Separators are recorded as "-" and disabled entries gain " (off)", so one list
        // comparison checks order, text and state together.
        CContextMenuManager::SetChooser([this](QMenu& menu, QPoint screen) {
            shownAt = screen;
            for (QAction* action : menu.actions())
                shown.push_back(action->isSeparator() ? QStringLiteral("-")
                                                      : action->text() + (action->isEnabled() ? "" : " (off)"));
            return choice;
        });
    }
    void TearDown() override
    {
        // The chooser is set on the class rather than on app, so it is cleared here to keep a
        // lambda that captures this fixture from outliving the test.
        CContextMenuManager::SetChooser(nullptr);
        app.reset();
        AppTest::TearDown();
    }

    std::unique_ptr<CTalvaskerrProApp> app;
    QStringList shown;
    QPoint shownAt;
    // The chooser returns this value; a test sets it to a command id to act as the piper's pick.
    int choice = 0;
};

TEST_F(ContextMenuTest, ScoreViewMenuIsBuiltWithTheRouteStates)
{
    EXPECT_EQ(app->GetContextMenuManager().GetMenuName(IDR_CONTEXT_MENU), QStringLiteral("Edit"));
    CuttingWidget target;
    Hooks::AppServices().ShowPopupMenu(IDR_CONTEXT_MENU, 40, 50, &target);
    EXPECT_EQ(shownAt, QPoint(40, 50));
    EXPECT_EQ(shown, (QStringList{"Cu&t\tCtrl+X", "Copy\tCtrl+C (off)", "&Paste\tCtrl+V (off)", "-",
                                  "&Group (off)", "&Ungroup (off)", "&Tie Notes (off)", "&Dot Note (off)",
                                  "&Cut Note (off)", "-", "Bars", "-", "Text Alignment", "-", "Delete (off)",
                                  "Other Actions", "Properties (off)"}));
    // Building the menu only asked the route for states: the enabled first entry did not run the
    // target's handler.
    EXPECT_EQ(target.cuts, 0);
}

TEST_F(ContextMenuTest, ChosenCommandGoesToTheTargetFirst)
{
    CuttingWidget target;
    // The chooser answers with this id as if it were picked, and the target's handler runs for it.
    choice = 57635;
    Hooks::AppServices().ShowPopupMenu(IDR_CONTEXT_MENU, 0, 0, &target);
    EXPECT_EQ(target.cuts, 1);

    // An unknown menu shows nothing.
    shown.clear();
    // No menu is registered under this id, so the chooser is never reached and shown stays empty.
    Hooks::AppServices().ShowPopupMenu(4711, 0, 0, &target);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(target.cuts, 1);
}

TEST(ContextMenuManager, SubmenusAndChecksAreBuilt)
{
    CContextMenuManager manager;
    using Item = CContextMenuManager::Item;
    ASSERT_TRUE(manager.AddMenu(QStringLiteral("M"), 1,
                                {Item{QStringLiteral("Sub"), 0, {Item{QStringLiteral("A"), 10, {}}}},
                                 Item{QStringLiteral("B"), 11, {}}}));
    // An id that is already registered is refused, whatever name comes with it.
    EXPECT_FALSE(manager.AddMenu(QStringLiteral("Again"), 1, {}));
    // The callback enables only id 10 and checks only id 11, so A in the submenu is on while B is
    // off yet checked.
    const auto menu = manager.BuildMenu(1, [](int id) {
        CmdUI state(id);
        state.Enable(id == 10);
        state.SetCheck(id == 11 ? 1 : 0);
        return state;
    });
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    // An item with children becomes an action that carries a submenu.
    QMenu* sub = menu->actions()[0]->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(CContextMenuManager::CommandOf(*sub->actions()[0]), 10);
    EXPECT_TRUE(sub->actions()[0]->isEnabled());
    EXPECT_FALSE(menu->actions()[1]->isEnabled());
    EXPECT_TRUE(menu->actions()[1]->isChecked());
}

}  // namespace
