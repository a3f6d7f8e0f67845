#pragma once
// Reads a Bagpipe Music Writer text file (BWW, or the older BMW header) into
// the version-2 model: a recursive-descent parser over the tokens of
// BwwLexer that buffers the symbols of each musical part bar by bar
// (BwwPart) and has BwwPartBuilder lay out each finished part on bars of
// its own. One object serves one file.

#include "document/Text.h"
#include "document/bww/BwwLeftOut.h"
#include "document/bww/BwwLexer.h"
#include "document/bww/BwwPart.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

class CPipeDoc;
class QIODevice;

class CImportBMW {
public:
    struct EndingRecord {
        int type = 0;  // 1 first-time, 2 second-time
        int partNumber = 0;
        int partIndex = 0;
    };

    static constexpr int kLineCount = 145;
    static constexpr int kEndingCount = 10;

    // file: open for reading, not owned; document: the model to fill, not owned.
    CImportBMW(QIODevice* file, CPipeDoc* document);
    CImportBMW(const CImportBMW&) = delete;
    CImportBMW& operator=(const CImportBMW&) = delete;

    // True when the whole file was read without error.
    bool Import();

    // The legacy note type of a note written with a value, plain or beamed.
    static int CodeForValue(int value, bool beamed);

private:
    using Position = BwwPart::Position;
    using SymbolRecord = BwwPart::SymbolRecord;

    void Match(int token);
    QString MatchString();

    // The header.
    bool ReadBmwHeader();
    bool ReadBwwHeader();
    // Takes the face, size, weight, slant and alignment a quoted string's
    // format list gives into a text.
    static void ApplyFormat(CText& text, const QByteArray& list);
    // The stave lines up to the end of the file.
    void ReadBody();
    // Hands the parts read to the model; false when the file gives no music.
    bool Finish();

    void ResetParseState();
    static bool IsMusic(int token);
    void StaveLine();
    void NewStaveLine();
    void TimeSignature();
    void Bars();
    int BarLine();
    void EndBarLine(int token);
    void LineEndBarLine();
    // A first time has opened and its end mark has not come yet.
    bool FirstTimeOpen() const;
    // A first time has closed and its second time has not opened yet.
    bool AwaitsSecondTime() const;
    void ParseRepeatTiming();
    // The label of a second time from the digits after its mark ('22 ...).
    QString SecondTimeLabel(int times);
    void CloseEnding();
    void Bar();

    // The symbol at hand: a note, gracenote or movement is buffered, a mark
    // marks the symbols before it or after it.
    void Symbol();
    // The next slot of the bar, emptied of marks; null when the bar is full,
    // which stops the import.
    SymbolRecord* NextRecord();
    bool BufferMovement(int token);
    bool BufferFurtherMovement(int token);
    bool BufferNote(int token);
    bool BufferGracenote(int token);
    bool BufferDoubleGracenote(int token);
    // Notes the melody note about to be buffered for ties and triplets.
    void NoteMelody();
    void ReadMark(int token);
    void MarkTieOrTriplet(int token);
    // The pitch row of a buffered symbol.
    int PitchAt(const Position& at) const;
    void MarkOther(int token);

    bool HasBufferedMusic() const;
    void BuildLine();

    // Takes a quoted string as a text of the music, at the bar being read,
    // else at the next bar read.
    void AddMusicText(const QString& text, const QByteArray& format);
    // The quoted string at hand, as a text of the music.
    void MatchMusicText();
    // Gives the texts that stand at the lines of a part just built their
    // places; firstLine: the version-2 line of the part's first bar.
    void PlaceMusicTexts(int firstLine);

    BwwLexer lexer;
    CPipeDoc* document = nullptr;
    BwwPart part;  // the part being read
    BwwLeftOut leftOut;

    std::array<int, kLineCount> barCounts{};
    std::array<EndingRecord, kEndingCount> endings{};
    int endingCount = 0;
    int lookahead = -1;
    int lastMatched = -1;

    int partNumber = 1;
    int partIndex = 0;
    int barIndex = -1;
    int symbolIndex = 0;
    int barLineCount = 0;
    int lineShape = 2;
    int repeatAtEnd = 0;
    int firstEndingOpen = 0;
    int secondEndingOpen = 0;
    int partsBuilt = 0;

    QString pendingTimeSignature;
    bool pendingRestatement = false;
    int pendingStart = 0;  // the bar line written before the bar that comes next
    bool inBar = false;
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
    QString timeSignatureText;  // the last time signature read
};
