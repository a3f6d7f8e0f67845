#include "document/Text.h"

#include "platform/Archive.h"

#include <cmath>
#include <limits>

namespace {
// Truncates towards zero; values beyond int (a size read from a file) are
// held at its limits and NaN counts as 0.
int TruncSaturated(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}
}  // namespace

void CText::CreateFont(const QString& face)
{
    faceName = face;
    font = LogFont::PointFont(TruncSaturated(pointSize * 100.0 * scale), face, LogFont::ScreenDpiY());
}

void CText::Serialize(Archive& ar)
{
    if (!ar.IsLoading())
        return;
    ar >> left >> top >> right >> bottom >> pointSize >> word1 >> word2 >> faceName >> text >> alignment >>
        word3 >> style >> word4;
    word3 = 0;
    if (alignment < 3) {
        style = 0;
        alignment = 3;
    }
    CreateFont(faceName);
    font.weight = (style & Bold) ? 700 : 400;
    font.italic = (style & Italic) ? 1 : 0;
    font.underline = (style & Underline) ? 1 : 0;
}
