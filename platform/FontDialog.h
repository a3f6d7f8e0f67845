#pragma once
// The font dialog: a face, size, style, underline, strike-out and colour,
// started from a font description and a colour and read back from them after
// OK. Only scalable faces are offered. Run through the ui (DoModal), so a
// test script answers it instead of a window.

#include "platform/LogFont.h"
#include "platform/ModalDialog.h"

#include <QColor>
#include <QFont>

#include <cstdint>

class FontDialog : public ModalDialog {
public:
    QString DialogName() const override { return QStringLiteral("CFontDialog"); }
    int RunModal() override;

    // The description as a font of a point size on a screen of the given
    // vertical resolution, and back. Fields the dialog does not show
    // (width, escapement, character set, quality, ...) keep the base's values.
    static QFont ToQFont(const LogFont& font, int dpiY);
    static LogFont FromQFont(const QFont& font, const LogFont& base, int dpiY);

    // Colours as 0x00BBGGRR (red in the low byte).
    static QColor ToQColor(uint32_t colour);
    static uint32_t FromQColor(const QColor& colour);

    LogFont m_logFont;
    uint32_t m_colour = 0;
};
