#pragma once
// Builds the score of a version-2 model into a score document: the header
// texts, one music area per page with one single-stave line per version-2
// line, a column for each of its bars that has notes, the bar lines, the
// notes, beamed groups, gracenote movements, ties and first- and second-time
// endings, and the tempo. The geometry is worked out again in inches from
// the version-2 bar widths, and each bar's notes are spaced evenly in
// the order written, a full line tightened (LineSpacing).
//
// Values from a file are checked where they feed the arithmetic: a line of
// more than 32 bars goes on over the next line, a bar of no width places its
// notes at its start, and every page takes at least one line.

#include "platform/Geometry.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CBar;
class CBarEx;
class CNote;
class CNoteBase;
class CNoteEx;
class CNoteGroupEx;
class CPart;
class CPipeDoc;
class CRepeatTiming;
class CStave;
class CStaveArea;
class CStaveGroup;
class CTalvaskerrProDoc;
class CText;
class CTextArea;
class CTVQObj;
class CTieEx;
class CTunePage;
class ActiveViewHook;

class PipeDocConverter {
public:
    static constexpr int kMaxBarsPerLine = 32;
    static constexpr float kLinePitch = 0.78f;
    static constexpr float kAreaExtra = 0.3f;
    // The smallest staves a tune too full for its lines gets, of the usual.
    static constexpr float kLeastScale = 0.8f;
    static constexpr float kNoteWidth = 0.156f;
    static constexpr float kMovementNoteWidth = 0.078f;

    PipeDocConverter(CTalvaskerrProDoc& document, CPipeDoc& model, bool fromBww);
    ~PipeDocConverter();

    // The whole conversion; nothing is built without an active score view
    // showing a page of the document.
    void Run();

    // The tempo for a music area's time-signature type and a title.
    static int ChooseTempo(int timeSigType, const QString& title);
    // The tempo that plays a BWW file's TuneTempo, which counts the beats
    // of the written metre (crotchets in x/4, minims in x/2, dotted
    // crotchets in compound x/8), when every bar plays as two tempo beats.
    static int TempoOfTuneTempo(int tuneTempo, int timeSigType);

private:
    // One version-2 line (or the part of one that fits a stave): its bars
    // in order, and the columns of those that have notes.
    struct Line {
        int number = 0;  // the version-2 line
        bool wrapped = false;  // one of the lines a too full version-2 line was shared over
        std::vector<const CBar*> bars;
        int columns = 0;
        CStaveGroup* group = nullptr;
        std::vector<double> M;  // version-2 widths of the columns
        std::vector<double> W;  // new widths
    };

    void JoinHeaderLines();
    void MakeHeaderTexts();
    // A text area with a text's words, font and colour; its rectangle is set by the caller.
    static CTextArea* MakeTextArea(const CText& text, int height, uint32_t alignment);
    // A font height for a point size, within the sizes a line holds.
    static int HeightOfPoints(double points, double largest);
    // The width a text area's text takes on one line, with its margins.
    static float WidthOfText(const CTextArea& area);
    // Fits two texts side by side on a row of the width, at least the gap
    // apart, making both smaller when they cannot fit at their sizes; the
    // left one's width.
    static float ShareRow(CTextArea& left, CTextArea& right, float width, float gap);
    void CountBarsPerLine();
    // How many lines the first and further pages take at the score's pitch.
    void CountPageLines();
    // The least height a line takes, at the score's stave size.
    float Pitch() const { return kLinePitch * m_fScale; }
    void PlanLines();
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
    // The first note of each place of the bar, in place order.
    static std::vector<const CNote*> NotesInPlaceOrder(const CBar& model);
    // How many places of the bar some note takes; a bar takes a column
    // when it is active and has notes.
    static int NoteCount(const CBar& bar);
    static bool TakesColumn(const CBar& bar);
    void MakeFirstArea();
    void ChooseTempo();
    void ArmNextEndingSource();
    // Lays the lines into music areas down the pages: a page takes as many
    // as its height holds, and a line with texts above it starts an area of
    // its own below their rows.
    void PlacePages();
    // Shows the time signature at the head of the area that starts at a
    // line whose first column's bar writes it again.
    void ShowRestatedTimeSignature(size_t first);
    // The index of the next line with notes from m_nNextLine, or the count.
    size_t NextLineWithNotes() const;
    // How many lines with notes the next area takes from a line with notes,
    // within the page's height left; at least the first.
    int LinesOfNextArea(size_t first, float left) const;
    // Lays the next lines into an area, up to the planned count.
    void FillPage(CStaveArea* area, int plannedLines);
    // Stacks the page's lines, then spaces the notes of every bar.
    void ArrangePage(CStaveArea* area);
    static void NarrowGracenotes(CBarEx& bar);
    void MakeLine(Line& line, CStaveArea* area, float top);
    CStaveGroup* MakeLineGroup(CStaveArea* area, float top, int columns) const;
    void ReadVersion2Widths(Line& line) const;
    void ScaleColumns(Line& line);
    void PlaceBars(Line& line);
    void HandleBar(Line& line, CBarEx* bar, const CBar& model, int column);
    void HandleNote(Line& line, CBarEx* bar, const CBar& model, const CNote& note, int column);
    void StartTieAt(const CNote& note);
    void EndTieAtLineEnd(int line);
    void FireEndingSource(const CBar& model, CBarEx* bar, const CNote& note, float x);
    // An ending whose times the file names by their notes: the ids of the
    // first note of the first time, its last note, and the first and last
    // note of the second time (0 when there is none), and the objects those
    // notes became. Passes follow the notes; the bracket is placed over
    // them once the score is laid out.
    enum EndingNote { First, FirstLast, Second, SecondLast };
    struct EndingByNotes {
        CRepeatTiming* ending = nullptr;
        std::array<int, 4> ids{};
        std::array<CNoteBase*, 4> objects{};
        bool complete = false;
    };
    // The ending whose notes are still to come, or null.
    EndingByNotes* FollowedEnding();
    void FollowEnding(EndingByNotes& ending, const CNote& note, CNoteBase* made);
    void PlaceEnding(const EndingByNotes& followed) const;
    // The gracenotes and movements that open a time of an ending, under its label.
    QSet<const CNoteBase*> LabelledObjects() const;
    CStaveArea* NewArea(CTunePage* page, float top, int lines);
    // The note it made, or null when the note's group is not found.
    CNoteEx* MakeGroupedNote(CBarEx* bar, const CBar& model, const CNote& note, float x);
    // The type corrections of a melody note in a beamed group, made before
    // the group shortens it.
    void SetGroupedNoteType(CNoteEx& made, const CNote& note, const CBar& model, int groupSize) const;
    void PlaceOpenGroup(CBarEx* bar);
    // The texts written in the music, each with the line it stands above,
    // made and shared into rows.
    void PlanMusicTexts();
    // The lines that may not start an area, as an ending goes on over them.
    std::set<size_t> LinesInsideEndings() const;
    // Sets each text's place in the rows above its line and adds it to the page.
    void PlaceMusicTexts();
    CBarEx* ColumnAt(int line, int barInLine) const;
    void Finish();

    CBar* FindBar(int line, int barInLine) const;
    bool TwoFourTime() const;

    CTalvaskerrProDoc& m_doc;
    CPipeDoc& m_model;
    bool m_bFromBww;
    ActiveViewHook* m_pView = nullptr;

    // The first page's geometry.
    CTunePage* m_pFirstPage = nullptr;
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

    // The texts standing above a line, in the order written, and the rows
    // they take from the top.
    struct PlannedText {
        size_t text;  // the index of the model's music text
        std::unique_ptr<CTextArea> area;
        RectF rect;  // as planned
        int row;
    };
    struct TextBlock {
        std::vector<PlannedText> texts;  // in the order written, so row after row
        std::vector<float> rowHeights;
        std::vector<RectF> lastRow;  // while planning: the texts in the last row
        float Room() const;  // the height of the rows and the gap beneath them
    };
    std::map<size_t, TextBlock> m_textBlocks;  // by index of m_lines
    int m_nTimeSigType = 0;

    int m_nPartsStarted = 0;
    int m_nEndingsBegun = 0;
    int m_nRepeatPass = 0;
    bool m_bInEnding = false;
    // The armed ending source: the part, mode 1 to 3 (0 none) and value.
    size_t m_nNextPart = 0;
    int m_nSourceMode = 0;
    int m_nSourceValue = 0;
    QString m_strSourceLabel;            // mode 3: the second time's label
    std::array<int, 3> m_sourceTimes{};  // mode 3 from a BWW file: the ids of EndingByNotes
    int m_nRememberedLine = 0;

    // Endings that start at a note: their bar and place in it (0 .. 1).
    struct EndingAnchor {
        CRepeatTiming* ending;
        CBarEx* bar;
        float place;
    };
    std::vector<EndingAnchor> m_endingAnchors;
    std::vector<EndingByNotes> m_endingsByNotes;
    QHash<const CBarEx*, std::vector<CNoteBase*>> m_writtenOrder;  // each bar's objects as written

    CTieEx* m_pTie = nullptr;
    int m_tieIds[3] = {0, 0, 0};
    int m_nTieState = 0;
    QString m_strPreviousMovement;
    QString m_strTimeChange;  // a time change waiting for a column
    CNoteGroupEx* m_pGroup = nullptr;  // the beamed group being filled

    // Per bar.
    float m_fOrigin = 0.0f;
    float m_fCursor = 0.0f;
    float m_fBarTop = 0.0f;
    float m_fBarHeight = 0.0f;

    QHash<qint64, CBar*> m_barIndex;      // (line, bar in line) -> first such bar
    QHash<int, int> m_tieIndex;           // first id -> the first tie's index
    QHash<int, int> m_lastLineOfNote;     // note id -> the last line it stands on
    QSet<const CStaveGroup*> m_wrappedGroups;  // the staves of wrapped lines
    // Every column made, in the order of its version-2 line and bar.
    struct Column {
        int line;
        int barInLine;
        CBarEx* bar;
    };
    std::vector<Column> m_columns;
};
