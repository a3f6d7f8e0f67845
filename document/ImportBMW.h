#pragma once
// Reads a Bagpipe Music Writer text file (BWW, or the older BMW header) into
// the version-2 model. Three layers: a character lexer with a keyword table,
// a recursive-descent parser that buffers the symbols of each bar, and a part
// builder that lays the buffered bars of a finished part out on the bars made
// by CPipeDoc::AddPartLines. One object serves one file.

#include "document/Text.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class CBar;
class CNote;
class CPart;
class CPipeDoc;
class QIODevice;

class CImportBMW {
public:
    // One buffered symbol: a legacy note type with its pitch and marks.
    struct SymbolRecord {
        int code = -1;      // below 0: empty slot (0 is a semibreve)
        int pitch = 0;      // 19 Low G ... 27 High A
        int beamed = 0;
        int beamStart = 0;  // 1 right-beamed, opens a group
        int joined = 0;     // tie or triplet mark
        int dotted = 0;
        int further = -1;   // a further movement's row, when code is a gracenote run
    };
    struct EndingRecord {
        int type = 0;  // 1 first-time, 2 second-time
        int partNumber = 0;
        int partIndex = 0;
    };

    static constexpr int kBarsPerPart = 24;
    static constexpr int kSymbolsPerBar = 32;
    static constexpr int kLineCount = 145;
    static constexpr int kEndingCount = 10;
    static constexpr int kLexemeSize = 8192;
    static constexpr int kSymbolTableSize = 2048;
    static constexpr int kLexBufferSize = 128;

    // Tokens.
    enum Token {
        kDone = 400,
        kStaveLine = 256,
        kBarLine = 257,
        kFirstNote = 279,
        kLastNote = 305,
        kFirstGracenote = 360,  // a single gracenote on Low G; one token per pitch up to High A
        kLastGracenote = 368,
        kFirstDot = 315,
        kLastDot = 323,
        kStartBar = 324,       // I!
        kStartRepeat = 325,    // I!''
        kEndBar = 326,         // !I
        kEndRepeat = 327,      // ''!I
        kLineEnd = 328,        // !t
        kTie = 330,
        kTriplet = 331,
        kFirstTimeSig = 332,
        kLastNumericTimeSig = 342,
        kCommonTime = 343,
        kCutTime = 344,
        kFirstEnding = 345,
        kSecondEnding = 346,
        kEndingEnd = 347,
        kTieStart = 348,   // ^ts: the notes up to ^te are tied
        kLayoutOnly = 349, // a symbol with no music in it (spacing, the chanter's key)
        kTieEnd = 350,     // ^te after ^ts
        kTripletStart = 351,
        kKeySharp = 352,  // sharpf or sharpc: the chanter's key at the head of a line
        kLeftOutMark = 355,  // segno, fine, da capo and the like
        // The further movements, one token per row of their table.
        kFirstFurtherMovement = 2000,
        // Two gracenotes in one symbol: this plus 10 x the first pitch index
        // plus the second (0 Low G ... 8 High A).
        kFirstDoubleGracenote = 500,
        kLastDoubleGracenote = 588,
        kNumber = 353,
        kString = 354,
        kNone = -1,
    };

    // file: open for reading, not owned; document: the model to fill, not owned.
    CImportBMW(QIODevice* file, CPipeDoc* document);
    ~CImportBMW();
    CImportBMW(const CImportBMW&) = delete;
    CImportBMW& operator=(const CImportBMW&) = delete;

    // True when the whole file was read without error.
    bool Import();

    // Lexer.
    int Lexan();
    int Lookup(const QByteArray& lexeme) const;
    int Insert(const QByteArray& lexeme, int token);
    void Match(int token);
    QString MatchString();
    void Error(const QString& message);

    // Parser.
    void StaveLine();
    void TimeSignature();
    void Bars();
    int BarLine();
    // A first time has opened and its end mark has not come yet.
    bool FirstTimeOpen() const;
    // A first time has closed and its second time has not opened yet.
    bool AwaitsSecondTime() const;
    void ParseRepeatTiming();
    // The label of a second time from the digits after its mark ('22 ...).
    QString SecondTimeLabel(int times);
    void Bar();
    void Symbol();
    void BuildLine();

    // Read-only views for callers and tests.
    int TokenValue() const { return tokenval; }
    int LineNumber() const { return lineNumber; }
    char HeaderTag() const { return headerTag; }
    QByteArray LexBuffer() const { return QByteArray(lexbuf.data()); }

    // The legacy note type of a note written with a value, plain or beamed.
    static int CodeForValue(int value, bool beamed);
    // Whether a keyword's token is a named movement.
    static bool IsMovement(int token);
    static bool IsFurtherMovement(int token);
    // The token of a keyword of the table; kNone when it is not one.
    int KeywordToken(const QByteArray& keyword) const;

private:
    // The keyword table every importer starts from, built once.
    struct KeywordsOnly {};
    explicit CImportBMW(KeywordsOnly);
    static const CImportBMW& Keywords();
    // Characters.
    int GetChar();
    void UngetChar(int c);
    int LexQuotedString();
    int LexDigits(int first);
    int LexWord(int first);
    // Adds a character to the lexeme; a lexeme too long for the buffer stops
    // the import, naming it as kind ("word", "number").
    bool AppendLexeme(int c, const char* kind);
    // The start of the lexeme, for a message.
    QString LexemeExcerpt() const;
    // The lexeme in place, without a copy: it changes with the next one read.
    QByteArray Lexeme() const;

    // Takes the face, size, weight, slant and alignment a quoted string's
    // format list gives into a text.
    static void ApplyFormat(CText& text, const QByteArray& list);
    void InsertKeywords();
    void ResetParseState();
    void ClearNoteBuffer();
    bool IsTimeSignature(int token) const { return token >= kFirstTimeSig && token <= kCutTime; }
    bool ReadBwwHeader();
    static bool IsMusic(int token);
    void NewStaveLine();
    bool HasBufferedMusic() const;
    void CloseEnding();
    // Notes the melody note about to be buffered for ties and triplets.
    void NoteMelody();
    void MakeTiesAndTriplets();
    void LeaveOut(const QByteArray& kind, int count = 1);
    // Takes a quoted string as a text of the music, at the bar being read,
    // else at the next bar read.
    void AddMusicText(const QString& text, const QByteArray& format);
    // The quoted string at hand, as a text of the music.
    void MatchMusicText();
    // Gives the texts that stand at the lines of a part just built their
    // places; firstLine: the version-2 line of the part's first bar.
    void PlaceMusicTexts(int firstLine);
    void ReportLeftOut();
    // Stops the import at once with an error.
    void Stop(const QString& message);
    bool Stopped() const { return stopped; }
    SymbolRecord* NextRecord();
    // Places buffered bar k as bar inLine of a line; the bar, or null when
    // the layout has no such bar.
    CBar* LayOutBar(int k, int line, int inLine);
    void MarkPartBarLines(CPart& part, const std::vector<CBar*>& targets);
    // Names the notes that open and close the part's first and second time.
    void MarkEndingNotes(CPart& part, const std::vector<CBar*>& targets);
    void ResetPartMarks();

    QIODevice* file = nullptr;
    CPipeDoc* document = nullptr;

    // Input with one character of pushback.
    QByteArray inBuffer;
    qsizetype inPos = 0;
    bool atEnd = false;
    int pushedBack = -2;  // -2: none; -1: the end of the file

    std::array<std::array<SymbolRecord, kSymbolsPerBar>, kBarsPerPart> noteBuffer{};
    std::array<int, kLineCount> barCounts{};
    std::array<EndingRecord, kEndingCount> endings{};
    int endingCount = 0;

    struct SymbolEntry {
        int lexeme = -1;  // offset into lexemes
        int token = 0;
    };
    std::array<char, kLexemeSize> lexemes{};
    std::array<SymbolEntry, kSymbolTableSize> symtable{};
    int lastchar = -1;
    int lastentry = 0;
    QHash<QByteArray, int> lexemeEntries;  // a lexeme's latest entry: Lookup without a scan of the table
    std::array<char, kLexBufferSize> lexbuf{};
    int tokenval = -1;
    int lookahead = kNone;
    int lastMatched = kNone;
    int lineNumber = 0;
    int fileLine = 1;  // the line of the file being read, for messages
    char headerTag = 'X';
    QByteArray formatList;  // the format list of the last quoted string, from its tag letter
    QByteArray unknownSymbol;  // the text of the last token when it is a symbol not read

    int partNumber = 1;
    int lineIndex = 1;
    int partIndex = 0;
    int barInLine = 1;
    int barIndex = -1;
    int symbolIndex = 0;
    int barLineCount = 0;
    int lineShape = 2;
    int hasEndings = 0;
    int repeatAtEnd = 0;
    int firstEndingOpen = 0;
    int secondEndingOpen = 0;
    int error = 0;
    bool stopped = false;  // an error that ends the import at once
    int partsBuilt = 0;

    // A buffered symbol: its bar and slot in noteBuffer.
    struct Position {
        int bar = -1;
        int symbol = -1;
        bool operator==(const Position& o) const { return bar == o.bar && symbol == o.symbol; }
    };
    // Ties and triplets of the part being read, by the buffered notes they join.
    std::vector<Position> melody;  // the melody notes in order
    std::vector<std::pair<Position, Position>> tiePairs;
    std::vector<std::array<Position, 3>> triplets;
    Position firstTimeAt;   // where the first-time ending opens
    Position firstTimeEnd;  // where its end mark stands
    Position secondTimeAt;  // where the second-time ending opens
    Position secondTimeEnd; // where the second-time ending's end mark stands
    QString secondTimeLabel; // the label of the second time, when the file names one
    // The first note made at or after a place, and the last one before it.
    CNote* NoteFrom(const Position& at) const;
    CNote* NoteBefore(const Position& at) const;
    Position tieFrom;   // an old-form tie waits for its second note
    Position tieStart;  // ^ts: the first note of an open tie
    bool tieStartPending = false;
    // The note made for each buffered symbol while the part is built.
    std::array<std::array<CNote*, kSymbolsPerBar>, kBarsPerPart> placed{};

    // A time signature that starts at a buffered bar (empty: none).
    std::array<QString, kBarsPerPart> barTimeSignatures;
    QString pendingTimeSignature;
    std::array<bool, kBarsPerPart> barRestatesTimeSignature{};
    bool pendingRestatement = false;
    std::array<int, kBarsPerPart> barLines{};  // the stave line each buffered bar stands on
    // The bar lines written at each buffered bar's start (12 start repeat,
    // 13 start double line) and end (2 end repeat, 3 end double line); 0 none.
    std::array<int, kBarsPerPart> barStarts{};
    std::array<int, kBarsPerPart> barEnds{};
    int pendingStart = 0;  // written before the bar that comes next
    bool inBar = false;
    QMap<QByteArray, int> leftOut;  // symbols not read, by kind
    // Texts of the music by the stave line of the file and the bar there
    // they stand at; those read between bars wait for the next bar.
    struct FileText {
        CText text;
        int fileLine = 0;
        int bar = 0;
    };
    std::vector<FileText> fileTexts;
    std::vector<CText> waitingTexts;

    QString typeString;
    QString titleString;
    QString composerString;
    QString timeSignatureText;
    QString errorText;
};
