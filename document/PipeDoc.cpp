/*
 * Reads a version-2 score file into a CPipeDoc and builds bars for an import. ReadVersion2File
 * loads the whole file into memory and runs Serialize through an Archive limited to FileClasses.
 * ReadContent fills the header values, three texts and the owned lists of bars, parts and ties,
 * links each back to the document and forces the working margins to 0.5. The model is refused when
 * reading threw or the page has no size. AddPartLines and AddLinesOfBars append bars line by line,
 * sharing the nextLine counter and placing each bar through PlaceBar. The lookups scan the lists
 * linearly; AddTie and AddTriple append ordered ties, CollectTies stages copies and RestoreTies
 * appends them.
 */
#include "document/PipeDoc.h"

#include "platform/Archive.h"
#include "platform/Document.h"
#include "platform/InputFile.h"
#include "platform/Ui.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <new>

namespace {
// Header widths of a line by layout style: the header bar, and the lead-in
// of a line without one.
constexpr double kHeaderWidth[2] = {1275.6, 1594.5};
constexpr double kLeadWidth[2] = {600.0, 750.0};

// Appends the elements of a list as they are read, so that what was read
// before an error stays with the list.
template <class T> void ReadListInto(Archive& ar, std::vector<std::unique_ptr<T>>& list)
{
    // The count is read before any element, so a count of zero reads nothing and a throw from
    // ReadOwned leaves the rest of the counted elements unread.
    for (uint32_t n = ar.ReadCount(); n > 0; --n)
        list.push_back(ar.ReadOwned<T>());
}
}  // namespace

const ClassRegistry& CPipeDoc::FileClasses()
{
    // The function-local static is built on the first call and lives until the program ends, so
    // the registry pointer ReadVersion2File hands to the archive never dangles.
    static const ClassRegistry registry{RUNTIME_CLASS(CBar), RUNTIME_CLASS(CNote), RUNTIME_CLASS(CNoteGroup),
                                        RUNTIME_CLASS(CPart), RUNTIME_CLASS(CTie)};
    return registry;
}

std::unique_ptr<CPipeDoc> CPipeDoc::ReadVersion2File(const QString& path)
{
    // Read whole first: the archive then takes its values from memory.
    InputFile file = InputFile::Read(path);
    if (!file) {
        // Refused distinguishes a file the reader turned away with a reason from one that could
        // not be opened at all.
        ShowMessage(file.Refused() ? Document::DamagedFileText(path, file.Reason())
                                   : QStringLiteral("Error opening the file"),
                    true);
        return nullptr;
    }
    // bytes is declared outside the try so that it outlives the QBuffer wrapping it.
    QByteArray bytes = file.TakeBytes();
    auto doc = std::make_unique<CPipeDoc>();
    // Only bad_alloc is caught here; an ArchiveException is caught inside Serialize and shows up
    // as valid being false.
    try {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Archive ar(&buffer, Archive::Load, &FileClasses());
        doc->Serialize(ar);
    } catch (const std::bad_alloc&) {
        ShowMessage(Document::OpenErrorText(path, QStringLiteral("There is not enough memory to open it.")), true);
        // Whatever was read before the failure is cleared before the document is destroyed with
        // its unique_ptr.
        doc->DeleteContents();
        return nullptr;
    }
    // A file that reads but has no page (a file of zeros) is no score either.
    if (!doc->valid || !doc->HasPage()) {
        ShowMessage(QStringLiteral("File does not appear to be v2.3 format"), true);
        doc->DeleteContents();
        return nullptr;
    }
    return doc;
}

bool CPipeDoc::HasPage() const
{
    // NaN fails v > 0.0 and infinity fails isfinite, so a width of 0, a negative value or a
    // non-number all count as no page.
    const auto side = [](double v) { return v > 0.0 && std::isfinite(v); };
    return side(pageWidth) && side(pageHeight);
}

void CPipeDoc::Serialize(Archive& ar)
{
    if (!ar.IsLoading())
        return;
    // extraValue keeps 110 unless ReadContent finds a file version above 2; valid is set before
    // reading so that only a throw clears it.
    extraValue = 110;
    valid = true;
    try {
        ReadContent(ar);
    } catch (const ArchiveException&) {
        // Whatever was read stays; the caller refuses the model.
        valid = false;
    }
}

void CPipeDoc::ReadContent(Archive& ar)
{
    int32_t extra = 0;
    // The field order is the file's order; extra goes to a local and is kept only for versions
    // above 2.
    ar >> pageWidth >> pageHeight >> leftMargin >> rightMargin >> topMargin >> bottomMargin >> titleHeight >>
        barsPerLine >> linesPerPage >> nextLine >> nextBarInLine >> reservedValue >> layoutStyle >>
        timeSignatureText >> groupIdCounter >> noteIdCounter >> version >> extra >> optionFlag >> storedWord;
    titleText.Serialize(ar);
    typeText.Serialize(ar);
    composerText.Serialize(ar);

    // Bars are read before parts because the part lookup below finds notes through FindNote over
    // the bars.
    ReadListInto(ar, bars);
    for (const auto& bar : bars) {
        bar->document = this;
        for (const auto& note : bar->notes)
            note->document = this;
    }
    ReadListInto(ar, parts);
    for (const auto& part : parts)
        part->document = this;
    // Parts of kind below 2 keep note and noteBar as read; for the others both are reset, and a
    // noteId of 0 or less, or one FindNote cannot find, leaves both null.
    for (const auto& part : parts) {
        if (part->kind < 2)
            continue;
        part->note = nullptr;
        part->noteBar = nullptr;
        if (part->noteId > 0)
            part->note = FindNote(part->noteId, &part->noteBar);
    }
    ReadListInto(ar, ties);

    // The file's margins are kept in the stored fields; the layout code below uses only the
    // working margins reset to 0.5.
    storedLeftMargin = leftMargin;
    storedRightMargin = rightMargin;
    storedTopMargin = topMargin;
    storedBottomMargin = bottomMargin;
    leftMargin = rightMargin = topMargin = bottomMargin = 0.5;
    reservedValue = -1.0;

    if (version < 2) {
        // Zero counters in a file older than version 2 start at twice the totals, e.g. 30 notes
        // give noteIdCounter 60.
        if (noteIdCounter == 0)
            noteIdCounter = 2 * TotalNotes();
        if (groupIdCounter == 0)
            groupIdCounter = 2 * TotalGroups();
    }
    if (version > 2)
        extraValue = extra;
    if (version < 4)
        optionFlag = 1;
    // The file's version is used only by the checks above and is then overwritten with 3.
    version = 3;
}

int CPipeDoc::TotalNotes() const
{
    int n = 0;
    for (const auto& bar : bars)
        n += int(bar->notes.size());
    return n;
}

int CPipeDoc::TotalGroups() const
{
    int n = 0;
    for (const auto& bar : bars)
        n += int(bar->groups.size());
    return n;
}

void CPipeDoc::DeleteContents()
{
    // Each bar's notes and groups are cleared before the bars themselves are dropped;
    // collectedTies is left as it is.
    for (const auto& bar : bars) {
        bar->notes.clear();
        bar->groups.clear();
    }
    bars.clear();
    parts.clear();
    ties.clear();
    musicTexts.clear();
}

CPart* CPipeDoc::FindPart(int number) const
{
    for (const auto& part : parts) {
        // The first part with the number wins when numbers repeat.
        if (part->number == number)
            return part.get();
    }
    return nullptr;
}

void CPipeDoc::AddPartLines(int partNumber)
{
    // Without the part (or the part before it) or with no bars or lines on a
    // page there is nothing to lay out.
    CPart* part = FindPart(partNumber);
    const CPart* previousPart = partNumber > 1 ? FindPart(partNumber - 1) : nullptr;
    if (!part || (partNumber > 1 && !previousPart) || barsPerLine <= 0 || linesPerPage <= 0)
        return;

    // Inches are scaled by 1000. With the defaults, width is (9.6 - 0.5 - 0.5) * 1000 = 8600 and
    // height is (13.8 - 0.5 - 0.9 - 0.5) * 1000 = 11900, so a line is 11900 / 12 ≈ 991.7 high.
    const double usableWidth = (pageWidth - leftMargin - rightMargin) * 1000.0;
    const double usableHeight = (pageHeight - topMargin - titleHeight - bottomMargin) * 1000.0;
    const double lineHeight = usableHeight / linesPerPage;
    // Any nonzero layoutStyle selects the second set of widths.
    const int style = layoutStyle == 0 ? 0 : 1;
    const double headerWidth = kHeaderWidth[style];
    const double leadWidth = kLeadWidth[style];

    part->firstLineShortened = 0;
    double stretch = 1.0;
    double barWidth = 0.0;
    if (part->lineShape != 2) {
        // Example with style 0 and 5 bars per line: (8600 - 1275.6) / 5 = 1464.88, stretch 1464.88
        // / 1275.6 ≈ 1.148.
        barWidth = (usableWidth - headerWidth) / barsPerLine;
        stretch = barWidth / headerWidth;
    } else {
        bool lead = false;
        if (partNumber <= 1) {
            lead = std::any_of(parts.begin(), parts.end(),
                               [part](const auto& p) { return p.get() != part && p->lineShape != 2; });
        } else {
            // The previous part's firstLineShortened is the value as last set for that part, so
            // parts are expected to be laid out in number order.
            lead = previousPart->lineShape != 2 || previousPart->firstLineShortened != 0;
        }
        if (lead) {
            part->firstLineShortened = 1;
            barWidth = (usableWidth - headerWidth) / barsPerLine;
            // Example with style 0: (8600 - 600 - 1275.6) / (8600 - 600) ≈ 0.841.
            stretch = (usableWidth - leadWidth - headerWidth) / (usableWidth - leadWidth);
        } else {
            barWidth = (usableWidth - leadWidth) / barsPerLine;
        }
    }

    // Integer division drops leftover bars: 16 bars at 5 per line give 3 lines, 4 with endings.
    const int lines = part->barCount / barsPerLine + (part->hasEndings != 0 ? 1 : 0);
    const bool headerBars = part->lineShape != 2;
    const int barsInLine = barsPerLine + (headerBars ? 1 : 0);
    // partEnd is 2 for a part that repeats at its end and 3 otherwise.
    const int partEnd = part->repeatAtEnd != 0 ? 2 : 3;

    for (int i = 0; i < lines; ++i) {
        double runningX = leftMargin * 1000.0;
        // nextBarInLine restarts each line and counts the header bar as bar 1 when there is one.
        nextBarInLine = 1;
        for (int b = 0; b < barsInLine; ++b) {
            std::unique_ptr<CBar> bar(new (std::nothrow) CBar);
            // A failed allocation stops the part, and the lines already made stay in bars;
            // nextLine is not advanced for the partial line.
            if (!bar) {
                ShowMessage(QStringLiteral("Can't Add a new line!"), false);
                return;
            }

            // Opening bar line: the first line of the part may open with a
            // double line or a repeat.
            bar->startLine = 11;
            if (i == 0 && nextBarInLine == 1) {
                if (part->repeatAtEnd == 0)
                    bar->startLine = (part->lineShape == 0 || part->lineShape == 2) ? 13 : 11;
                else if (part->lineShape == 0 || part->lineShape == 2)
                    bar->startLine = 12;
                else if (part->lineShape == 1)
                    bar->startLine = 14;
            } else if (i == 0 && nextBarInLine == 2 && part->repeatAtEnd != 0 && part->lineShape == 1) {
                // With shape 1 the first bar is the header bar, so the repeat opening goes on the
                // second bar.
                bar->startLine = 12;
            }

            // Closing bar line: the part ends on its last line, or, with
            // endings, on the line before it.
            bar->endLine = 1;
            const int lastBar = headerBars ? barsPerLine + 1 : barsPerLine;
            // A header bar after the first line closes with 0, except on the last line of a part
            // with endings.
            if (headerBars && nextBarInLine == 1 && i > 0)
                bar->endLine = (i == lines - 1 && part->hasEndings != 0) ? 1 : 0;
            if (nextBarInLine == lastBar) {
                if (part->hasEndings != 0) {
                    // With endings and 4 lines, line index 2 takes partEnd and line index 3 takes
                    // 3; without endings, only the last line takes partEnd.
                    if (i == lines - 2)
                        bar->endLine = partEnd;
                    else if (i == lines - 1)
                        bar->endLine = 3;
                } else if (i == lines - 1) {
                    bar->endLine = partEnd;
                }
            }

            bar->line = nextLine;
            bar->barInLine = nextBarInLine;

            if (nextBarInLine == 1 && headerBars) {
                // Widths are truncated, so 1275.6 becomes 1275; runningX follows the truncated
                // width.
                bar->width = int(headerWidth);
                bar->stretch = stretch;
            } else if (nextBarInLine == 1) {
                if (part->firstLineShortened != 0) {
                    bar->width = int(headerWidth + barWidth);
                    bar->stretch = stretch;
                } else {
                    // Without a header bar or a shortened first line, the first bar is 500 units
                    // wider than the rest.
                    bar->width = int(barWidth + 500.0);
                }
            } else {
                bar->width = int(barWidth);
            }
            PlaceBar(std::move(bar), lineHeight, runningX);
            ++nextBarInLine;
        }
        // nextLine is not reset per call, so parts added one after another take consecutive lines.
        ++nextLine;
    }
}

// Puts a bar of its line at the running x, one line height below the line
// before, and takes it into the bar list.
void CPipeDoc::PlaceBar(std::unique_ptr<CBar> bar, double lineHeight, double& runningX)
{
    bar->height = int(lineHeight);
    bar->x = int(runningX);
    bar->document = this;
    bar->y = int((bar->line - 1) * bar->height + (topMargin + titleHeight) * 1000.0 + bar->height * 0.5);
    bar->SetupFont();
    // The next bar starts where this one ends, both as truncated ints.
    runningX = bar->x + bar->width;
    bars.push_back(std::move(bar));
}

void CPipeDoc::AddLinesOfBars(const std::vector<int>& barsInLines)
{
    const double usableWidth = (pageWidth - leftMargin - rightMargin) * 1000.0;
    const double usableHeight = (pageHeight - topMargin - titleHeight - bottomMargin) * 1000.0;
    // std::max keeps a linesPerPage of zero or less from dividing by zero.
    const double lineHeight = usableHeight / std::max(linesPerPage, 1);
    const double leadWidth = kLeadWidth[layoutStyle == 0 ? 0 : 1];
    for (const int count : barsInLines) {
        // A count of zero or less makes no line and uses no line number.
        if (count <= 0)
            continue;
        // Example with style 0: a count of 4 gives (8600 - 600) / 4 = 2000, and the first bar is
        // 2600 wide.
        const double barWidth = (usableWidth - leadWidth) / count;
        double runningX = leftMargin * 1000.0;
        for (int b = 1; b <= count; ++b) {
            auto bar = std::make_unique<CBar>();
            bar->startLine = 11;
            bar->endLine = 1;
            bar->line = nextLine;
            bar->barInLine = b;
            bar->width = int(b == 1 ? barWidth + leadWidth : barWidth);
            PlaceBar(std::move(bar), lineHeight, runningX);
        }
        ++nextLine;
    }
}

CBar* CPipeDoc::FindBar(int line, int barInLine) const
{
    for (const auto& bar : bars) {
        if (bar->line == line && bar->barInLine == barInLine)
            return bar.get();
    }
    return nullptr;
}

CBar* CPipeDoc::FindBarOfNote(const CNote* note) const
{
    for (const auto& bar : bars) {
        if (bar->HasNote(note))
            return bar.get();
    }
    return nullptr;
}

CNote* CPipeDoc::FindNote(int noteId, CBar** bar) const
{
    for (const auto& b : bars) {
        for (const auto& note : b->notes) {
            // The first note with the id in bar order is returned; on no match the out bar is set
            // to null.
            if (note->id == noteId) {
                if (bar)
                    *bar = b.get();
                return note.get();
            }
        }
    }
    if (bar)
        *bar = nullptr;
    return nullptr;
}

CTie* CPipeDoc::FindTie(const CNote* noteA, const CNote* noteB) const
{
    if (!noteA || !noteB)
        return nullptr;
    for (const auto& tie : ties) {
        // A tie matches in either direction, but a triplet is matched here only through its first
        // and last ids.
        if ((tie->firstId == noteA->id && tie->lastId == noteB->id) ||
            (tie->firstId == noteB->id && tie->lastId == noteA->id))
            return tie.get();
    }
    return nullptr;
}

CTie* CPipeDoc::FindTieOfNote(const CNote* note) const
{
    if (!note)
        return nullptr;
    for (const auto& tie : ties) {
        if (tie->firstId == note->id || tie->lastId == note->id ||
            (tie->kind == CTie::Triplet && tie->middleId == note->id))
            return tie.get();
    }
    return nullptr;
}

CTie* CPipeDoc::AddTie(const CNote* noteA, const CNote* noteB)
{
    if (!noteA || !noteB || CNote::IsGracenoteOrMovement(noteA->typeId)
        || CNote::IsGracenoteOrMovement(noteB->typeId))
        return nullptr;
    // x as stored, relative to each note's own bar.
    const bool swap = noteB->x < noteA->x;
    auto tie = std::make_unique<CTie>();
    tie->kind = CTie::Tie;
    tie->firstId = swap ? noteB->id : noteA->id;
    tie->lastId = swap ? noteA->id : noteB->id;
    tie->middleId = 0;
    ties.push_back(std::move(tie));
    return ties.back().get();
}

CTie* CPipeDoc::AddTriple(const CNote* noteA, const CNote* noteB, const CNote* noteC)
{
    const CNote* order[3] = {noteA, noteB, noteC};
    for (const CNote* note : order) {
        if (!note || CNote::IsGracenoteOrMovement(note->typeId))
            return nullptr;
    }
    // By absolute x; the given order stands when a note's bar is unknown.
    const CBar* barOf[3] = {FindBarOfNote(noteA), FindBarOfNote(noteB), FindBarOfNote(noteC)};
    // Sorting needs all three bars; the sums are taken in long long, and stable_sort keeps the
    // given order for equal positions. Example: bar 1000 + note 50 sorts before bar 500 + note
    // 700.
    if (barOf[0] && barOf[1] && barOf[2]) {
        long long absX[3];
        for (int i = 0; i < 3; ++i)
            absX[i] = static_cast<long long>(barOf[i]->x) + order[i]->x;
        int index[3] = {0, 1, 2};
        std::stable_sort(index, index + 3, [&absX](int a, int b) { return absX[a] < absX[b]; });
        const CNote* sorted[3] = {order[index[0]], order[index[1]], order[index[2]]};
        std::copy(sorted, sorted + 3, order);
    }
    auto tie = std::make_unique<CTie>();
    tie->kind = CTie::Triplet;
    tie->firstId = order[0]->id;
    tie->middleId = order[1]->id;
    tie->lastId = order[2]->id;
    ties.push_back(std::move(tie));
    return ties.back().get();
}

void CPipeDoc::CollectTies(const std::vector<std::unique_ptr<CNote>>& noteList)
{
    for (const auto& note : noteList) {
        const CTie* tie = FindTieOfNote(note.get());
        // The tie is staged only when FindTie also finds a tie joining the note and the tie's last
        // note. A missing last note gives null and stages nothing, and a tie may be staged once
        // for each listed note that passes.
        if (tie && FindTie(note.get(), FindNote(tie->lastId)))
            collectedTies.push_back(tie->CopyIdsAndKind());
    }
}

void CPipeDoc::RestoreTies()
{
    // Every call copies all ties staged so far again; the first match of
    // each note is what later lookups find.
    for (const auto& tie : collectedTies)
        ties.push_back(tie->CopyIdsAndKind());
}

void CPipeDoc::ShowMessage(const QString& text, bool okCancel)
{
    // The button the user presses is discarded.
    Ui::Get().AppMessageBox(text, okCancel ? MB_OKCANCEL : MB_OK);
}
