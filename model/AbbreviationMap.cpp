/*
 * Keeps two maps keyed by sign code in step: the public one from code to played bar, and a private
 * one from code to the written bar that claimed it. A claim writes both. When a bar goes, the
 * codes it claimed leave both maps, and any code whose played bar it was keeps its key with a null
 * value.
 */
#include "model/AbbreviationMap.h"

#include <algorithm>

std::map<AbbreviationType, CBarEx*> g_abbreviationMap;

namespace {
// The written bar that claimed each code.
std::map<AbbreviationType, const CBarEx*> g_owners;
}  // namespace

AbbreviationType FirstFreeAbbreviationCode()
{
    for (AbbreviationType code : kAbbreviationCodes) {
        if (!g_abbreviationMap.count(code))
            return code;
    }
    // 0 is not one of the 13 codes, so callers can tell it from a sign.
    return 0;
}

bool IsAbbreviationCode(int code)
{
    return std::find(kAbbreviationCodes.begin(), kAbbreviationCodes.end(), code) != kAbbreviationCodes.end();
}

void ClaimAbbreviation(AbbreviationType code, const CBarEx* writtenBar, CBarEx* playedBar)
{
    g_abbreviationMap[code] = playedBar;
    g_owners[code] = writtenBar;
}

void ForgetAbbreviationBar(const CBarEx* bar)
{
    if (!bar)
        return;
    for (auto it = g_owners.begin(); it != g_owners.end();) {
        if (it->second == bar) {
            g_abbreviationMap.erase(it->first);
            it = g_owners.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& entry : g_abbreviationMap) {
        if (entry.second == bar)
            entry.second = nullptr;
    }
}
