#pragma once
// The abbreviation signs in use in the whole process. Each bar of a
// "Written" stave shows one sign; the sign's code is a key of the map while
// that bar exists, and its value is the bar of the same column in the
// "Played" stave (null when none). There are 13 signs, so at most 13
// abbreviation bars exist at a time.
//
// A code belongs to the written bar that claimed it, and is freed when that
// bar is destroyed, however it goes (its column deleted, or its area, page
// or document destroyed). Open documents share the 13 signs.

#include <array>
#include <cstdint>
#include <map>

class CBarEx;

using AbbreviationType = uint16_t;

// The 13 sign codes, in order of preference.
inline constexpr std::array<AbbreviationType, 13> kAbbreviationCodes = {
    0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5,
    0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB,
};

extern std::map<AbbreviationType, CBarEx*> g_abbreviationMap;

// The first code in order of preference that is not in use; 0 when all 13 are.
AbbreviationType FirstFreeAbbreviationCode();
// Whether the code is one of the 13 signs.
bool IsAbbreviationCode(int code);

// Enters the code for the written bar that shows it, with the played bar
// as its value; the code belongs to the written bar from then on.
void ClaimAbbreviation(AbbreviationType code, const CBarEx* writtenBar, CBarEx* playedBar);
// A bar is going: the codes it claimed are freed, and a code whose value
// it is keeps its key with no played bar.
void ForgetAbbreviationBar(const CBarEx* bar);
