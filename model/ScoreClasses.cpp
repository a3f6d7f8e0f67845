#include "model/ScoreClasses.h"

#include "model/TieEx.h"
#include "model/TunePage.h"

const ClassRegistry& ScoreClassRegistry()
{
    static const ClassRegistry registry{
        RUNTIME_CLASS(CTieEx),
        RUNTIME_CLASS(CTunePage),
    };
    return registry;
}
