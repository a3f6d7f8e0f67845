#pragma once
// The tokens the lexer of Bagpipe Music Writer files gives the parser. A
// movement keyword's token is its legacy note type id.

namespace BwwToken {

enum : int {
    kNone = -1,  // anything not recognised
    kStaveLine = 256,
    kBarLine = 257,
    kFirstNote = 279,  // LG_ LGr_ LGl_ LA_ ... HAl_: three forms per pitch
    kLastNote = 305,
    kFirstDot = 315,  // 'lg ... 'ha
    kLastDot = 323,
    kStartBar = 324,     // I!
    kStartRepeat = 325,  // I!''
    kEndBar = 326,       // !I
    kEndRepeat = 327,    // ''!I
    kLineEnd = 328,      // !t
    kTie = 330,
    kTriplet = 331,
    kFirstTimeSig = 332,  // 2_2 ... 12_8
    kLastNumericTimeSig = 342,
    kCommonTime = 343,
    kCutTime = 344,
    kFirstEnding = 345,
    kSecondEnding = 346,
    kEndingEnd = 347,
    kTieStart = 348,    // ^ts: the notes up to ^te are tied
    kLayoutOnly = 349,  // a symbol with no music in it (spacing, the chanter's key)
    kTieEnd = 350,      // ^te after ^ts
    kTripletStart = 351,
    kKeySharp = 352,  // sharpf or sharpc: the chanter's key at the head of a line
    kNumber = 353,
    kString = 354,
    kLeftOutMark = 355,      // segno, fine, da capo and the like
    kFirstGracenote = 360,   // a single gracenote on Low G; one token per pitch up to High A
    kLastGracenote = 368,
    kDone = 400,  // the end of the file
    // Two gracenotes in one symbol: this plus 10 x the first pitch index
    // plus the second (0 Low G ... 8 High A).
    kFirstDoubleGracenote = 500,
    kLastDoubleGracenote = 588,
    // The further movements, one token per row of their table.
    kFirstFurtherMovement = 2000,
};

// Whether a keyword's token is a named movement of the legacy types.
inline bool IsMovement(int token)
{
    return (token >= 40 && token <= 63) || (token >= 80 && token <= 102) || (token >= 104 && token <= 120) ||
           (token >= 133 && token <= 165);
}

inline bool IsNote(int token)
{
    return token >= kFirstNote && token <= kLastNote;
}

inline bool IsGracenote(int token)
{
    return token >= kFirstGracenote && token <= kLastGracenote;
}

inline bool IsDoubleGracenote(int token)
{
    return token >= kFirstDoubleGracenote && token <= kLastDoubleGracenote;
}

inline bool IsDot(int token)
{
    return token >= kFirstDot && token <= kLastDot;
}

inline bool IsTimeSignature(int token)
{
    return token >= kFirstTimeSig && token <= kCutTime;
}

}  // namespace BwwToken
