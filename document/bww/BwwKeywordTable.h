#pragma once
// The keywords of Bagpipe Music Writer files with their tokens, and the
// further embellishments (above all of piobaireachd) that the legacy note
// types have no id for. The table is built once, in the order of its rows,
// and every file is read against it: look-up finds a keyword's latest row.

#include <QByteArray>
#include <QHash>

#include <array>
#include <vector>

class BwwKeywordTable {
public:
    static constexpr int kLexemeSize = 8192;
    static constexpr int kSymbolTableSize = 2048;

    // A further embellishment: it becomes the movement of its legacy id,
    // else the movement definition it names, else its own gracenotes as a
    // piper plays them (LG LA B C D E F HG HA). The prefixes follow the
    // file's own spelling: g a G gracenote, t a thumb gracenote, h half
    // (without the high gracenote), p the piobaireachd form.
    struct FurtherMovement {
        const char* keyword;
        int typeId;              // a movement of the legacy types; 0: none
        const char* gracenotes;  // when it has no legacy id
        const char* movement;    // a definition without a legacy id that plays them, or null
        bool fermata;            // the symbol also holds a fermata, which the score cannot
    };

    // The table every file is read against.
    static const BwwKeywordTable& Shared();

    // The entry of a lexeme's latest row (the text up to its first null);
    // 0 when it is no keyword.
    int Lookup(const QByteArray& lexeme) const;
    int TokenAt(int entry) const { return symtable[size_t(entry)].token; }
    // The token of a keyword; BwwToken::kNone when it is not one.
    int KeywordToken(const QByteArray& keyword) const;

    static bool IsFurtherMovement(int token);
    // The row of a further movement's token.
    static const FurtherMovement& FurtherMovementOf(int token);
    // The pitches (19 Low G ... 27 High A) of a further movement's
    // gracenotes in the order played.
    static const std::vector<int>& GracenotePitches(int token);

private:
    BwwKeywordTable();
    // Appends a row; the entry it takes, 0 when the table is full.
    int Insert(const QByteArray& lexeme, int token);

    struct SymbolEntry {
        int lexeme = -1;  // offset into lexemes
        int token = 0;
    };
    std::array<char, kLexemeSize> lexemes{};
    std::array<SymbolEntry, kSymbolTableSize> symtable{};  // entry 0 stays empty
    int lastchar = -1;
    int lastentry = 0;
    QHash<QByteArray, int> lexemeEntries;  // a lexeme's latest entry: Lookup without a scan of the table
};
