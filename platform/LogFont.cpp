#include "platform/LogFont.h"

#include "platform/Archive.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

void LogFont::SetFaceName(const QString& face)
{
    const int n = std::min<int>(int(face.size()), kFaceNameUnits - 1);
    for (int i = 0; i < kFaceNameUnits; ++i)
        faceName[i] = i < n ? char16_t(face.at(i).unicode()) : u'\0';
}

QString LogFont::FaceName() const
{
    int n = 0;
    while (n < kFaceNameUnits && faceName[n] != 0)
        ++n;
    return QString(reinterpret_cast<const QChar*>(faceName), n);
}

LogFont LogFont::PointFont(int tenthsOfPoint, const QString& face, int dpiY)
{
    LogFont font;
    font.charSet = 1;  // the default character set
    // Tenths of a point to device units, rounded half away from zero, given
    // as a negative height so that it names the character height.
    const double units = double(tenthsOfPoint) * dpiY / 720.0;
    font.height = -int32_t(std::abs(std::lround(units)));
    font.SetFaceName(face);
    return font;
}

int LogFont::ScreenDpiY()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 96;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? int(std::lround(screen->logicalDotsPerInchY())) : 96;
}

void LogFont::Write(Archive& ar) const
{
    ar << height << width << escapement << orientation << weight;
    ar << italic << underline << strikeOut << charSet << outPrecision << clipPrecision << quality << pitchAndFamily;
    for (char16_t unit : faceName)
        ar << uint16_t(unit);
}

void LogFont::Read(Archive& ar)
{
    // Read whole before it replaces this one, so a short record changes nothing.
    LogFont f;
    ar >> f.height >> f.width >> f.escapement >> f.orientation >> f.weight;
    ar >> f.italic >> f.underline >> f.strikeOut >> f.charSet >> f.outPrecision >> f.clipPrecision >> f.quality
        >> f.pitchAndFamily;
    for (char16_t& unit : f.faceName) {
        uint16_t u = 0;
        ar >> u;
        unit = char16_t(u);
    }
    *this = f;
}
