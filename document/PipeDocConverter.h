#pragma once
// Builds the score of a version-2 model into a score document: the header
// texts, one music area per page with one single-stave line per version-2
// line, a column for each of its bars that has notes, the bar lines, the
// notes, beamed groups, gracenote movements, ties and first- and second-time
// endings, and the tempo. PipeDocLayout lays the lines out on the pages
// and asks for each line's bars and notes as it goes; PipeDocMusicTexts
// places the texts written among the music.
//
// Values from a file are checked where they feed the arithmetic: a bar of
// no width places its notes at its start.

#include "document/PipeDocLayout.h"
#include "model/ScoreViewHook.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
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
class CTieEx;
class CTunePage;
class ScoreViewHook;
class PipeDocMusicTexts;

class PipeDocConverter : private PipeDocLayout::Conversion {
public:
    // The sizes a text among the music takes at most.
    static constexpr double kLargestMusicTextPoints = 12.0;

    PipeDocConverter(CTalvaskerrProDoc& document, CPipeDoc& model, bool fromBww);
    ~PipeDocConverter() override;

    // The whole conversion; nothing is built without an active score view
    // showing a page of the document.
    void Run();

    // The tempo for a music area's time-signature type and a title.
    static int ChooseTempo(int timeSigType, const QString& title);
    // The tempo that plays a BWW file's TuneTempo, which counts the beats
    // of the written metre (crotchets in x/4, minims in x/2, dotted
    // crotchets in compound x/8), when every bar plays as two tempo beats.
    static int TempoOfTuneTempo(int tuneTempo, int timeSigType);

    // A text area with a text's words, font and colour; its rectangle is set by the caller.
    static CTextArea* MakeTextArea(const CText& text, int height, uint32_t alignment);
    // A font height for a point size, within the sizes a line holds.
    static int HeightOfPoints(double points, double largest);

private:
    using Line = PipeDocLayout::Line;

    void JoinHeaderLines();
    void MakeHeaderTexts();
    // The width a text area's text takes on one line, with its margins.
    static float WidthOfText(const CTextArea& area);
    // Fits two texts side by side on a row of the width, at least the gap
    // apart, making both smaller when they cannot fit at their sizes; the
    // left one's width.
    static float ShareRow(CTextArea& left, CTextArea& right, float width, float gap);
    void ChooseTempo();
    // The last line each note stands on.
    void FindLastLinesOfNotes();
    void ArmNextEndingSource();

    // The conversion of the lines, as the layout asks for it.
    void ConvertLine(Line& line, bool lastPiece) override;
    LineSpacing Spacing() const override;
    void AreaArranged(CStaveArea* area) override;
    void ConvertBar(Line& line, CBarEx* bar, const CBar& model, int column);
    void ConvertNote(Line& line, CBarEx* bar, const CBar& model, const CNote& note, int column);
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
    // The note it made, or null when the note's group is not found.
    CNoteEx* MakeGroupedNote(CBarEx* bar, const CBar& model, const CNote& note, float x);
    // The type corrections of a melody note in a beamed group, made before
    // the group shortens it.
    void SetGroupedNoteType(CNoteEx& made, const CNote& note, const CBar& model, int groupSize) const;
    void PlaceOpenGroup(CBarEx* bar);
    void Finish();

    bool TwoFourTime() const;

    CTalvaskerrProDoc& m_doc;
    CPipeDoc& m_model;
    bool m_bFromBww;
    ScoreViewHook* m_pView = nullptr;
    CTunePage* m_pFirstPage = nullptr;
    std::unique_ptr<PipeDocLayout> m_layout;
    std::unique_ptr<PipeDocMusicTexts> m_texts;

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

    QHash<int, int> m_tieIndex;        // first id -> the first tie's index
    QHash<int, int> m_lastLineOfNote;  // note id -> the last line it stands on
};
