#include "platform/LogFont.h"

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
