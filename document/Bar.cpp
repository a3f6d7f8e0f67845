#include "document/Bar.h"

#include "document/PipeDoc.h"
#include "platform/Archive.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>

TVQ_IMPLEMENT_SERIAL(CBar, Serializable, 1)

namespace {
// fontBase of a bar whose music font is exactly 20 points (one inch is 78.74 of those units).
constexpr double kFontBaseOf20Points = 78.74015748031496;

// Offset of a pitch row below the bar's middle, in fontBase units scaled.
double PitchRowValue(double fontBase, int pitch)
{
    return fontBase * (2.5 - 0.5 * (pitch - CBar::kLowestPitch));
}

bool IsPitchRow(int pitch)
{
    return pitch >= CBar::kLowestPitch && pitch <= CBar::kHighestPitch;
}
}  // namespace

int CBar::PitchRow(int pitch) const
{
    return IsPitchRow(pitch) ? int(PitchRowValue(fontBase, pitch)) : 0;
}

int CBar::RoundedPitchRow(int pitch) const
{
    return IsPitchRow(pitch) ? int(PitchRowValue(fontBase, pitch) + 0.5) : 0;
}

bool CBar::HasNote(const CNote* note) const
{
    return std::any_of(notes.begin(), notes.end(), [note](const auto& n) { return n.get() == note; });
}

CNote* CBar::AddNote(int typeId, QPoint point)
{
    if (active == 0)
        return nullptr;
    std::unique_ptr<CNote> note(new (std::nothrow) CNote);
    if (!note) {
        CPipeDoc::ShowMessage(QStringLiteral("Can't Add a new note to this bar!"), false);
        return nullptr;
    }

    // The last pitch that comes nearer to the point than the pitch below it.
    const int dx = point.x() - x;
    const int dy = point.y() - y;
    int pitch = kLowestPitch;
    long long previous = 999999;
    for (int p = kLowestPitch; p <= kHighestPitch; ++p) {
        const long long distance = std::llabs(static_cast<long long>(dy) - PitchRow(p));
        if (distance < previous)
            pitch = p;
        previous = distance;
    }
    pitch = std::clamp(pitch, kLowestPitch, kHighestPitch);

    ++document->noteIdCounter;
    note->Init(document, typeId, document->noteIdCounter, pitch, dx, int(notes.size()) + 1);
    CNote* added = note.get();
    notes.push_back(std::move(note));
    GetNoteRect(*added);
    RenumberNotes();
    return added;
}

int CBar::CopyNotesFrom(const CBar& other)
{
    if (other.notes.empty())
        return 0;
    const size_t n = other.notes.size();  // a bar copying itself copies what it had
    for (size_t i = 0; i < n; ++i) {
        const CNote& from = *other.notes[i];
        auto copy = std::make_unique<CNote>();
        copy->id = from.id;
        copy->sequence = from.sequence;
        copy->pitch = from.pitch;
        copy->typeId = from.typeId;
        copy->x = from.x;
        copy->dotCut = from.dotCut;
        copy->weighting = from.weighting;
        copy->document = document;
        notes.push_back(std::move(copy));
    }
    return 1;
}

CNoteGroup* CBar::NewNoteGroup()
{
    auto group = std::make_unique<CNoteGroup>();
    ++document->groupIdCounter;
    group->id = document->groupIdCounter;
    group->linkId = group->id;
    group->flag = 1;
    groups.push_back(std::move(group));
    return groups.back().get();
}

void CBar::AddNoteToGroup(const CNote& note)
{
    if (CNote::IsGracenoteOrMovement(note.typeId) || groups.empty())
        return;

    std::optional<int> link;
    if (const CNoteGroup* holder = FindNoteGroup(note))
        link = holder->linkId;

    // The note's point must lie inside the bar.
    const int px = x + note.x;
    const int py = y + RoundedPitchRow(note.pitch);
    const int top = y - height / 2;
    const int bottom = y + height / 2;
    if (px < x || px >= x + width || py < top || py >= bottom)
        return;

    CNoteGroup& group = *groups.back();
    if (link)
        group.linkId = *link;
    group.noteIds.push_back(note.id);
    group.maxPitch = std::max(group.maxPitch, note.pitch);
    group.minPitch = std::min(group.minPitch, note.pitch);
    group.maxX = std::max(group.maxX, note.x);
    group.minX = std::min(group.minX, note.x);
    group.count = int(group.noteIds.size());
}

CNoteGroup* CBar::FindNoteGroup(const CNote& note) const
{
    for (const auto& group : groups) {
        if (group->HasNote(note.id))
            return group.get();
    }
    return nullptr;
}

bool CBar::IsNoteGrouped(const CNote& note) const
{
    return FindNoteGroup(note) != nullptr;
}

void CBar::CopyNoteGroupsFrom(const CBar& other)
{
    const size_t n = other.groups.size();  // a bar copying itself copies what it had
    for (size_t i = 0; i < n; ++i) {
        const CNoteGroup& from = *other.groups[i];
        auto copy = std::make_unique<CNoteGroup>();
        copy->id = from.id;
        copy->linkId = from.linkId;
        copy->flag = from.flag;
        copy->maxX = from.maxX;
        copy->minX = from.minX;
        copy->maxPitch = from.maxPitch;
        copy->minPitch = from.minPitch;
        copy->count = from.count;
        copy->reserved1 = from.reserved1;
        // The count may claim more ids than the group holds.
        const size_t ids = std::min(size_t(std::max(from.count, 0)), from.noteIds.size());
        copy->noteIds.assign(from.noteIds.begin(), from.noteIds.begin() + ptrdiff_t(ids));
        groups.push_back(std::move(copy));
    }
}

void CBar::RemoveAllNoteGroups()
{
    groups.clear();
}

CNote::Rect CBar::GetNoteRect(CNote& note) const
{
    const int cx = x + note.x;
    const int cy = y + RoundedPitchRow(note.pitch);
    const int t = note.typeId;
    CNote::Rect r;
    if (t == 0)
        r = {cx - 70, cy - 50, cx + 70, cy + 50};
    else if (t == 1 || t == 2)
        r = {cx - 70, cy - 50, cx + 70, cy + 500};
    else if (t == 3 || t == 4)
        r = {cx - 200, cy - 50, cx + 200, cy + 500};
    else if (t >= 30 && t <= 39)
        r = {cx - 50, cy - 200, cx + 100, cy + 50};
    else if (t >= 40 && t <= 167)
        r = {cx - 300, cy - 500, cx + 300, cy + 30};
    else if (t >= 168)
        r = {cx - 300, cy - 20, cx + 300, cy + 500};
    // Types 5 to 29 (and none below 0) have no outline.
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    note.rect = r;
    return r;
}

void CBar::RenumberNotes()
{
    if (notes.empty() || width < 0)
        return;
    // Notes from x 0 to the width, by x and then list order; the first at
    // each x takes the next number and the others keep theirs.
    // Called for every note an import adds: a bar's worth is sorted in place,
    // by x and list index, without a buffer from the heap.
    QVarLengthArray<std::pair<int, size_t>, 64> order;
    for (size_t i = 0; i < notes.size(); ++i) {
        if (notes[i]->x >= 0 && notes[i]->x <= width)
            order.push_back({notes[i]->x, i});
    }
    std::sort(order.begin(), order.end());
    int counter = 1;
    for (qsizetype k = 0; k < order.size(); ++k) {
        if (k > 0 && order[k - 1].first == order[k].first)
            continue;
        notes[order[k].second]->sequence = counter++;
    }
}

void CBar::SetupFont()
{
    fontBase = double(((height / 12) * document->zoomPercent) / 100);
    scale = fontBase / kFontBaseOf20Points;

    document->screenFactor = 1.0;
    int dpiY = LogFont::ScreenDpiY();
    if (dpiY >= 1 && dpiY != 96)
        document->screenFactor = 96.0 / dpiY;
    if (dpiY < 1)
        dpiY = 96;
    scale *= document->screenFactor;

    font = LogFont::PointFont(int(scale * 2000), QStringLiteral("Duviro"), dpiY);
}

void CBar::Serialize(Archive& ar)
{
    if (!ar.IsLoading())
        return;
    ar >> x >> y >> width >> height >> fontBase >> reserved1 >> reserved2 >> endLine >> startLine >> line >>
        barInLine >> active >> recordVersion >> reserved3 >> reserved4 >> reserved5;
    if (recordVersion > 1)
        ar >> scale;
    else
        scale = 1.0;
    // Each list keeps what was read before an error.
    for (uint32_t n = ar.ReadCount(); n > 0; --n)
        notes.push_back(ar.ReadOwned<CNote>());
    for (uint32_t n = ar.ReadCount(); n > 0; --n)
        groups.push_back(ar.ReadOwned<CNoteGroup>());
    RenumberNotes();
}
