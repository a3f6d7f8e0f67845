#include "document/bww/BwwLexer.h"

#include "document/PipeDoc.h"
#include "document/bww/BwwKeywordTable.h"
#include "document/bww/BwwToken.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <cstring>

using namespace BwwToken;

namespace {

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
    return c == '\r' || c == '\n' || c == BwwCharReader::kEnd;
}

// A lexeme read in place: a copy only where it is kept.
QByteArray Owned(const QByteArray& lexeme)
{
    return QByteArray(lexeme.constData(), lexeme.size());
}

// A note value written with more digits than any real value saturates here.
constexpr int kLargestValue = 1000000;

}  // namespace

BwwLexer::BwwLexer(QIODevice* file) : reader(file), keywords(BwwKeywordTable::Shared()) {}

QString BwwLexer::StringText() const
{
    return DecodeWindows1252(QByteArray(lexbuf.data()));
}

void BwwLexer::Error(const QString& message)
{
    error = true;
    CPipeDoc::ShowMessage(QStringLiteral("Error on line %1 of the file: %2.").arg(reader.FileLine()).arg(message),
                          false);
}

void BwwLexer::Stop(const QString& message)
{
    Error(message);
    stopped = true;
}

QString BwwLexer::LexemeExcerpt() const
{
    constexpr int kShown = 24;
    const QByteArray text(lexbuf.data());
    return DecodeWindows1252(text.left(kShown)) + (text.size() > kShown ? QStringLiteral("...") : QString());
}

QByteArray BwwLexer::Lexeme() const
{
    return QByteArray::fromRawData(lexbuf.data(), qsizetype(std::strlen(lexbuf.data())));
}

bool BwwLexer::AppendLexeme(int c, const char* kind)
{
    const auto n = std::strlen(lexbuf.data());
    if (n + 1 >= lexbuf.size()) {
        Stop(QStringLiteral("the %1 \"%2\" is longer than %3 characters, longer than any in a tune")
                 .arg(QLatin1String(kind), LexemeExcerpt())
                 .arg(kLexBufferSize - 1));
        return false;
    }
    lexbuf[n] = char(c);
    lexbuf[n + 1] = '\0';
    return true;
}

int BwwLexer::Lexan()
{
    unknownSymbol.clear();
    for (;;) {
        if (stopped)
            return kDone;
        const int c = reader.GetChar();
        if (c == BwwCharReader::kEnd)
            return kDone;
        if (c == ' ' || c == '\t')
            continue;
        if (const std::optional<int> token = LexFrom(c))
            return *token;
    }
}

std::optional<int> BwwLexer::LexFrom(int c)
{
    switch (c) {
    case '&':
        return kStaveLine;
    case '_':
        return LexUnderscore();
    case '^':
        return LexCaret();
    case 'I':
        return LexStartBar();
    case '!':
        return LexBang();
    case '\'':
        return LexApostrophe();
    case '"':
        return LexQuotedString();
    default:
        if (IsDigit(c))
            return LexDigits(c);
        if (IsLetter(c))
            return LexWord(c);
        // Line ends, commas, brackets and other punctuation.
        tokenval = -1;
        return std::nullopt;
    }
}

std::optional<int> BwwLexer::LexUnderscore()
{
    const int d = reader.GetChar();
    if (d == '\'')
        return kEndingEnd;
    reader.UngetChar(d);
    return kNone;
}

int BwwLexer::LexCaret()
{
    const int d = reader.GetChar();
    if (d == '3')
        return LexTripletMark();
    if (d == 't')
        return LexTieMark();
    return LexOtherMark(d);
}

int BwwLexer::LexTripletMark()
{
    // "^3" with the letters after it: "^3s" opens a triplet, any other form
    // ("^3e", or the old "^3<pitch>") closes one.
    QByteArray letters;
    int e = reader.GetChar();
    while (IsLetter(e) && letters.size() < 2) {
        letters += char(e);
        e = reader.GetChar();
    }
    reader.UngetChar(e);
    return letters == "s" ? kTripletStart : kTriplet;
}

int BwwLexer::LexTieMark()
{
    // The old form names the pitch it ties on: its row (19 Low G ... 27
    // High A) becomes the token value.
    static const char* const kPitches[] = {"lg", "la", "b", "c", "d", "e", "f", "hg", "ha"};
    tokenval = -1;
    const int e = reader.GetChar();
    if (e == 's')
        return kTieStart;
    QByteArray letters(1, char(e));
    if (e == 'h' || e == 'l') {
        const int f = reader.GetChar();
        if (f != 'a' && f != 'g') {
            reader.UngetChar(f);
            return kNone;
        }
        letters += char(f);
    }
    const auto pitch = std::find(std::begin(kPitches), std::end(kPitches), letters);
    if (pitch == std::end(kPitches)) {
        reader.UngetChar(e);
        return kNone;
    }
    tokenval = 19 + int(pitch - std::begin(kPitches));
    return e == 'e' ? kTieEnd : kTie;  // ^te ends an open ^ts, else it is the old tie on E
}

int BwwLexer::LexOtherMark(int first)
{
    // Another mark ("^2s", "^43e", ...): read whole, reported as left out.
    QByteArray text("^");
    int e = first;
    while ((IsLetter(e) || IsDigit(e)) && text.size() < kLexBufferSize - 1) {
        text += char(e);
        e = reader.GetChar();
    }
    reader.UngetChar(e);
    if (text.size() > 1)
        unknownSymbol = text;
    return kNone;
}

std::optional<int> BwwLexer::LexStartBar()
{
    const int d = reader.GetChar();
    if (d != '!')
        return std::nullopt;  // both skipped
    const int e = reader.GetChar();
    if (e == '\'') {
        const int f = reader.GetChar();
        if (f == '\'')
            return kStartRepeat;
        reader.UngetChar(f);
        return kNone;
    }
    reader.UngetChar(e);
    return kStartBar;
}

int BwwLexer::LexBang()
{
    const int d = reader.GetChar();
    if (d == 'I')
        return kEndBar;
    if (d == 't')
        return kLineEnd;
    reader.UngetChar(d);
    return kBarLine;
}

std::optional<int> BwwLexer::LexApostrophe()
{
    const int d = reader.GetChar();
    if (IsDigit(d))
        return LexEndingMark(d);
    if (d == '\'')
        return LexDoubleApostrophe();
    if (IsLetter(d))
        return LexDotOrWord(d);
    if (d == BwwCharReader::kEnd)
        return std::nullopt;
    reader.UngetChar(d);
    return kNone;
}

std::optional<int> BwwLexer::LexEndingMark(int digit)
{
    if (digit != '1' && digit != '2') {
        reader.UngetChar(digit);  // the quote is dropped
        return std::nullopt;
    }
    // '22, '23 ... and '224: the times a second time is played.
    tokenval = 0;
    const int e = reader.GetChar();
    if (IsDigit(e)) {
        tokenval = e - '0';
        const int f = reader.GetChar();
        if (IsDigit(f))
            tokenval = tokenval * 10 + (f - '0');
        else
            reader.UngetChar(f);
    } else {
        reader.UngetChar(e);
    }
    return digit == '1' ? kFirstEnding : kSecondEnding;
}

int BwwLexer::LexDoubleApostrophe()
{
    int e = reader.GetChar();
    if (e == '!') {
        const int f = reader.GetChar();
        if (f == 'I')
            return kEndRepeat;
        reader.UngetChar(f);
        return kNone;
    }
    if (IsLetter(e)) {
        // A double dot: not read.
        QByteArray word("''");
        while (IsLetter(e) && word.size() < 8) {
            word += char(e);
            e = reader.GetChar();
        }
        unknownSymbol = word;
    }
    reader.UngetChar(e);
    return kNone;
}

int BwwLexer::LexDotOrWord(int first)
{
    // A dot ('b, 'hg, ...) or a time-line word ('intro, 'bis).
    QByteArray word(1, char(first));
    int e = reader.GetChar();
    while (IsLetter(e) && word.size() < kLexBufferSize - 2) {
        word += char(e);
        e = reader.GetChar();
    }
    if (e != BwwCharReader::kEnd)
        reader.UngetChar(e);
    static const char* const kDots[] = {"lg", "la", "b", "c", "d", "e", "f", "hg", "ha"};
    for (int i = 0; i < 9; ++i) {
        if (word == kDots[i])
            return kFirstDot + i;
    }
    unknownSymbol = "'" + word;
    return kNone;
}

int BwwLexer::LexQuotedString()
{
    headerTag = 'X';
    formatList.clear();
    lexbuf[0] = '\0';
    int length = 0;
    int c = reader.GetChar();
    while (c != '"' && !IsLineEnd(c)) {
        // A longer text keeps its first 127 characters; the rest of the
        // string is passed over so that the file stays in step.
        if (length < kLexBufferSize - 1) {
            lexbuf[length++] = char(c);
            lexbuf[length] = '\0';
        }
        c = reader.GetChar();
    }
    if (c != '"') {
        reader.UngetChar(c);
        return kString;
    }
    // The text's format list after it, "(" with the tag letter and up to
    // ")", belongs to the string; music after a plain string is kept.
    c = reader.GetChar();
    while (c == ' ' || c == '\t' || c == ',')
        c = reader.GetChar();
    if (c == '(') {
        c = reader.GetChar();
        if (c == 'T' || c == 'M' || c == 'Y')
            headerTag = char(c);
        while (!IsLineEnd(c) && c != ')') {
            if (formatList.size() < kLexBufferSize)
                formatList += char(c);
            c = reader.GetChar();
        }
        if (c == ')')
            return kString;
    }
    reader.UngetChar(c);
    return kString;
}

int BwwLexer::LexDigits(int first)
{
    lexbuf[0] = '\0';
    int c = first;
    while (IsDigit(c) || c == '_') {
        if (!AppendLexeme(c, "number"))
            return kDone;
        c = reader.GetChar();
    }
    reader.UngetChar(c);
    const int entry = keywords.Lookup(Lexeme());
    return entry != 0 ? keywords.TokenAt(entry) : kNumber;
}

int BwwLexer::LexWord(int first)
{
    lexbuf[0] = '\0';
    int c = first;
    bool endsInUnderscore = false;
    for (;;) {
        if (!AppendLexeme(c, "word"))
            return kDone;
        if (c == '_') {
            endsInUnderscore = true;
            break;
        }
        c = reader.GetChar();
        if (!IsLetter(c) && !IsDigit(c) && c != '_')
            break;
    }
    const QByteArray text = Lexeme();

    if (text == "C_") {
        const int d = reader.GetChar();
        reader.UngetChar(d);
        if (!IsDigit(d))
            return kCutTime;
    } else if (text == "C") {
        // c is the character after the text: common time unless a digit.
        reader.UngetChar(c);
        return IsDigit(c) ? kNone : kCommonTime;
    } else if (!endsInUnderscore) {
        reader.UngetChar(c);
    }

    const int entry = keywords.Lookup(text);
    if (entry == 0) {
        // A symbol this importer does not read; a value written after it
        // ("REST_4") belongs to it.
        unknownSymbol = Owned(text);
        if (endsInUnderscore)
            SkipDigits();
        return kNone;
    }
    if (keywords.TokenAt(entry) == kLeftOutMark)
        unknownSymbol = Owned(text);  // named when it is left out
    if (endsInUnderscore && !LexNoteValue())
        return kDone;
    return keywords.TokenAt(entry);
}

bool BwwLexer::LexNoteValue()
{
    // A note keyword: its value follows; with none the value stays unset.
    tokenval = -1;
    int d = reader.GetChar();
    if (IsDigit(d)) {
        int value = 0;
        int digits = 0;
        while (IsDigit(d)) {
            if (++digits >= kLexBufferSize) {
                Stop(QStringLiteral("the note \"%1\" has a value of more than %2 digits, longer than any in a tune")
                         .arg(LexemeExcerpt())
                         .arg(kLexBufferSize - 1));
                return false;
            }
            value = std::min(value * 10 + (d - '0'), kLargestValue);
            d = reader.GetChar();
        }
        tokenval = value;
    }
    reader.UngetChar(d);
    return true;
}

void BwwLexer::SkipDigits()
{
    int d = reader.GetChar();
    while (IsDigit(d))
        d = reader.GetChar();
    reader.UngetChar(d);
}
