#pragma once
// Keeps the process-wide abbreviation map of a test to itself: empty while
// the scope lasts, as it was once the scope ends.

#include "model/AbbreviationMap.h"

#include <map>

class AbbreviationMapScope {
public:
    AbbreviationMapScope() : m_saved(g_abbreviationMap) { g_abbreviationMap.clear(); }
    ~AbbreviationMapScope() { g_abbreviationMap = m_saved; }
    AbbreviationMapScope(const AbbreviationMapScope&) = delete;
    AbbreviationMapScope& operator=(const AbbreviationMapScope&) = delete;

private:
    std::map<AbbreviationType, CBarEx*> m_saved;
};
