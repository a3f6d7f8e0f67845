/*
 * Keeps two maps from command id to handler, filled by the protected registration calls. A later
 * registration for the same id replaces the earlier one. The lookups run whichever entry they
 * find, and answer false when there is none.
 */
#include "platform/CommandTarget.h"

bool CommandTarget::OnCmdMsg(int id)
{
    const auto it = m_handlers.find(id);
    if (it == m_handlers.end())
        return false;
    // A copy: the handler may change this target's map while it runs.
    const std::function<void()> handler = it->second;
    handler();
    return true;
}

bool CommandTarget::OnUpdateCmdUI(CmdUI& cmdUI)
{
    const auto it = m_updates.find(cmdUI.m_nID);
    if (it == m_updates.end())
        return false;
    it->second(cmdUI);
    return true;
}

void CommandTarget::OnCommand(int id, std::function<void()> handler)
{
    m_handlers[id] = std::move(handler);
}

void CommandTarget::OnUpdate(int id, std::function<void(CmdUI&)> update)
{
    m_updates[id] = std::move(update);
}

void CommandTarget::OnCommandRange(int first, int last, const std::function<void(int)>& handler)
{
    for (int id = first; id <= last; ++id)
        m_handlers[id] = [handler, id] { handler(id); };
}

void CommandTarget::OnUpdateRange(int first, int last, const std::function<void(CmdUI&)>& update)
{
    for (int id = first; id <= last; ++id)
        m_updates[id] = update;
}
