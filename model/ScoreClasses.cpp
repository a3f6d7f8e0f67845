#include "model/ScoreClasses.h"

#include "model/NoteEx.h"
#include "model/TieEx.h"
#include "model/TunePage.h"

const ClassRegistry& ScoreClassRegistry()
{
    static const ClassRegistry registry{
        RUNTIME_CLASS(CTieEx),
        RUNTIME_CLASS(CTunePage),
        RUNTIME_CLASS(CNoteEx),
    };
    return registry;
}
