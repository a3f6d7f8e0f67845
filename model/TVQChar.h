#pragma once
// One character of the music font, turned into an outline placed and scaled
// inside a rectangle in inches, optionally turned upside down, and filled.
//
// Every glyph owner shares one font family of the music face. The first
// CTVQChar of the process looks the face up among the installed fonts; the
// last one to go releases it. When the face is not installed there is no
// family: glyph outlines stay empty, nothing is drawn and widths are 0.

#include "platform/Graphics.h"
#include "platform/Serializable.h"

#include <QString>

#include <cstdint>

class CTVQChar : public Serializable {
    TVQ_DECLARE_SERIAL(CTVQChar)

public:
    static constexpr const char* kFaceName = "Brevand_TalvaskerrPro4";

    CTVQChar();
    // A copy shows the same glyph, the same way up, with a path of its own.
    CTVQChar(const CTVQChar& other);
    CTVQChar& operator=(const CTVQChar& other);
    ~CTVQChar() override;

    // Appends the glyph outline to the path, centred in the rectangle with
    // an em of 4.2 x its height, and turned about the rectangle's centre
    // when flipped. Answers the measured width / 2.4 (/ 3.5 for code 33),
    // the drawn width of a note head; 0 without the music font.
    // A horizontal scale other than 1 narrows (or widens) the outline about
    // the rectangle's centre, and the answer with it.
    float AddGlyphToPath(Graphics& graphics, GraphicsPath& path, RectF rect,
                         float scaleX = 1.0f) const;
    // Rebuilds m_path with the glyph in the rectangle and fills it.
    void FillGlyph(Graphics& graphics, const RectF& rect, Argb color, float scaleX = 1.0f);
    // The advance width of the glyph drawn in a rectangle of this height
    // (the measured width less its padding); 0 without the music font.
    float MeasureAdvance(float height) const;
    // The bounds of the ink the glyph leaves when drawn in the rectangle;
    // empty without the music font or a glyph.
    RectF GetInkBounds(const RectF& rect, float scaleX = 1.0f) const;

    // The code alone; stave symbols and notes store their codes themselves.
    void Serialize(Archive& ar) override;

    uint16_t m_nCode = 0;     // 0: no glyph
    bool m_bFlipped = false;  // rotated 180 degrees about the rectangle's centre
    GraphicsPath m_path;      // rebuilt by every fill

    // The shared family (null while no glyph owner exists or the face is
    // not installed) and the number of glyph owners alive.
    static const QString* GetFontFamily();
    static int GetInstanceCount();
    // The face looked up when the family is next created; tests use a face
    // that is not installed. Answers the previous face.
    static QString SetFaceName(const QString& face);

private:
    float AddGlyphToPath(GraphicsPath& path, const RectF& rect, float scaleX) const;
    static void AddInstance();
    static void ReleaseInstance();
};
