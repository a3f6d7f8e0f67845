#include "document/ImportBMW.h"

#include "document/PipeDoc.h"
#include "platform/Ui.h"
#include "platform/Windows1252.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

struct KeywordRow {
    const char* keyword;
    int token;
};

// The keyword table in insertion order; a later row with the same keyword
// wins because look-up runs from the last entry down.
constexpr KeywordRow kKeywords[] = {
    {"strlg", 90},
    {"strb", 98},
    {"strc", -1},
    {"strd", 95},
    {"stre", -1},
    {"strf", -1},
    {"strhg", -1},
    {"strha", 31},
    {"dblg", 40},
    {"tdblg", 41},
    {"hdblg", 42},
    {"dbla", 43},
    {"tdbla", 44},
    {"hdbla", 45},
    {"dbb", 46},
    {"tdbb", 47},
    {"hdbb", 48},
    {"dbc", 49},
    {"tdbc", 50},
    {"hdbc", 51},
    {"dbd", 52},
    {"tdbd", 53},
    {"hdbd", 54},
    {"dbe", 55},
    {"tdbe", 56},
    {"hdbe", 57},
    {"dbf", 58},
    {"tdbf", 59},
    {"hdbf", 60},
    {"dbhg", 61},
    {"dbha", 63},
    {"thrd", 80},
    {"thr", 80},
    {"lhstd", 81},
    {"lstd", 81},
    {"tar", 84},
    {"tarb", 85},
    {"tad", 85},
    {"grp", 83},
    {"grpb", 82},
    {"hgrpb", 82},
    {"hgrpc", 82},
    {"bub", 82},
    {"gbr", 86},
    {"abr", 87},
    {"brl", 88},
    {"bubly", 91},
    {"hub", 91},
    {"hbubly", 92},
    {"lhub", 92},
    {"lgstd", 95},
    {"ltstd", 104},
    {"gstd", 96},
    {"tstd", 97},
    {"hstd", 105},
    {"std", 105},
    {"gstc", 106},
    {"tstc", 107},
    {"hstc", 108},
    {"stc", 108},
    {"gstb", 98},
    {"tstb", 109},
    {"hstb", 99},
    {"stb", 99},
    {"pele", 110},
    {"tpele", 111},
    {"hpele", 112},
    {"lpeld", 113},
    {"ltpeld", 114},
    {"peld", 100},
    {"tpeld", 115},
    {"hpeld", 105},
    {"pelc", 101},
    {"tpelc", 116},
    {"hpelc", 108},
    {"pelb", 102},
    {"tpelb", 117},
    {"heplb", 118},
    {"hgrpb", 147},
    {"bgrp", 147},
    {"hgrpc", 146},
    {"cgrp", 146},
    {"ggrbp", 157},
    {"gbgrp", 157},
    {"ggrpc", 158},
    {"gcgrp", 158},
    {"tgrpb", 162},
    {"tbgrp", 162},
    {"tgrpc", 163},
    {"tcgrp", 163},
    {"dbstf", 164},
    {"dstf", 164},
    {"dbsthg", 165},
    {"dsthg", 165},
    {"LG_", 279},
    {"LGr_", 280},
    {"LGl_", 281},
    {"LA_", 282},
    {"LAr_", 283},
    {"LAl_", 284},
    {"B_", 285},
    {"Br_", 286},
    {"Bl_", 287},
    {"C_", 288},
    {"Cr_", 289},
    {"Cl_", 290},
    {"D_", 291},
    {"Dr_", 292},
    {"Dl_", 293},
    {"E_", 294},
    {"Er_", 295},
    {"El_", 296},
    {"F_", 297},
    {"Fr_", 298},
    {"Fl_", 299},
    {"HG_", 300},
    {"HGr_", 301},
    {"HGl_", 302},
    {"HA_", 303},
    {"HAr_", 304},
    {"HAl_", 305},
    {"gg", 309},
    {"dg", 310},
    {"eg", 311},
    {"tg", 312},
    {"'lg", 315},
    {"'la", 316},
    {"'b", 317},
    {"'c", 318},
    {"'d", 319},
    {"'e", 320},
    {"'f", 321},
    {"'hg", 322},
    {"'ha", 323},
    {"I!", 324},
    {"I!''", 325},
    {"!I", 326},
    {"''!I", 327},
    {"!t", 328},
    {"^tl", 330},
    {"^3", 331},
    {"2_2", 332},
    {"3_2", 333},
    {"2_4", 334},
    {"3_4", 335},
    {"4_4", 336},
    {"5_4", 337},
    {"6_4", 338},
    {"7_4", 339},
    {"6_8", 340},
    {"9_8", 341},
    {"12_8", 342},
    {"_'", 347},
};

bool IsLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool IsLineEnd(int c)
{
    return c == '\r' || c == '\n' || c == -1;
}

// A note value written with more digits than any real value saturates here.
constexpr int kLargestValue = 1000000;

constexpr qint64 kReadChunk = 64 * 1024;

}  // namespace

CImportBMW::CImportBMW(QIODevice* file_, CPipeDoc* document_) : file(file_), document(document_)
{
    InsertKeywords();
}

CImportBMW::~CImportBMW() = default;

void CImportBMW::InsertKeywords()
{
    for (const KeywordRow& row : kKeywords)
        Insert(QByteArray(row.keyword), row.token);
}

int CImportBMW::CodeForValue(int value, bool beamed)
{
    switch (value) {
    case 2: return 1;
    case 4: return beamed ? 1 : 2;
    case 8: return beamed ? 2 : 3;
    case 16: return beamed ? 3 : 4;
    case 32: return 4;
    default: return 2;
    }
}

// ---------------------------------------------------------------- characters

int CImportBMW::GetChar()
{
    if (pushedBack != -2) {
        const int c = pushedBack;
        pushedBack = -2;
        return c;
    }
    if (inPos >= inBuffer.size()) {
        if (atEnd || !file)
            return -1;
        inBuffer = file->read(kReadChunk);
        inPos = 0;
        if (inBuffer.isEmpty()) {
            atEnd = true;
            return -1;
        }
    }
    return static_cast<unsigned char>(inBuffer[inPos++]);
}

void CImportBMW::UngetChar(int c)
{
    pushedBack = c;
}

bool CImportBMW::AppendLexeme(int c, const char* message)
{
    const auto n = std::strlen(lexbuf.data());
    if (n + 1 >= lexbuf.size()) {
        Stop(QString::fromLatin1(message));
        return false;
    }
    lexbuf[n] = char(c);
    lexbuf[n + 1] = '\0';
    return true;
}

// ---------------------------------------------------------------- lexer

int CImportBMW::Lexan()
{
    for (;;) {
        if (stopped)
            return kDone;
        const int c = GetChar();
        if (c == -1)
            return kDone;
        if (c == ' ' || c == '\t')
            continue;
        switch (c) {
        case '&':
            ++lineNumber;
            return kStaveLine;
        case '_': {
            const int d = GetChar();
            if (d == '\'')
                return kEndingEnd;
            UngetChar(d);
            return kNone;
        }
        case '^': {
            const int d = GetChar();
            if (d == '3') {
                // "^3" with its trailing character, and one more after a letter.
                const int e = GetChar();
                if (IsLetter(e))
                    GetChar();
                else if (e == -1)
                    UngetChar(e);
                return kTriplet;
            }
            if (d == 't') {
                const int e = GetChar();
                if (e == 'b' || e == 'c' || e == 'd' || e == 'e' || e == 'f')
                    return kTie;
                if (e == 'h' || e == 'l') {
                    const int f = GetChar();
                    if (f == 'a' || f == 'g')
                        return kTie;
                    UngetChar(f);
                    return kNone;
                }
                UngetChar(e);
                return kNone;
            }
            UngetChar(d);
            return kNone;
        }
        case 'I': {
            const int d = GetChar();
            if (d != '!')
                continue;  // both skipped
            const int e = GetChar();
            if (e == '\'') {
                const int f = GetChar();
                if (f == '\'')
                    return kStartRepeat;
                UngetChar(f);
                return kNone;
            }
            UngetChar(e);
            return kStartBar;
        }
        case '!': {
            const int d = GetChar();
            if (d == 'I')
                return kEndBar;
            if (d == 't')
                return kLineEnd;
            UngetChar(d);
            return kBarLine;
        }
        case '\'': {
            const int d = GetChar();
            if (IsDigit(d)) {
                if (d != '1' && d != '2') {
                    UngetChar(d);  // the quote is dropped
                    continue;
                }
                tokenval = 0;
                const int e = GetChar();
                if (IsDigit(e))
                    tokenval = e - '0';
                else
                    UngetChar(e);
                return d == '1' ? kFirstEnding : kSecondEnding;
            }
            if (d == '\'') {
                const int e = GetChar();
                if (e == '!') {
                    const int f = GetChar();
                    if (f == 'I')
                        return kEndRepeat;
                    UngetChar(f);
                    return kNone;
                }
                UngetChar(e);
                return kNone;
            }
            if (IsLetter(d)) {
                switch (d) {
                case 'b': return 317;
                case 'c': return 318;
                case 'd': return 319;
                case 'e': return 320;
                case 'f': return 321;
                case 'l':
                case 'h': {
                    const int e = GetChar();
                    if (e == 'g')
                        return d == 'l' ? 315 : 322;
                    if (e == 'a')
                        return d == 'l' ? 316 : 323;
                    if (e != -1)
                        UngetChar(e);
                    return kNone;
                }
                default: continue;  // skipped
                }
            }
            if (d == -1)
                continue;
            UngetChar(d);
            return kNone;
        }
        case '"':
            return LexQuotedString();
        default:
            if (IsDigit(c))
                return LexDigits(c);
            if (IsLetter(c))
                return LexWord(c);
            tokenval = -1;
            continue;
        }
    }
}

int CImportBMW::LexQuotedString()
{
    headerTag = 'X';
    lexbuf[0] = '\0';
    int length = 0;
    bool tooLong = false;
    int c = GetChar();
    while (c != '"' && !IsLineEnd(c)) {
        if (length < kLexBufferSize - 1) {
            lexbuf[length++] = char(c);
            lexbuf[length] = '\0';
        } else if (!tooLong) {
            // The text keeps its first 127 characters; the rest of the
            // string is passed over so that the file stays in step.
            tooLong = true;
            Error(QStringLiteral("title error"));
        }
        c = GetChar();
    }
    if (c != '"') {
        UngetChar(c);
        return kString;
    }
    // The rest of the line up to "(" and the tag letter after it.
    c = GetChar();
    while (!IsLineEnd(c) && c != '(')
        c = GetChar();
    if (c == '(') {
        c = GetChar();
        if (c == 'T' || c == 'M' || c == 'Y')
            headerTag = char(c);
    }
    UngetChar(c);
    return kString;
}

int CImportBMW::LexDigits(int first)
{
    lexbuf[0] = '\0';
    int c = first;
    while (IsDigit(c) || c == '_') {
        if (!AppendLexeme(c, "lexer error"))
            return kDone;
        c = GetChar();
    }
    UngetChar(c);
    const int entry = Lookup(QByteArray(lexbuf.data()));
    return entry != 0 ? symtable[entry].token : kNumber;
}

int CImportBMW::LexWord(int first)
{
    lexbuf[0] = '\0';
    int c = first;
    bool endsInUnderscore = false;
    for (;;) {
        if (!AppendLexeme(c, "lexer error"))
            return kDone;
        if (c == '_') {
            endsInUnderscore = true;
            break;
        }
        c = GetChar();
        if (!IsLetter(c) && !IsDigit(c) && c != '_')
            break;
    }
    const QByteArray text(lexbuf.data());

    if (text == "C_") {
        const int d = GetChar();
        UngetChar(d);
        if (!IsDigit(d))
            return kCutTime;
    } else if (text == "C") {
        // c is the character after the text: common time unless a digit.
        UngetChar(c);
        return IsDigit(c) ? kNone : kCommonTime;
    } else if (!endsInUnderscore) {
        UngetChar(c);
    }

    const int entry = Lookup(text);
    if (entry == 0)
        return kNone;
    if (endsInUnderscore) {
        // A note keyword: its value follows; with none the value stays unset.
        tokenval = -1;
        int d = GetChar();
        if (IsDigit(d)) {
            int value = 0;
            int digits = 0;
            while (IsDigit(d)) {
                if (++digits >= kLexBufferSize) {
                    Stop(QStringLiteral("lexer error"));
                    return kDone;
                }
                value = std::min(value * 10 + (d - '0'), kLargestValue);
                d = GetChar();
            }
            tokenval = value;
        }
        UngetChar(d);
    }
    return symtable[entry].token;
}

int CImportBMW::Lookup(const QByteArray& lexeme) const
{
    for (int p = lastentry; p > 0; --p) {
        if (std::strcmp(&lexemes[symtable[p].lexeme], lexeme.constData()) == 0)
            return p;
    }
    return 0;
}

int CImportBMW::Insert(const QByteArray& lexeme, int token)
{
    const int length = int(lexeme.size());
    if (lastentry + 1 >= kSymbolTableSize) {
        Stop(QStringLiteral("symbol table full"));
        return 0;
    }
    if (lastchar + 1 + length >= kLexemeSize) {
        Stop(QStringLiteral("lexemes array full"));
        return 0;
    }
    ++lastentry;
    symtable[lastentry].token = token;
    symtable[lastentry].lexeme = lastchar + 1;
    std::copy(lexeme.begin(), lexeme.end(), lexemes.begin() + lastchar + 1);
    lastchar += length + 1;
    lexemes[lastchar] = '\0';
    return lastentry;
}

void CImportBMW::Match(int token)
{
    if (lookahead != token) {
        Error(QStringLiteral("token misMatch"));
        return;
    }
    lastMatched = token;
    lookahead = Lexan();
}

QString CImportBMW::MatchString()
{
    const QString text = DecodeWindows1252(QByteArray(lexbuf.data()));
    Match(kString);
    return text;
}

void CImportBMW::Error(const QString& message)
{
    error = 1;
    errorText = QStringLiteral("Error on line %1: %2 \n tokenval = %3").arg(lineNumber).arg(message).arg(tokenval);
    CPipeDoc::ShowMessage(errorText, false);
}

void CImportBMW::Stop(const QString& message)
{
    Error(message);
    stopped = true;
}

// ---------------------------------------------------------------- parser

void CImportBMW::ResetParseState()
{
    partNumber = 1;
    lineIndex = 1;
    barInLine = 1;
    barIndex = -1;
    symbolIndex = 0;
    barLineCount = 0;
    lineShape = 2;
    hasEndings = 0;
    repeatAtEnd = 0;
    firstEndingOpen = 0;
    secondEndingOpen = 0;
    error = 0;
    stopped = false;
    lineNumber = 0;
    tokenval = -1;
    partsBuilt = 0;
}

void CImportBMW::ClearNoteBuffer()
{
    for (auto& bar : noteBuffer)
        bar.fill(SymbolRecord{});
}

bool CImportBMW::Import()
{
    ResetParseState();
    ClearNoteBuffer();
    lookahead = Lexan();

    if (lookahead == kString) {
        // BMW: type, title, composer and one more string, in a row.
        QString* texts[] = {&typeString, &titleString, &composerString};
        for (QString* text : texts) {
            *text = MatchString();
            if (lookahead != kString) {
                Ui::Get().AppMessageBox(QStringLiteral("Invalid BMW file!"), MB_OK | MB_ICONEXCLAMATION);
                return false;
            }
        }
        MatchString();
    } else {
        // BWW: the strings tagged T, M and Y, then the first stave line.
        int kept = 0;
        while (kept < 3) {
            while (lookahead != kString && lookahead != kDone)
                lookahead = Lexan();
            if (lookahead == kDone)
                break;
            const char tag = headerTag;
            const QString text = MatchString();
            // The token after the string (its tag letter) is passed over;
            // a string straight after an untagged one is kept for the next round.
            if (lookahead != kString)
                lookahead = Lexan();
            if (text.contains(QStringLiteral("Converted")))
                continue;
            QString* target = tag == 'T' ? &titleString : tag == 'M' ? &composerString : tag == 'Y' ? &typeString
                                                                                                    : nullptr;
            if (target) {
                *target = text;
                ++kept;
            }
        }
        while (lookahead != kStaveLine && lookahead != kDone)
            lookahead = Lexan();
        if (lookahead == kDone && !stopped) {
            Ui::Get().AppMessageBox(QStringLiteral("Invalid BWW file!"), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    if (stopped)
        return false;

    if (typeString.isEmpty())
        typeString = QStringLiteral("Unknown");
    document->titleText.text = titleString;
    document->typeText.text = typeString;
    document->composerText.text = composerString;

    while (lookahead != kDone && !stopped && !error) {
        if (lookahead != kStaveLine) {
            lookahead = Lexan();
            continue;
        }
        StaveLine();
        TimeSignature();
        Bars();
    }
    if (error)
        return false;
    if (partsBuilt == 0) {
        // Nothing would be imported: say so rather than show an empty score.
        CPipeDoc::ShowMessage(QStringLiteral("No complete part of a tune was found in the file."), false);
        return false;
    }
    return true;
}

void CImportBMW::StaveLine()
{
    Match(kStaveLine);
    // A short stave line continues the line before it.
    if (barLineCount > 0 && barCounts[partIndex] < 4)
        return;
    if (partIndex + 1 >= kLineCount) {
        Stop(QStringLiteral("too many lines of music"));
        return;
    }
    ++partIndex;
}

void CImportBMW::TimeSignature()
{
    static const char* const kCharacters[] = {"!", "+", "\"", "#", "$", "%", ")", "*", "&", "'", "(", ".", "-"};
    if (IsTimeSignature(lookahead)) {
        const int token = lookahead;
        timeSignatureText = QString::fromLatin1(kCharacters[token - kFirstTimeSig]);
        Match(token);
    }
    if (!timeSignatureText.isEmpty())
        document->timeSignatureText = timeSignatureText;
}

void CImportBMW::Bars()
{
    while (lookahead != kDone && !stopped) {
        const int barLine = BarLine();
        if (barLine == kEndBar || barLine == kEndRepeat || barLine == kLineEnd)
            return;
        ParseRepeatTiming();
        Bar();
    }
}

int CImportBMW::BarLine()
{
    const int token = lookahead;
    switch (token) {
    case kStartBar:
    case kStartRepeat:
        Match(token);
        break;
    case kBarLine:
        if (lastMatched != kStaveLine)  // a bar line right after "&" opens the line
            ++barLineCount;
        Match(token);
        break;
    case kEndBar:
    case kEndRepeat: {
        const int before = lastMatched;
        Match(token);
        if (token == kEndRepeat)
            repeatAtEnd = 1;
        ++barLineCount;
        // A first-time ending just closed: the part goes on to its second time.
        const bool firstTimeJustClosed = before == kEndingEnd && endingCount > 0 &&
                                         endings[endingCount - 1].type == 1 && secondEndingOpen == 0;
        if (!firstTimeJustClosed && barLineCount >= 2)
            BuildLine();
        break;
    }
    case kLineEnd:
        Match(token);
        ++barLineCount;
        if (barLineCount % 2 == 1 && lineShape == 2)
            lineShape = 0;
        if ((lineShape == 0 && barLineCount >= 9) || (lineShape == 2 && barLineCount >= 8)) {
            repeatAtEnd = 0;
            BuildLine();
        }
        break;
    default:
        break;
    }
    return token;
}

void CImportBMW::ParseRepeatTiming()
{
    if (lookahead != kFirstEnding && lookahead != kSecondEnding)
        return;
    if (endingCount >= kEndingCount) {
        Stop(QStringLiteral("too many repeat endings"));
        return;
    }
    EndingRecord& record = endings[endingCount];
    const bool first = lookahead == kFirstEnding;
    record.type = first ? 1 : 2;
    record.partNumber = partNumber;
    record.partIndex = partIndex;
    (first ? firstEndingOpen : secondEndingOpen) = 1;
    Match(lookahead);
}

void CImportBMW::Bar()
{
    if (barIndex + 1 >= kBarsPerPart) {
        Stop(QStringLiteral("too many bars in one part"));
        return;
    }
    ++barIndex;
    symbolIndex = 0;
    ++barCounts[partIndex];
    do {
        Symbol();
        if (stopped)
            return;
        if (lookahead >= kFirstTimeSig && lookahead <= kLastNumericTimeSig)
            TimeSignature();
        if (lookahead == kEndingEnd) {
            // Only an ending that is open and not yet closed is closed.
            if (endingCount < kEndingCount) {
                const int type = endings[endingCount].type;
                if ((firstEndingOpen != 0 && type == 1) || (secondEndingOpen != 0 && type == 2))
                    ++endingCount;
            }
            Match(kEndingEnd);
        }
    } while (lookahead != kDone && lookahead != kBarLine && lookahead != kEndBar && lookahead != kEndRepeat &&
             lookahead != kLineEnd);
}

bool CImportBMW::IsMovement(int token) const
{
    return (token >= 40 && token <= 63) || (token >= 80 && token <= 88) || token == 91 || token == 92 ||
           (token >= 95 && token <= 102) || (token >= 104 && token <= 120) || (token >= 162 && token <= 165);
}

CImportBMW::SymbolRecord* CImportBMW::NextRecord()
{
    if (symbolIndex >= kSymbolsPerBar) {
        Stop(QStringLiteral("too many symbols in one bar"));
        return nullptr;
    }
    SymbolRecord* record = &noteBuffer[barIndex][symbolIndex];
    record->beamed = 0;
    record->joined = 0;
    record->dotted = 0;
    return record;
}

void CImportBMW::Symbol()
{
    const int token = lookahead;
    SymbolRecord* const bar = noteBuffer[barIndex].data();

    if (IsMovement(token)) {
        SymbolRecord* record = NextRecord();
        if (!record)
            return;
        record->code = token;
        record->pitch = CNote::PitchForType(token, 0);
    } else if (token >= kFirstNote && token <= kLastNote) {
        SymbolRecord* record = NextRecord();
        if (!record)
            return;
        const int index = token - kFirstNote;
        const int form = index % 3;  // 0 plain, 1 right-beamed, 2 left-beamed
        record->pitch = 19 + index / 3;
        record->beamed = form != 0 ? 1 : 0;
        record->beamStart = form == 1 ? 1 : 0;
        record->code = CodeForValue(tokenval, form != 0);
    } else if (token >= kFirstGracenote && token <= kLastGracenote) {
        SymbolRecord* record = NextRecord();
        if (!record)
            return;
        static constexpr int kGracePitch[] = {26, 23, 24, 27};  // gg dg eg tg
        record->code = 30;
        record->beamed = 0;
        record->pitch = kGracePitch[token - kFirstGracenote];
    } else {
        if (token >= kFirstDot && token <= kLastDot) {
            if (symbolIndex > 0)
                bar[symbolIndex - 1].dotted = 1;
        } else if (token == kTie) {
            if (symbolIndex > 0)
                bar[symbolIndex - 1].joined = 1;
        } else if (token == kTriplet) {
            if (symbolIndex > 2) {
                for (int s = symbolIndex - 3; s < symbolIndex; ++s)
                    bar[s].joined = 1;
            }
        } else if (token == kBarLine) {
            return;  // the bar ends
        }
        Match(token);
        return;
    }
    ++symbolIndex;
    Match(token);
}

// ---------------------------------------------------------------- parts

void CImportBMW::BuildLine()
{
    const int nBars = barIndex + 1;
    int adjusted = nBars;
    int firstEnding = -1;
    const int endingsSeen = std::min(endingCount, kEndingCount);

    for (int i = 0; i < endingsSeen; ++i) {
        if (endings[i].partNumber == partNumber && endings[i].type == 1) {
            hasEndings = 1;
            firstEnding = i;
            if (endings[endingCount - 1].type == 1)
                adjusted = nBars + 4;
            break;
        }
    }
    if (nBars % 2 == 1)
        lineShape = 0;
    int barCount = adjusted;
    if (hasEndings != 0)
        barCount -= lineShape == 2 ? 4 : 5;

    auto part = std::make_unique<CPart>();
    part->kind = 2;
    part->noteId = 0;
    part->number = partNumber;
    part->lineShape = lineShape;
    part->repeatAtEnd = repeatAtEnd;
    part->hasEndings = hasEndings;
    part->barCount = barCount;
    part->document = document;
    document->barsPerLine = 4;
    document->parts.push_back(std::move(part));
    document->AddPartLines(partNumber);
    ++partsBuilt;

    int lineCount = 1;
    int limit = barCounts[lineIndex];
    for (int k = 0; k <= barIndex && !stopped; ++k)
        LayOutBar(k, lineCount, limit);
    if (stopped)
        return;

    bool hasSecondEnding = false;
    for (int i = 0; i < endingsSeen; ++i)
        hasSecondEnding = hasSecondEnding || (endings[i].partNumber == partNumber && endings[i].type == 2);
    if (!hasSecondEnding && firstEnding > 0 && endings[firstEnding - 1].type == 2)
        CopySecondTimeBars(firstEnding);
    if (stopped)
        return;

    // Ready for the next part.
    ++partNumber;
    if (lineIndex + 1 >= kLineCount) {
        Stop(QStringLiteral("too many lines of music"));
        return;
    }
    ++lineIndex;
    lineShape = 2;
    hasEndings = 0;
    repeatAtEnd = 0;
    symbolIndex = 0;
    barIndex = -1;
    barLineCount = 0;
    barInLine = 1;
    if (firstEndingOpen != 0 && secondEndingOpen != 0)
        secondEndingOpen = 0;
    firstEndingOpen = 0;
    ClearNoteBuffer();
}

void CImportBMW::LayOutBar(int k, int& lineCount, int& limit)
{
    const SymbolRecord* const records = noteBuffer[k].data();
    int n = 0;
    while (n < kSymbolsPerBar && records[n].code > 0)
        ++n;

    if (k >= limit) {
        if (lineIndex + 1 >= kLineCount) {
            Stop(QStringLiteral("too many lines of music"));
            return;
        }
        ++lineIndex;
        ++lineCount;
        limit += barCounts[lineIndex];
        barInLine = 1;
        // A new line of four bars leaves its header bar empty.
        if (lineShape != 2 && lineCount > 1 && barCounts[lineIndex] == 4)
            barInLine = 2;
    }
    const int lead = (k % 4 == 0 && barInLine == 1) ? 600 : 0;
    CBar* target = document->FindBar(lineIndex, barInLine);
    if (!target)
        return;  // the bar has no place: dropped
    if (n == 0) {
        ++barInLine;
        return;
    }

    const int step = (target->width - lead) / (n + 1);
    bool needGroup = true;
    int run = 0;
    for (int s = 0; s < n; ++s) {
        const SymbolRecord& record = records[s];
        const QPoint point(target->x + lead + step * (s + 1), target->y + target->RoundedPitchRow(record.pitch));
        CNote* note = target->AddNote(record.code, point);
        if (!note)
            continue;
        if (record.dotted == 1)
            note->dotCut = 1;
        if (record.beamed == 1) {
            if (record.beamStart == 1) {
                if (needGroup) {
                    target->NewNoteGroup();
                    needGroup = false;
                }
                target->AddNoteToGroup(*note);
            } else {
                target->AddNoteToGroup(*note);
                needGroup = true;
            }
        }

        // Ties and triplets: a joined note and the plain note after it make
        // a tie; three joined notes make a triplet.
        auto bySequence = [target](int sequence) -> CNote* {
            for (const auto& other : target->notes) {
                if (other->sequence == sequence)
                    return other.get();
            }
            return nullptr;
        };
        const bool joined = record.joined != 0;
        if (run == 2) {
            if (joined)
                document->AddTriple(bySequence(note->sequence - 2), bySequence(note->sequence - 1), note);
            run = 0;
        } else if (run == 1 && !joined) {
            if (CNote* before = bySequence(note->sequence - 1))
                document->AddTie(before, note);
            run = 0;
        } else {
            run = joined ? run + 1 : 0;
        }
    }
    ++barInLine;
}

void CImportBMW::CopySecondTimeBars(int firstEnding)
{
    const int sourceLine = endings[firstEnding - 1].partIndex;
    const int destinationLine = endings[firstEnding].partIndex + 1;
    const int lastBar = lineShape != 2 ? 5 : 4;
    for (int b = 1; b <= lastBar; ++b) {
        CBar* source = document->FindBar(sourceLine, b);
        CBar* destination = document->FindBar(destinationLine, b);
        if (!source || !destination)
            continue;
        if (source != destination) {
            destination->CopyNotesFrom(*source);
            destination->CopyNoteGroupsFrom(*source);
        }
        // Each bar stages only its own ties, so none is restored twice.
        document->collectedTies.clear();
        document->CollectTies(source->notes);
        document->RestoreTies();
        document->collectedTies.clear();
    }
    if (lineIndex + 1 >= kLineCount || partIndex + 1 >= kLineCount) {
        Stop(QStringLiteral("too many lines of music"));
        return;
    }
    ++lineIndex;
    ++partIndex;
}
