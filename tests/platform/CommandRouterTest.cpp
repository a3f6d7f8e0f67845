/*
 * Tests how CommandRouter walks a route, an ordered list of CommandTarget pointers that may hold
 * null, both to run a command and to work out whether it is enabled and checked. Each Target
 * registers handlers that append its name, and for ranges also the id, to a shared log string. The
 * log then shows which target ran and in what order.
 */
#include "platform/CommandRouter.h"
#include "platform/CommandTarget.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Target : public CommandTarget {
public:
    explicit Target(std::string name, std::string* log) : m_name(std::move(name)), m_log(log) {}
    void Handle(int id) { OnCommand(id, [this] { *m_log += m_name; }); }
    void Update(int id, bool enable, int check = 0)
    {
        OnUpdate(id, [enable, check](CmdUI& ui) {
            ui.Enable(enable);
            ui.SetCheck(check);
        });
    }
    void HandleRange(int first, int last)
    {
        // The range includes both ends: 102 is handled and 103 is not.
        OnCommandRange(first, last, [this](int id) { *m_log += m_name + std::to_string(id); });
    }

private:
    std::string m_name;
    std::string* m_log;
};

TEST(CommandRouter, FirstTargetWithAHandlerRunsIt)
{
    std::string log;
    Target view("view", &log), doc("doc", &log), app("app", &log);
    doc.Handle(1);
    app.Handle(1);
    app.Handle(2);
    // The null entry is passed over. Command 1 stops at the document before the application,
    // command 2 falls through to the application, and command 3 finds nobody, which leaves the log
    // as "docapp".
    const CommandRouter::Route route{&view, &doc, nullptr, &app};

    EXPECT_TRUE(CommandRouter::Execute(route, 1));
    EXPECT_TRUE(CommandRouter::Execute(route, 2));
    EXPECT_FALSE(CommandRouter::Execute(route, 3));
    EXPECT_EQ(log, "docapp");
}

TEST(CommandRouter, StateComesFromTheFirstUpdateHandlerElseFromWhetherAnyoneHandles)
{
    std::string log;
    Target view("view", &log), frame("frame", &log);
    view.Update(10, false);
    frame.Update(10, true, 1);  // behind the view's: not asked
    frame.Handle(11);           // handled, no update handler: enabled
    frame.Update(12, true, 1);  // update handler only: its word holds
    const CommandRouter::Route route{&view, &frame};

    EXPECT_FALSE(CommandRouter::Update(route, 10).IsEnabled());
    EXPECT_EQ(CommandRouter::Update(route, 10).GetCheck(), 0);
    EXPECT_TRUE(CommandRouter::Update(route, 11).IsEnabled());
    const CmdUI checked = CommandRouter::Update(route, 12);
    EXPECT_TRUE(checked.IsEnabled());
    EXPECT_EQ(checked.GetCheck(), 1);
    EXPECT_FALSE(CommandRouter::Update(route, 13).IsEnabled());  // nobody handles it
}

TEST(CommandRouter, RangeHandlerIsGivenTheId)
{
    std::string log;
    Target palette("p", &log);
    palette.HandleRange(100, 102);
    EXPECT_TRUE(CommandRouter::Execute({&palette}, 102));
    EXPECT_FALSE(CommandRouter::Execute({&palette}, 103));
    EXPECT_EQ(log, "p102");
}

}  // namespace
