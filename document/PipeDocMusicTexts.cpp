#include "document/PipeDocMusicTexts.h"

#include "document/PipeDoc.h"
#include "document/PipeDocConverter.h"
#include "document/PipeDocLayout.h"
#include "model/BarEx.h"
#include "model/Stave.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TunePage.h"
#include "platform/Graphics.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {

constexpr float kTextGap = 0.08f;  // between texts side by side, and beneath the last row

// Where a text stands in its row: a left one at its place, or after the
// texts already in the row; a centred or right one at the line's middle
// or end. False when it does not fit beside them.
bool PlaceInRow(std::vector<RectF>& row, RectF& r, float place, uint32_t alignment, float lineLeft, float lineRight)
{
    r.x = place;
    if (alignment == 1)
        r.x = (lineLeft + lineRight - r.width) / 2.0f;
    else if (alignment == 2)
        r.x = lineRight - r.width;
    r.x = std::clamp(r.x, lineLeft, std::max(lineLeft, lineRight - r.width));
    const auto clear = [&row](const RectF& at) {
        return std::none_of(row.begin(), row.end(), [&at](const RectF& taken) {
            return at.x < taken.right() + kTextGap && taken.x < at.right() + kTextGap;
        });
    };
    if (!clear(r) && alignment == 0) {
        for (const RectF& taken : row) {
            const float after = taken.right() + kTextGap;
            if (after >= r.x && after + r.width <= lineRight && clear(RectF{after, r.y, r.width, r.height})) {
                r.x = after;
                break;
            }
        }
    }
    if (!clear(r))
        return false;
    row.push_back(r);
    return true;
}

}  // namespace

PipeDocMusicTexts::PipeDocMusicTexts(const CPipeDoc& model, const PipeDocLayout& layout)
    : m_model(model), m_layout(layout)
{
}

// The texts not placed go with their rows.
PipeDocMusicTexts::~PipeDocMusicTexts() = default;

bool PipeDocMusicTexts::HasTextsAbove(size_t line) const
{
    return m_textBlocks.count(line) > 0;
}

float PipeDocMusicTexts::Room(size_t line) const
{
    const auto block = m_textBlocks.find(line);
    return block == m_textBlocks.end() ? 0.0f : block->second.Room();
}

void PipeDocMusicTexts::AddColumn(int line, int barInLine, CBarEx* bar)
{
    m_columns.push_back({line, barInLine, bar});
}

CBarEx* PipeDocMusicTexts::ColumnAt(int line, int barInLine) const
{
    // The bar's own column, else the next one made (a bar without notes
    // has none), else the last.
    const auto at = std::find_if(m_columns.begin(), m_columns.end(), [&](const Column& c) {
        return std::pair(c.line, c.barInLine) >= std::pair(line, barInLine);
    });
    if (at != m_columns.end())
        return at->bar;
    return m_columns.empty() ? nullptr : m_columns.back().bar;
}

float PipeDocMusicTexts::TextBlock::Room() const
{
    float room = kTextGap;
    for (float height : rowHeights)
        room += height;
    return room;
}

void PipeDocMusicTexts::Plan()
{
    const std::vector<PipeDocLayout::Line>& lines = m_layout.Lines();
    const float left = m_layout.Left();
    const float innerWidth = m_layout.InnerWidth();
    // Each text stands above the line that holds its bar's column (or the
    // next column made, as ColumnAt finds it), in the rows a piper reads
    // from the top in the order written. Before the score is laid out a
    // bar's place is taken from the file's bar widths.
    if (m_model.musicTexts.empty())
        return;
    const std::set<size_t> insideEnding = LinesInsideEndings();
    // Every column in order: its bar's place in the file, its line, and the
    // share of the line's width before it.
    struct ColumnPlace {
        std::pair<int, int> at;
        size_t line;
        double before;
    };
    std::vector<ColumnPlace> columns;
    std::vector<double> lineTotals(lines.size(), 0.0);
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const CBar* bar : lines[i].bars) {
            if (!PipeDocLayout::TakesColumn(*bar))
                continue;
            columns.push_back({{bar->line, bar->barInLine}, i, lineTotals[i]});
            lineTotals[i] += std::max(0.0, double(bar->width));
        }
    }
    for (size_t k = 0; k < m_model.musicTexts.size(); ++k) {
        const CPipeDoc::MusicText& text = m_model.musicTexts[k];
        const auto column = std::lower_bound(columns.begin(), columns.end(), std::pair{text.line, text.barInLine},
                                             [](const ColumnPlace& c, const std::pair<int, int>& at) { return c.at < at; });
        size_t lineIndex = column == columns.end() ? lines.size() : column->line;
        const double before = column == columns.end() ? 0.0 : column->before;
        const double total = lineIndex < lines.size() ? lineTotals[lineIndex] : 0.0;
        bool firstColumn = before <= 0.0;
        // An area holds an ending whole: a text inside one joins the texts
        // above the line where the ending's area starts.
        while (lineIndex > 0 && insideEnding.count(lineIndex) > 0) {
            --lineIndex;
            firstColumn = true;
        }
        if (lineIndex == lines.size()) {
            // After every column: above the last line, as ColumnAt gives it.
            for (size_t i = lines.size(); i-- > 0 && lineIndex == lines.size();) {
                if (lines[i].columns > 0)
                    lineIndex = i;
            }
            if (lineIndex == lines.size())
                continue;
            firstColumn = true;
        }
        std::unique_ptr<CTextArea> made(PipeDocConverter::MakeTextArea(text.text, PipeDocConverter::HeightOfPoints(text.text.pointSize, PipeDocConverter::kLargestMusicTextPoints),
                                                     InPlaceEdit::Left));
        const RectF size = Graphics::MeasureString(text.text.text, made->DrawingFont(), made->EmSize(1.0f));
        RectF r{0.0f, 0.0f, std::min(size.width + 2.0f * CTextArea::kMargin + 0.02f, innerWidth),
                size.height + 2.0f * CTextArea::kMargin};
        const float place = firstColumn || total <= 0.0 ? left : left + float(before / total) * innerWidth;

        TextBlock& block = m_textBlocks[lineIndex];
        std::vector<RectF>& row = block.lastRow;
        if (block.rowHeights.empty() || !PlaceInRow(row, r, place, text.text.alignment, left, left + innerWidth)) {
            block.rowHeights.push_back(0.0f);
            row.clear();
            PlaceInRow(row, r, place, text.text.alignment, left, left + innerWidth);
        }
        block.rowHeights.back() = std::max(block.rowHeights.back(), r.height);
        block.texts.push_back({k, std::move(made), r, int(block.rowHeights.size()) - 1});
    }
}

std::set<size_t> PipeDocMusicTexts::LinesInsideEndings() const
{
    const std::vector<PipeDocLayout::Line>& lines = m_layout.Lines();
    // The lines of each note, then the lines after the first of each
    // ending whose times the file names by their notes.
    QHash<int, std::pair<size_t, size_t>> linesOfNote;
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const CBar* bar : lines[i].bars) {
            for (const auto& note : bar->notes) {
                auto found = linesOfNote.find(note->id);
                if (found == linesOfNote.end())
                    linesOfNote.insert(note->id, {i, i});
                else
                    found->second = i;
            }
        }
    }
    std::set<size_t> inside;
    for (const auto& part : m_model.parts) {
        if (part->hasEndings != 2)
            continue;
        size_t first = lines.size(), last = 0;
        for (int id : {part->noteId, part->firstLastNoteId, part->secondNoteId, part->secondLastNoteId}) {
            const auto found = linesOfNote.constFind(id);
            if (id == 0 || found == linesOfNote.cend())
                continue;
            first = std::min(first, found->first);
            last = std::max(last, found->second);
        }
        for (size_t i = first + 1; i <= last; ++i)
            inside.insert(i);
    }
    return inside;
}

void PipeDocMusicTexts::Place()
{
    const std::vector<PipeDocLayout::Line>& lines = m_layout.Lines();
    // The rows stand in the room left above the line's area, the texts at
    // their bars as the score is laid out now.
    for (auto& [lineIndex, block] : m_textBlocks) {
        const CStaveGroup* group = lines[lineIndex].group;
        const CStave* stave = group ? group->GetStave(0) : nullptr;
        CTVQObj* area = group ? group->GetParent() : nullptr;
        CGraphObjContainer* page = area ? dynamic_cast<CGraphObjContainer*>(area->GetParent()) : nullptr;
        if (!stave || !page)
            continue;
        const RectF line = stave->m_rect;
        float rowTop = area->m_rect.y - block.Room();
        int rowIndex = 0;
        std::vector<RectF> row;
        for (PlannedText& planned : block.texts) {
            for (; rowIndex < planned.row; ++rowIndex) {
                rowTop += block.rowHeights[size_t(rowIndex)];
                row.clear();
            }
            const CPipeDoc::MusicText& text = m_model.musicTexts[planned.text];
            const CBarEx* bar = ColumnAt(text.line, text.barInLine);
            const float place = bar && bar->GetStave() == stave && bar != stave->GetBar(0) ? bar->m_rect.x : line.x;
            RectF r = planned.rect;
            r.width = std::min(r.width, line.width);
            r.y = rowTop + block.rowHeights[size_t(rowIndex)] - r.height;
            if (!PlaceInRow(row, r, place, text.text.alignment, line.x, line.right())) {
                // Its bar stands elsewhere than planned: after the row's last text.
                r.x = std::clamp(row.empty() ? line.x : row.back().right() + kTextGap, line.x,
                                 std::max(line.x, line.right() - r.width));
                row.push_back(r);
            }
            CTextArea* made = planned.area.release();
            made->SetRect(r);
            made->CreateEditControl();
            page->AddChild(made, true);
        }
    }
    m_textBlocks.clear();
}
