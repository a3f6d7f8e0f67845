#pragma once
// Places the texts a version-2 model writes among its music (a part's
// label, the next tune of a set, "Seconds") above the lines of the
// converted score: each above the line that holds its bar, in rows a piper
// reads from the top in the order written, at its bar's place in the line.
// The rows are planned before the lines are laid out, so that the layout
// keeps room for them, and placed once the bars stand where they stay.

#include "platform/Geometry.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class CBarEx;
class CPipeDoc;
class CTextArea;
class PipeDocLayout;

class PipeDocMusicTexts {
public:
    PipeDocMusicTexts(const CPipeDoc& model, const PipeDocLayout& layout);
    ~PipeDocMusicTexts();

    // Makes the texts and shares them into rows above their lines; after
    // the lines are planned.
    void Plan();
    // Whether texts stand above a line (an index of the layout's lines),
    // and the height their rows take with the gap beneath them; 0 for none.
    bool HasTextsAbove(size_t line) const;
    float Room(size_t line) const;
    // A column made for a version-2 bar; in the order of the lines and bars.
    void AddColumn(int line, int barInLine, CBarEx* bar);
    // Sets each text's place in the rows above its line and adds it to the
    // page; after the score is laid out.
    void Place();

private:
    // The lines that may not start an area, as an ending goes on over them.
    std::set<size_t> LinesInsideEndings() const;
    // The bar's own column, else the next one made, else the last.
    CBarEx* ColumnAt(int line, int barInLine) const;

    const CPipeDoc& m_model;
    const PipeDocLayout& m_layout;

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
    std::map<size_t, TextBlock> m_textBlocks;  // by index of the layout's lines
    // Every column made, in the order of its version-2 line and bar.
    struct Column {
        int line;
        int barInLine;
        CBarEx* bar;
    };
    std::vector<Column> m_columns;
};
