#pragma once
// Routes a command along the chain of targets that may handle it, in the
// order view, document, child frame, main frame, application (the caller
// lists the targets present; null entries are skipped). The first target with
// a handler runs it. A command's state comes from the first target with an
// update handler; with none, a command that some target handles is enabled
// and one that nobody handles is disabled.

#include "platform/CmdUI.h"

#include <vector>

class CommandTarget;

class CommandRouter {
public:
    using Route = std::vector<CommandTarget*>;

    // False when no target handles the command.
    static bool Execute(const Route& route, int id);
    static CmdUI Update(const Route& route, int id);
};
