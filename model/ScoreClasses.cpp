/*
 * Builds the registry of every class a score file may name, with one run-time class entry for each
 * score type, from the tie to the repeat ending.
 */
#include "model/ScoreClasses.h"

#include "model/AbbreviationArea.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/ImageArea.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TieEx.h"
#include "model/TunePage.h"

const ClassRegistry& ScoreClassRegistry()
{
    // A function-local static: it is built on the first call only, and every later call answers
    // that same registry. A new score class has to be added to this list so that its records can
    // be named.
    static const ClassRegistry registry{
        RUNTIME_CLASS(CTieEx),
        RUNTIME_CLASS(CTunePage),
        RUNTIME_CLASS(CNoteEx),
        RUNTIME_CLASS(CNoteGroupEx),
        RUNTIME_CLASS(CFixedNoteGroup),
        RUNTIME_CLASS(CBarEx),
        RUNTIME_CLASS(CBarConfig),
        RUNTIME_CLASS(CStave),
        RUNTIME_CLASS(CStaveGroup),
        RUNTIME_CLASS(CStaveArea),
        RUNTIME_CLASS(CAbbreviationArea),
        RUNTIME_CLASS(CTextArea),
        RUNTIME_CLASS(CImageArea),
        RUNTIME_CLASS(CRepeatTiming),
    };
    return registry;
}
