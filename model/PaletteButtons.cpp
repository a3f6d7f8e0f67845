/*
 * Turns a palette definition into a template object, and draws a row of templates into one image,
 * each through its own DrawAt in its cell; the image holds nothing else.
 */
#include "model/PaletteButtons.h"

#include "model/FixedNoteGroup.h"
#include "model/NoteEx.h"

#include <QPainter>

std::unique_ptr<CNoteBase> PaletteButtons::MakeTemplate(const QString& name, const QString& chars,
                                                        const QString& positions)
{
    if (positions.isEmpty())
        return CNoteEx::CreateFromGlyph(chars.isEmpty() ? 0 : chars[0].unicode());
    if (chars.isEmpty())
        return nullptr;
    auto movement = std::make_unique<CFixedNoteGroup>(name);
    movement->Build(chars, positions, 0, 0);
    return movement;
}

int PaletteButtons::StoredStripFor(int count)
{
    switch (count) {
    case 7: return 359;
    case 24: return 361;
    case 36: return 363;
    case 40: return 362;
    default: return 0;
    }
}

QImage PaletteButtons::DrawStrip(const std::vector<CNoteBase*>& templates)
{
    const int count = int(templates.size());
    if (count == 0)
        return QImage();
    QImage strip(count * kCellSize, kCellSize, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::TextAntialiasing);
    {
        // One unit per pixel: the cells are laid out in pixels.
        Graphics g(&painter, 1.0f, 1.0f);
        // Template i is drawn in the square starting at x = 32 i, so the third sits from 64 to 96.
        for (int i = 0; i < count; ++i)
            if (templates[size_t(i)])
                templates[size_t(i)]->DrawAt(g, float(kCellSize * i), 0.0f, float(kCellSize), float(kCellSize), true);
    }
    painter.end();
    return strip;
}
