#pragma once
// Turns the characters of a Bagpipe Music Writer file into tokens
// (BwwToken): bar lines, notes, gracenotes, movements by the keyword table,
// dots, ties, triplets, time signatures, endings and quoted strings with
// their format lists. It also reports the errors of the reading, at the
// line of the file being read.

#include "document/bww/BwwCharReader.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

class BwwKeywordTable;
class QIODevice;

class BwwLexer {
public:
    static constexpr int kLexBufferSize = 128;

    // file: open for reading, not owned.
    explicit BwwLexer(QIODevice* file);

    // The next token; sets the token value. The end of the file, and any
    // token after an error that stopped the reading, is BwwToken::kDone.
    int Lexan();

    // The attribute of the last token: a note's value, an ending's times, an old
    // tie's pitch row; -1 none.
    int TokenValue() const { return tokenval; }
    // The text of the last word, number or quoted string (its bytes as written).
    QByteArray LexBuffer() const { return QByteArray(lexbuf.data()); }
    // The quoted string at hand, decoded.
    QString StringText() const;
    // The tag letter of the last quoted string's format list (T, M, Y), else X.
    char HeaderTag() const { return headerTag; }
    // The last quoted string's format list, from its tag letter.
    const QByteArray& FormatList() const { return formatList; }
    // The text of the last token when it is a symbol not read; else empty.
    const QByteArray& UnknownSymbol() const { return unknownSymbol; }

    // Reports an error at the line being read.
    void Error(const QString& message);
    // Reports an error and ends the reading at once.
    void Stop(const QString& message);
    bool HasError() const { return error; }
    bool Stopped() const { return stopped; }

private:
    // The token that starts with a character; none when the character is
    // skipped.
    std::optional<int> LexFrom(int c);
    std::optional<int> LexUnderscore();
    int LexCaret();
    int LexTripletMark();
    int LexTieMark();
    int LexOtherMark(int first);
    std::optional<int> LexStartBar();
    int LexBang();
    std::optional<int> LexApostrophe();
    std::optional<int> LexEndingMark(int digit);
    int LexDoubleApostrophe();
    int LexDotOrWord(int first);
    int LexQuotedString();
    int LexDigits(int first);
    int LexWord(int first);
    // The value written after a note keyword; false when the import stopped.
    bool LexNoteValue();
    // The digits written after a symbol not read ("REST_4") are its own.
    void SkipDigits();
    // Adds a character to the lexeme; a lexeme too long for the buffer stops
    // the import, naming it as kind ("word", "number").
    bool AppendLexeme(int c, const char* kind);
    // The start of the lexeme, for a message.
    QString LexemeExcerpt() const;
    // The lexeme in place, without a copy: it changes with the next one read.
    QByteArray Lexeme() const;

    BwwCharReader reader;
    const BwwKeywordTable& keywords;
    std::array<char, kLexBufferSize> lexbuf{};
    int tokenval = -1;
    char headerTag = 'X';
    QByteArray formatList;
    QByteArray unknownSymbol;
    bool error = false;
    bool stopped = false;
};
