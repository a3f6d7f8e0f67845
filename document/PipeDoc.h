#pragma once
// The version-2 score: page geometry in inches, layout counters, the time
// signature as one legacy notation-font character, three header texts, and
// the owned lists of bars, parts and ties. It lives for one import only:
// filled by the version-2 reader or the Bagpipe Music Writer importer, then
// handed to the conversion into the score model. It is never drawn or saved.

#include "document/Bar.h"
#include "document/Part.h"
#include "document/Text.h"
#include "document/Tie.h"

#include <QString>

#include <memory>
#include <vector>

class Archive;
class ClassRegistry;

class CPipeDoc {
public:
    CPipeDoc() = default;
    ~CPipeDoc() = default;
    CPipeDoc(const CPipeDoc&) = delete;
    CPipeDoc& operator=(const CPipeDoc&) = delete;

    double pageWidth = 9.6;
    double pageHeight = 13.8;
    double leftMargin = 0.5;
    double rightMargin = 0.5;
    double topMargin = 0.5;
    double bottomMargin = 0.5;
    double titleHeight = 0.9;  // the title block above the first line
    // The margins found in a file; the working margins above go back to 0.5.
    double storedLeftMargin = 0.5;
    double storedRightMargin = 0.5;
    double storedTopMargin = 0.5;
    double storedBottomMargin = 0.5;
    int barsPerLine = 5;
    int linesPerPage = 12;
    int nextLine = 1;       // line number of the next line AddPartLines makes
    int nextBarInLine = 1;  // running bar number in the line being made
    double reservedValue = -1.0;
    int layoutStyle = 0;  // selects the header-bar widths of AddPartLines
    QString timeSignatureText = QStringLiteral("-");
    int tuneTempo = 0;  // beats per minute a BWW file asks for; 0: none
    bool keySignature = false;  // a BWW file writes the chanter's key (sharpf sharpc)
    int groupIdCounter = 0;  // last id given to a note group
    int noteIdCounter = 0;   // last id given to a note
    int version = 3;
    int extraValue = -1;
    int optionFlag = 1;
    int storedWord = 0;
    int zoomPercent = 100;
    double screenFactor = 1.0;  // 96 / the display's vertical resolution
    bool valid = true;          // cleared when the file could not be read
    CText titleText;
    CText typeText;
    CText composerText;
    std::vector<std::unique_ptr<CBar>> bars;
    std::vector<std::unique_ptr<CPart>> parts;
    std::vector<std::unique_ptr<CTie>> ties;
    std::vector<std::unique_ptr<CTie>> collectedTies;  // staging list of CollectTies
    // A text a BWW file writes in its music (a part's label, the next tune
    // of a set, "Seconds"): shown above the bar it stands at.
    struct MusicText {
        CText text;
        int line = 0;       // the version-2 line
        int barInLine = 0;  // its bar there
    };
    std::vector<MusicText> musicTexts;

    // The classes a version-2 file may hold.
    static const ClassRegistry& FileClasses();

    // Reads a version-2 file. On failure the user is told why and the answer is null.
    // A folder, pipe or device, a file far too large, and one that reads
    // without an error but has no page (all zeros) are refused.
    static std::unique_ptr<CPipeDoc> ReadVersion2File(const QString& path);
    // Whether the page has a width and a height.
    bool HasPage() const;

    // Reads the file's content; an archive error clears valid. Storing writes nothing.
    void Serialize(Archive& ar);
    // Deletes every bar with its notes and groups, every part and every tie.
    void DeleteContents();

    // Makes the bars of the lines of one part.
    void AddPartLines(int partNumber);
    // Makes one line after another with the given numbers of bars, each
    // spread over the page width, the first bar of a line wider by the lead.
    void AddLinesOfBars(const std::vector<int>& barsInLines);

    CBar* FindBar(int line, int barInLine) const;
    CBar* FindBarOfNote(const CNote* note) const;
    CNote* FindNote(int noteId, CBar** bar = nullptr) const;
    CTie* FindTie(const CNote* noteA, const CNote* noteB) const;
    CTie* FindTieOfNote(const CNote* note) const;

    // A tie of two notes ordered by x; null for a missing note or a gracenote or movement.
    CTie* AddTie(const CNote* noteA, const CNote* noteB);
    // A triplet of three notes ordered by absolute x; null as for AddTie.
    CTie* AddTriple(const CNote* noteA, const CNote* noteB, const CNote* noteC);
    // Stages a copy of each tie that starts or ends on a note of the list.
    void CollectTies(const std::vector<std::unique_ptr<CNote>>& noteList);
    // Appends a copy of every staged tie to the ties; the staging list is kept.
    void RestoreTies();

    QString GetTimeSignatureText() const { return timeSignatureText; }

    // Tells the user of a failure of reading or building the model, with an
    // OK button, or OK and Cancel; the answer is not used.
    static void ShowMessage(const QString& text, bool okCancel);

private:
    void PlaceBar(std::unique_ptr<CBar> bar, double lineHeight, double& runningX);
    void ReadContent(Archive& ar);
    int TotalNotes() const;
    int TotalGroups() const;
    CPart* FindPart(int number) const;
};
