#pragma once
// Lays out the bars of one converted line and spaces the objects of each
// bar in the order they are written. A line whose objects fit at their ease
// keeps its gaps; a fuller line is tightened: every object narrows alike
// towards the least room a well-engraved pipe tune gives it, its ink (head,
// dot, ledger line, a gracenote's stem and flags, a movement's heads) a
// small gap from its neighbours' ink, and the room at the bars' starts and
// ends shrinks with them. Only a line that cannot fit even then overflows
// its stave, which the conversion prevents by sharing such a line over new
// lines.
//
// An object keeps its rectangle in its own share of the bar; a note is
// drawn centred in its inner rectangle, so its margins put its head where
// its ink fits (a dotted note's dot in its right margin).

#include <QHash>
#include <QSet>

#include <vector>

class CBarEx;
class CNoteBase;
class CStave;

class LineSpacing {
public:
    // What stands right after a note: a gracenote or movement (stems up
    // from its first head) or a note (its stem down from its head), at the
    // stave position of that head; none at the bar's end.
    struct After {
        bool grace = false;
        int row = 0;  // 0: nothing after
    };
    // What a note's drawing inks left and right of its centre (negative to
    // the left), beside what comes after it.
    struct Ink {
        float left = 0.0f;
        float right = 0.0f;
    };
    // For a note of a duration type and stave position, in a stave of a
    // grid step. A dot two rows or more clear of what comes after the note
    // (below a gracenote's head, above a note's) stands beside it rather
    // than before it, and so do a single gracenote's flags above a note no
    // higher than the gracenote.
    static Ink NoteInk(int type, int stavePosition, bool dotted, float step, After after);
    // What an object is to the note before it.
    static After AfterOf(const CNoteBase& item);
    // The least width of a note, of a movement of some gracenotes.
    static float LeastNoteWidth(const Ink& ink, float step);
    static float LeastMovementWidth(int notes, float step);
    // The room a bar keeps after its inner left so that its first object
    // clears the thick and thin line and a repeat's dots at its start.
    static float StartClearance(const CBarEx& bar);
    // The room a bar keeps before its inner right so that its last object
    // clears the dots of an end repeat.
    static float EndClearance(const CBarEx& bar);
    // The least room a bar keeps before its first object and after its last.
    static float LeastRoom(const CBarEx& bar);
    // The room a gracenote or movement keeps before itself when the label
    // of a first or second time stands over its start: the label's width
    // beside its tick, in a stave of a grid step.
    static float LabelClearance(float step);

    // The objects of each bar in the order written (bars not listed are
    // taken from left to right), and the objects that open a time under its
    // label.
    LineSpacing(const QHash<const CBarEx*, std::vector<CNoteBase*>>& written, QSet<const CNoteBase*> labelled);

    // Sizes the stave's bars and spaces their objects. With byNeeds every
    // bar takes a share of the line by what it needs; otherwise bars that
    // hold their objects at ease keep their widths. Answers how far the
    // line was tightened: 0 at ease, 1 at the least widths.
    float Arrange(CStave& stave, bool byNeeds) const;

private:
    // One object's share of its bar at ease and at the least, and where its
    // anchor (a note's centre, a movement's left edge) stands in it.
    struct Share {
        CNoteBase* item = nullptr;
        bool note = false;  // a note or single gracenote, drawn about its centre
        float label = 0.0f;  // room kept before it for a label
        float easeWidth = 0.0f, leastWidth = 0.0f;
        float easeAnchor = 0.0f, leastAnchor = 0.0f;
        float Width(float t) const { return label + easeWidth - t * (easeWidth - leastWidth); }
        float Anchor(float t) const { return label + easeAnchor - t * (easeAnchor - leastAnchor); }
    };
    struct Plan {
        CBarEx* bar = nullptr;
        std::vector<Share> shares;
        float step = 0.0f;  // of the stave's grid
        float margins = 0.0f;
        float clearance = 0.0f;  // the least room before the first object
        float endClearance = 0.0f;  // the least room after the last
        float start = 0.0f;      // the room before the first object at ease
        float end = 0.0f;        // after the last
        // The room before the first object and after the last, and the
        // width the bar needs, tightened by t (0 .. 1).
        float Lead(float t) const;
        float Tail(float t) const;
        float Need(float t) const;
    };
    Plan PlanBar(CBarEx& bar) const;
    // Places the bar's objects side by side from its start room on, the
    // room left over shared as even spacing shares it.
    static void Space(const Plan& plan, float t);

    const QHash<const CBarEx*, std::vector<CNoteBase*>>& m_written;
    QSet<const CNoteBase*> m_labelled;
};
