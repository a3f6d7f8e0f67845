#include "model/AbbreviationMap.h"

std::map<AbbreviationType, CBarEx*> g_abbreviationMap;

AbbreviationType FirstFreeAbbreviationCode()
{
    for (AbbreviationType code : kAbbreviationCodes) {
        if (!g_abbreviationMap.count(code))
            return code;
    }
    return 0;
}
