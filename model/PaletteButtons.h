#pragma once
// What a palette button is made of: the template object a movement
// definition stands for, and the pictures of a row of buttons. The palettes
// build their buttons with these at start-up; the build draws the stored
// button strips with the same code from the shipped definitions.

#include "model/NoteBase.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class PaletteButtons {
public:
    static constexpr int kCellSize = 32;  // a button picture is 32 x 32 pixels

    // A single note of the first character's glyph when there are no
    // positions (a crotchet for no character), else a gracenote movement of
    // the name built from the characters and positions. Null when the
    // definition would build a movement without notes, which nothing could
    // show or insert.
    static std::unique_ptr<CNoteBase> MakeTemplate(const QString& name, const QString& chars,
                                                   const QString& positions);

    // The number of the stored button strip of a palette of count buttons:
    // 7 -> 359, 24 -> 361, 36 -> 363, 40 -> 362; 0 for any other count.
    static int StoredStripFor(int count);

    // The templates' palette pictures side by side in 32 x 32 cells, with the
    // stave lines, on a transparent 32-bit image (count x 32 by 32 pixels)
    // drawn in pixel units with anti-aliased text. Null templates leave their
    // cell empty; no templates give a null image.
    static QImage DrawStrip(const std::vector<CNoteBase*>& templates);
};
