#include "document/bww/BwwPartBuilder.h"

#include "document/PipeDoc.h"
#include "document/bww/BwwKeywordTable.h"
#include "document/bww/BwwLeftOut.h"

#include <algorithm>
#include <memory>

BwwPartBuilder::BwwPartBuilder(CPipeDoc& document, const BwwPart& part, int barCount, BwwLeftOut& leftOut)
    : document(document), part(part), lastBar(barCount - 1), leftOut(leftOut)
{
}

int BwwPartBuilder::Build(int partNumber, int repeatAtEnd)
{
    const int nBars = lastBar + 1;
    // The first-time ending starts at the first note of the bar it opens; a
    // second time written without a first is an ending of its own.
    const auto opensHere = [nBars](const Position& at) { return at.bar >= 0 && at.bar < nBars; };
    const bool hasEndings = opensHere(part.firstTimeAt) || opensHere(part.secondTimeAt);

    auto made = std::make_unique<CPart>();
    made->kind = 2;
    made->noteId = 0;
    made->number = partNumber;
    made->lineShape = 2;
    made->repeatAtEnd = repeatAtEnd;
    if (!part.secondTimeLabel.isEmpty())
        made->secondLabel = part.secondTimeLabel;
    made->barCount = nBars;
    made->document = &document;
    CPart* const built = made.get();
    document.parts.push_back(std::move(made));

    // One line per stave line of the file, with as many bars as it has.
    std::vector<int> lineBars;
    for (int k = 0; k < nBars; ++k) {
        if (k == 0 || part.barLines[size_t(k)] != part.barLines[size_t(k - 1)])
            lineBars.push_back(0);
        ++lineBars.back();
    }
    const int firstLine = document.nextLine;
    document.AddLinesOfBars(lineBars);

    std::vector<CBar*> targets;
    int line = firstLine;
    int inLine = 1;
    for (int k = 0; k < nBars; ++k) {
        if (k > 0 && part.barLines[size_t(k)] != part.barLines[size_t(k - 1)]) {
            ++line;
            inLine = 1;
        }
        targets.push_back(LayOutBar(k, line, inLine++));
    }
    MakeTiesAndTriplets();
    MarkPartBarLines(*built, targets, hasEndings);
    return firstLine;
}

CBar* BwwPartBuilder::LayOutBar(int k, int line, int inLine)
{
    const BwwPart::SymbolRecord* const records = part.noteBuffer[size_t(k)].data();
    int n = 0;
    while (n < BwwPart::kSymbolsPerBar && records[n].code >= 0)
        ++n;

    // The first bar of a line is wider by the clef and key.
    const int lead = inLine == 1 ? 600 : 0;
    CBar* target = document.FindBar(line, inLine);
    if (!target) {
        if (n > 0)
            leftOut.Add(QByteArrayLiteral("bars without a place in the layout"));
        return nullptr;
    }
    target->timeSignatureText = part.barTimeSignatures[size_t(k)];
    target->restatesTimeSignature = part.barRestatesTimeSignature[size_t(k)];
    if (n == 0)
        return target;
    target->notes.reserve(target->notes.size() + size_t(n));
    const int step = (target->width - lead) / (n + 1);
    bool needGroup = true;
    for (int s = 0; s < n; ++s) {
        const BwwPart::SymbolRecord& record = records[s];
        const QPoint point(target->x + lead + step * (s + 1), target->y + target->RoundedPitchRow(record.pitch));
        CNote* note = target->AddNote(record.code, point);
        if (!note)
            continue;
        if (record.dotted == 1)
            note->dotCut = 1;
        if (record.further >= 0) {
            // One digit per gracenote, as a movement definition writes its positions.
            const BwwKeywordTable::FurtherMovement& row = BwwKeywordTable::FurtherMovementOf(record.further);
            for (const int pitch : BwwKeywordTable::GracenotePitches(record.further))
                note->gracenotes += QChar(u'0' + (27 - pitch));
            note->movementKey = row.movement ? QString::fromLatin1(row.movement) : QString();
        }
        if (record.beamed == 1) {
            if (record.beamStart == 1) {
                if (needGroup) {
                    target->NewNoteGroup();
                    needGroup = false;
                }
                target->AddNoteToGroup(*note);
            } else {
                target->AddNoteToGroup(*note);
                needGroup = true;
            }
        }

        placed[size_t(k)][size_t(s)] = note;
    }
    return target;
}

void BwwPartBuilder::MakeTiesAndTriplets()
{
    const auto at = [this](const Position& p) -> CNote* {
        return p.bar >= 0 && p.symbol >= 0 ? placed[size_t(p.bar)][size_t(p.symbol)] : nullptr;
    };
    CTie* chain = nullptr;  // the tie the last pair made, while its notes share one pitch
    const CNote* chainLast = nullptr;
    for (const auto& [from, to] : part.tiePairs) {
        CNote* first = at(from);
        CNote* last = at(to);
        if (!first || !last || first == last)
            continue;
        // A tie from the note the last one ended on, on the same pitch,
        // holds the note on: one tie over all of them.
        if (chain && first == chainLast && last->pitch == first->pitch) {
            chain->lastId = last->id;
            chainLast = last;
            continue;
        }
        // In the order written, also across a bar line.
        auto tie = std::make_unique<CTie>();
        tie->kind = CTie::Tie;
        tie->firstId = first->id;
        tie->lastId = last->id;
        tie->middleId = 0;
        const bool onePitch = first->pitch == last->pitch;
        chain = onePitch ? tie.get() : nullptr;
        chainLast = onePitch ? last : nullptr;
        document.ties.push_back(std::move(tie));
    }
    for (const auto& three : part.triplets)
        document.AddTriple(at(three[0]), at(three[1]), at(three[2]));
}

void BwwPartBuilder::MarkPartBarLines(CPart& built, const std::vector<CBar*>& targets, bool hasEndings)
{
    // Each bar takes the lines written at its start and end; a plain bar
    // line or a line end leaves it plain.
    for (size_t k = 0; k < targets.size(); ++k) {
        if (!targets[k])
            continue;
        if (part.barStarts[k] != 0)
            targets[k]->startLine = part.barStarts[k];
        if (part.barEnds[k] != 0)
            targets[k]->endLine = part.barEnds[k];
    }
    if (hasEndings)
        MarkEndingNotes(built, targets);
}

CNote* BwwPartBuilder::NoteFrom(const Position& at) const
{
    for (int k = std::max(at.bar, 0); k <= lastBar && k < BwwPart::kBarsPerPart; ++k) {
        for (int slot = k == at.bar ? std::max(at.symbol, 0) : 0; slot < BwwPart::kSymbolsPerBar; ++slot) {
            if (CNote* note = placed[size_t(k)][size_t(slot)])
                return note;
        }
    }
    return nullptr;
}

CNote* BwwPartBuilder::NoteBefore(const Position& at) const
{
    for (int k = std::min(at.bar, BwwPart::kBarsPerPart - 1); k >= 0; --k) {
        const int from = k == at.bar ? std::min(at.symbol, BwwPart::kSymbolsPerBar) - 1 : BwwPart::kSymbolsPerBar - 1;
        for (int slot = from; slot >= 0; --slot) {
            if (CNote* note = placed[size_t(k)][size_t(slot)])
                return note;
        }
    }
    return nullptr;
}

void BwwPartBuilder::MarkEndingNotes(CPart& built, const std::vector<CBar*>& targets)
{
    // The ending hangs on the first note written after its first-time mark.
    // Each time runs from the first note after its mark to the last note
    // before its end mark, or to the part's end when that mark is missing.
    // Notes are numbered in the order they are written. A second time
    // written alone is played on the repeat only: its ending has no first
    // time and hangs on its own first note.
    const bool firstWritten = part.firstTimeAt.bar >= 0;
    CNote* first = NoteFrom(firstWritten ? part.firstTimeAt : part.secondTimeAt);
    for (size_t k = size_t(std::max(part.firstTimeAt.bar, 0)); first && k < targets.size() && !built.note; ++k) {
        if (targets[k] && targets[k]->HasNote(first)) {
            built.note = first;
            built.noteBar = targets[k];
            built.noteId = first->id;
        }
    }
    built.hasEndings = built.note ? 2 : 0;
    if (!built.note)
        return;
    const Position partEnd{lastBar, BwwPart::kSymbolsPerBar};
    if (!firstWritten) {
        built.secondNoteId = first->id;
        const CNote* last = NoteBefore(part.secondTimeEnd.bar >= 0 ? part.secondTimeEnd : partEnd);
        built.secondLastNoteId = last && last->id >= first->id ? last->id : first->id;
        return;
    }
    const bool hasSecond = part.secondTimeAt.bar >= 0;
    const Position firstEnd = part.firstTimeEnd.bar >= 0 ? part.firstTimeEnd : hasSecond ? part.secondTimeAt : partEnd;
    if (const CNote* last = NoteBefore(firstEnd); last && last->id >= first->id)
        built.firstLastNoteId = last->id;
    const CNote* second = hasSecond ? NoteFrom(part.secondTimeAt) : nullptr;
    if (second && second->id > first->id) {
        built.secondNoteId = second->id;
        const CNote* last = NoteBefore(part.secondTimeEnd.bar >= 0 ? part.secondTimeEnd : partEnd);
        built.secondLastNoteId = last && last->id >= second->id ? last->id : second->id;
    }
}
