#pragma once
// Builds the score of a version-2 model into a score document: the header
// texts, one music area per page with one single-stave line per version-2
// line, the bars with their bar lines, the notes, beamed groups, gracenote
// movements, ties and first- and second-time endings, and the tempo. The
// geometry is worked out again in inches from the version-2 bar widths; the
// music areas space the notes themselves afterwards.
//
// Values from a file are checked where they feed the arithmetic: the bars
// per line are kept to 1 .. 32, a bar of no width places its notes at its
// start, and every page takes at least one line.

#include <QHash>
#include <QString>

#include <array>
#include <vector>

class CBar;
class CBarEx;
class CNote;
class CNoteEx;
class CNoteGroupEx;
class CPart;
class CPipeDoc;
class CStaveArea;
class CStaveGroup;
class CTalvaskerrProDoc;
class CTieEx;
class CTunePage;
class ActiveViewHook;

class PipeDocConverter {
public:
    static constexpr int kMaxBarsPerLine = 32;
    static constexpr float kLinePitch = 0.78f;
    static constexpr float kAreaExtra = 0.3f;
    static constexpr float kNoteWidth = 0.156f;

    PipeDocConverter(CTalvaskerrProDoc& document, CPipeDoc& model, bool fromBww);

    // The whole conversion; nothing is built without an active score view
    // showing a page of the document.
    void Run();

    // The tempo for a music area's time-signature type and a title.
    static int ChooseTempo(int timeSigType, const QString& title);

private:
    using Widths = std::array<double, kMaxBarsPerLine + 1>;

    // One line of music being filled.
    struct Line {
        CStaveGroup* group = nullptr;
        int number = 0;  // the version-2 line
        Widths M{};      // version-2 widths of the bars
        Widths W{};      // new widths
        int columnOffset = 0;
        int removedColumns = 0;
        int lastNoteCount = 0;
    };

    void JoinHeaderLines();
    void MakeHeaderTexts();
    int CountBarsPerLine();
    void MakeFirstArea();
    void ChooseTempo();
    void ArmNextEndingSource();
    void PlacePages();
    // Lays the lines of one page into its area; answers the lines placed.
    int FillPage(CStaveArea* area, bool firstPage, int plannedLines, int firstLine);
    void MakeLine(Line& line, CStaveArea* area, float top);
    void ReadVersion2Widths(Line& line) const;
    void ScaleColumns(Line& line);
    void PlaceBars(Line& line);
    void HandleBar(Line& line, CBarEx* bar, const CBar* model, int k);
    void HandleNote(Line& line, CBarEx* bar, const CBar& model, const CNote& note, int k);
    void StartTieAt(const CNote& note);
    void EndTieAtLineEnd(int line);
    void FireEndingSource(const CBar& model, CBarEx* bar, const CNote& note, float x);
    CStaveArea* NewArea(CTunePage* page, float top, int lines);
    void MakeGroupedNote(CBarEx* bar, const CBar& model, const CNote& note, float x);
    // The type corrections of a melody note in a beamed group, made before
    // the group shortens it.
    void SetGroupedNoteType(CNoteEx& made, const CNote& note, const CBar& model, int groupSize) const;
    void PlaceOpenGroup(CBarEx* bar);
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
    int m_n = 1;  // bars per line
    int m_nLinesToPlace = 0;
    CStaveArea* m_pArea = nullptr;  // the music area being filled
    int m_nTimeSigType = 0;
    Widths m_P{};  // the reference widths of the page's first line

    int m_nPartsStarted = 0;
    int m_nEndingsBegun = 0;
    int m_nRepeatPass = 0;
    bool m_bInEnding = false;
    // The armed ending source: the part, mode 1 to 3 (0 none) and value.
    size_t m_nNextPart = 0;
    int m_nSourceMode = 0;
    int m_nSourceValue = 0;
    int m_nRememberedLine = 0;

    CTieEx* m_pTie = nullptr;
    int m_tieIds[3] = {0, 0, 0};
    int m_nTieState = 0;
    QString m_strPreviousMovement;
    CNoteGroupEx* m_pGroup = nullptr;  // the beamed group being filled

    // Per bar.
    float m_fOrigin = 0.0f;
    float m_fCursor = 0.0f;
    float m_fBarTop = 0.0f;
    float m_fBarHeight = 0.0f;

    QHash<qint64, CBar*> m_barIndex;      // (line, bar in line) -> first such bar
    QHash<int, int> m_tieIndex;           // first id -> the first tie's index
    QHash<int, int> m_lastLineOfNote;     // note id -> the last line it stands on
};
