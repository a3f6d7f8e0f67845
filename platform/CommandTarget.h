#pragma once
// Something that handles commands: a map from command ids to handlers and to
// update handlers, filled by the class's constructor (its message map).

#include "platform/CmdUI.h"

#include <functional>
#include <unordered_map>

class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    // Runs the handler of the command; false when this target has none.
    virtual bool OnCmdMsg(int id);
    // Runs the update handler of the command; false when this target has none.
    virtual bool OnUpdateCmdUI(CmdUI& cmdUI);

    bool HasHandler(int id) const { return m_handlers.count(id) != 0; }

protected:
    void OnCommand(int id, std::function<void()> handler);
    void OnUpdate(int id, std::function<void(CmdUI&)> update);
    // One handler for every id from first to last, given the id.
    void OnCommandRange(int first, int last, const std::function<void(int)>& handler);
    void OnUpdateRange(int first, int last, const std::function<void(CmdUI&)>& update);

private:
    std::unordered_map<int, std::function<void()>> m_handlers;
    std::unordered_map<int, std::function<void(CmdUI&)>> m_updates;
};
