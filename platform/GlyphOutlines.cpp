/*
 * Gives a character's outline and metrics from one installed family, caching one reference-size
 * face per family and each code's glyph or its absence. Find goes through FaceOf, which drops
 * every face whenever Fonts::Generation changes, then loads a glyph at most once per code per
 * face; a missing family or glyph is cached as such, so repeated misses cost a hash lookup.
 */
#include "platform/GlyphOutlines.h"

#include "platform/Fonts.h"

#include <QFont>
#include <QHash>
#include <QRawFont>

#include <optional>

namespace {
struct Face {
    QRawFont raw;  // invalid when the family is not installed
    QHash<char16_t, std::optional<GlyphOutlines::Glyph>> glyphs;
};

QHash<QString, Face> g_faces;
unsigned g_facesGeneration = 0;

QRawFont LoadFace(const QString& family)
{
    const QString installed = Fonts::InstalledName(family);
    if (installed.isEmpty())
        return {};
    QFont font(installed);
    font.setPixelSize(int(GlyphOutlines::kReferenceSize));
    // No merging, so a code the family lacks finds no glyph instead of one from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    QRawFont raw = QRawFont::fromFont(font);
    // The database may still hand out a substitute; only the family itself will do.
    if (!raw.isValid() || raw.familyName().compare(installed, Qt::CaseInsensitive) != 0)
        return {};
    raw.setPixelSize(GlyphOutlines::kReferenceSize);
    return raw;
}

Face& FaceOf(const QString& family)
{
    if (g_facesGeneration != Fonts::Generation()) {
        g_faces.clear();
        g_facesGeneration = Fonts::Generation();
    }
    auto it = g_faces.find(family);
    if (it == g_faces.end())
        it = g_faces.insert(family, Face{LoadFace(family), {}});
    return *it;
}

std::optional<GlyphOutlines::Glyph> LoadGlyph(const QRawFont& raw, char16_t code)
{
    if (code == 0 || !raw.isValid())
        return std::nullopt;
    const QList<quint32> indexes = raw.glyphIndexesForString(QString(QChar(code)));
    // One index for one code, and index 0 is the font's missing-glyph, so either case counts as
    // absent.
    if (indexes.size() != 1 || indexes[0] == 0)
        return std::nullopt;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes, QRawFont::UseDesignMetrics);
    GlyphOutlines::Glyph glyph;
    glyph.outline = raw.pathForGlyph(indexes[0]);
    // Design metrics, unhinted, in pixels of the reference size like the outline.
    glyph.advance = advances.isEmpty() ? 0.0 : advances[0].x();
    glyph.ascent = raw.ascent();
    glyph.descent = raw.descent();
    glyph.font = raw;
    glyph.index = indexes[0];
    return glyph;
}
}  // namespace

bool GlyphOutlines::Find(const QString& family, char16_t code, Glyph& glyph)
{
    Face& face = FaceOf(family);
    if (!face.raw.isValid())
        return false;
    auto it = face.glyphs.find(code);
    if (it == face.glyphs.end())
        it = face.glyphs.insert(code, LoadGlyph(face.raw, code));
    // A cached absence answers false without reloading.
    if (!*it)
        return false;
    glyph = **it;
    return true;
}
