#pragma once
// The classes a score file (and the play-only export) may hold, by the names
// the format stores. Each score class joins here when it is built.

#include "platform/Serializable.h"

const ClassRegistry& ScoreClassRegistry();
