/*
 * Execute stops at the first target that runs the command. Update tries update handlers in route
 * order. When none exists, a command is enabled exactly when some target has a handler for it.
 */
#include "platform/CommandRouter.h"

#include "platform/CommandTarget.h"

bool CommandRouter::Execute(const Route& route, int id)
{
    for (CommandTarget* target : route)
        if (target && target->OnCmdMsg(id))
            return true;
    return false;
}

CmdUI CommandRouter::Update(const Route& route, int id)
{
    CmdUI cmdUI(id);
    for (CommandTarget* target : route)
        if (target && target->OnUpdateCmdUI(cmdUI))
            return cmdUI;
    bool handled = false;
    for (CommandTarget* target : route)
        handled = handled || (target && target->HasHandler(id));
    cmdUI.Enable(handled);
    return cmdUI;
}
