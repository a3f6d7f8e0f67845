#pragma once
// Lays the lines of a converted version-2 score out on its pages: which
// bars take a column, how the lines of the file are shared over staves that
// hold them (the staves made smaller first where a tune is dense), how many
// lines each page and music area takes, each line's stave with its columns
// widened in proportion to the version-2 bar widths, and the spacing of
// every bar once its notes are made. The notes themselves are made by the
// conversion, line by line, as the layout asks for them.

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

class CBar;
class CBarEx;
class CNote;
class CPipeDoc;
class CStaveArea;
class CStaveGroup;
class CTalvaskerrProDoc;
class CTunePage;
class LineSpacing;
class PipeDocMusicTexts;

class PipeDocLayout {
public:
    static constexpr int kMaxBarsPerLine = 32;
    static constexpr float kLinePitch = 0.78f;
    static constexpr float kAreaExtra = 0.3f;
    // The smallest staves a tune too full for its lines gets, of the usual.
    static constexpr float kLeastScale = 0.8f;
    static constexpr float kMovementNoteWidth = 0.078f;

    // One version-2 line (or the part of one that fits a stave): its bars
    // in order, and the columns of those that have notes.
    struct Line {
        int number = 0;  // the version-2 line
        bool wrapped = false;  // one of the lines a too full version-2 line was shared over
        std::vector<const CBar*> bars;
        int columns = 0;
        CStaveGroup* group = nullptr;
        std::vector<double> version2Widths;  // of the columns
        std::vector<double> widths;          // of the columns in the stave, in inches
    };

    // What the layout asks of the conversion as it fills the music areas.
    class Conversion {
    public:
        virtual ~Conversion() = default;
        // Makes the bars and notes of a line, whose stave is made when it
        // has columns; lastPiece: the line ends its version-2 line.
        virtual void ConvertLine(Line& line, bool lastPiece) = 0;
        // The spacing of the bars made so far.
        virtual LineSpacing Spacing() const = 0;
        // The area's lines are stacked and their bars spaced.
        virtual void AreaArranged(CStaveArea* area) = 0;
    };

    // The first page is the page of the document shown.
    PipeDocLayout(CTalvaskerrProDoc& document, CPipeDoc& model, bool fromBww, CTunePage* firstPage);

    // The first page's inner rectangle, and the unit of its header and the
    // areas' places: an eleventh of its height.
    float Left() const { return m_fLeft; }
    float Top() const { return m_fTop; }
    float InnerWidth() const { return m_fInnerWidth; }
    float Unit() const { return m_fUnit; }

    // Raises the model's bars per line to the bars of its first line.
    void CountBarsPerLine();
    bool Widened() const { return m_bWidened; }
    // Plans the lines, shared over staves that hold them.
    void PlanLines();
    const std::vector<Line>& Lines() const { return m_lines; }
    // Makes the first page's music area, with the score's time signature.
    void MakeFirstArea();
    // The music area being filled.
    CStaveArea* Area() const { return m_pArea; }
    // Lays the lines into music areas down the pages: a page takes as many
    // as its height holds, and a line with texts above it starts an area of
    // its own below their rows.
    void PlacePages(Conversion& conversion, const PipeDocMusicTexts& texts);

    // How many places of the bar some note takes; a bar takes a column
    // when it is active and has notes.
    static int NoteCount(const CBar& bar);
    static bool TakesColumn(const CBar& bar);
    // The first note of each place of the bar, in place order.
    static std::vector<const CNote*> NotesInPlaceOrder(const CBar& model);

private:
    CBar* FindBar(int line, int barInLine) const;
    // How many lines the first and further pages take at the score's pitch.
    void CountPageLines();
    // The least height a line takes, at the score's stave size.
    float Pitch() const { return kLinePitch * m_fScale; }
    // Moves the trailing bars of a line whose notes and movements cannot
    // all stand side by side in a stave even at their least spacing onto
    // lines of their own after it.
    void WrapOverfullLines();
    // What each column of each line needs side by side at the score's stave
    // size, and the width a line gives.
    std::vector<std::vector<double>> MeasureLines(double& lineWidth) const;
    // The least width the bar's objects take side by side in a stave of a
    // grid step, without margins; previousMovement carries a movement
    // across its stored notes.
    // A gracenote or movement of a note in labelled keeps room for a label.
    double LeastObjectsWidth(const CBar& model, QString& previousMovement, float step,
                             const QSet<int>& labelled) const;
    // The notes whose gracenote or movement opens a time of an ending the
    // file names by its notes: a label stands over each.
    QSet<int> LabelledNoteIds() const;
    // The first column of each line a version-2 line takes, from what its
    // columns need side by side: the fewest lines of the width, the columns
    // shared so that the fullest line is as empty as can be, the earlier
    // lines the fuller.
    static std::vector<size_t> LineStarts(const std::vector<double>& needs, double width);
    CStaveArea* NewArea(CTunePage* page, float top, int lines);
    // The time signature in force after the bars of the lines before `end`,
    // as its legacy character.
    QString MetreAfter(size_t end) const;
    // Gives the new area that starts at a line the metre in force at its
    // first column, shown at its head where the metre changes there, where
    // a new tune (after texts) writes it again, or where it changes later in
    // the area.
    void TakeTimeSignature(size_t first, int lines, bool newTune);
    // Takes a shown area's time change at its first column away: the head
    // shows it.
    static void MoveTimeChangeToHead(CStaveArea* area);
    // The index of the next line with notes from m_nNextLine, or the count.
    size_t NextLineWithNotes() const;
    // How many lines with notes the next area takes from a line with notes,
    // within the page's height left; at least the first.
    int LinesOfNextArea(size_t first, float left, const PipeDocMusicTexts& texts) const;
    // Lays the next lines into an area, up to the planned count.
    void FillPage(CStaveArea* area, int plannedLines, Conversion& conversion);
    // Stacks the page's lines, then spaces the notes of every bar.
    void ArrangePage(CStaveArea* area, Conversion& conversion);
    static void NarrowGracenotes(CBarEx& bar);
    CStaveGroup* MakeLineGroup(CStaveArea* area, float top, int columns) const;
    void ReadVersion2Widths(Line& line) const;
    void ScaleColumns(Line& line);

    CTalvaskerrProDoc& m_doc;
    CPipeDoc& m_model;
    bool m_bFromBww;
    CTunePage* m_pFirstPage;
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fInnerWidth = 0.0f;
    float m_fInnerHeight = 0.0f;
    float m_fUnit = 0.0f;
    int m_nFirstPageMax = 1;
    int m_nFurtherPageMax = 1;

    bool m_bWidened = false;
    std::vector<Line> m_lines;
    size_t m_nNextLine = 0;
    int m_nLinesToPlace = 0;  // the lines with notes
    CStaveArea* m_pArea = nullptr;  // the music area being filled
    float m_fScale = 1.0f;  // of the usual stave size
    float m_fLinePitch = kLinePitch;  // every area's height per line
    int m_nTimeSigType = 0;

    QHash<qint64, CBar*> m_barIndex;  // (line, bar in line) -> first such bar
    QSet<const CStaveGroup*> m_wrappedGroups;  // the staves of wrapped lines
};
