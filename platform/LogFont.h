#pragma once
// A font description in the 92-byte layout that score files and older files
// store as a raw block: sizes in logical units, weight, style flags and a
// face name of at most 31 UTF-16 units, always terminated.

#include <QString>

#include <cstdint>

class Archive;

struct LogFont {
    static constexpr int kFaceNameUnits = 32;  // including the terminator

    int32_t height = 0;  // negative: the character height
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0;  // 400 normal, 700 bold, 0 don't care
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    char16_t faceName[kFaceNameUnits] = {};

    // Cuts the name to 31 units and terminates it.
    void SetFaceName(const QString& face);
    // The text up to the first terminator, never past the array.
    QString FaceName() const;
    // Terminates a face name read from a file, so that it is never read past its end.
    void Terminate() { faceName[kFaceNameUnits - 1] = 0; }

    // A font of the given size in tenths of a point on a device of the given
    // vertical resolution (dots per inch), as the character height.
    static LogFont PointFont(int tenthsOfPoint, const QString& face, int dpiY = 96);

    // The vertical logical resolution of the display, 96 without one.
    static int ScreenDpiY();

    // The 92-byte record: the five 32-bit fields, the eight bytes, then the
    // face as 32 UTF-16 units, all little-endian and unchanged (unused
    // fields and whatever follows a face's terminator come back as read).
    void Write(Archive& ar) const;
    void Read(Archive& ar);
};

static_assert(sizeof(LogFont) == 92, "the stored font record is 92 bytes");
