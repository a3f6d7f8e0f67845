/*
 * Converts between the stored font description and colour and Qt's font and colour types, and runs
 * the dialog that edits them. RunModal turns m_logFont into a QFont for the screen's resolution
 * and embeds a button-less QFontDialog and a colour button in its own dialog. Only on OK does it
 * write the choice back, through FromQFont, which keeps the fields the dialog does not show from
 * the old description, and through FromQColor. Cancel leaves both members as they were.
 */
#include "platform/FontDialog.h"

#include "platform/Fonts.h"
#include "platform/Ui.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr int kBold = 700;
constexpr int kNormal = 400;

void ShowColour(QPushButton& button, const QColor& colour)
{
    QPixmap swatch(32, 16);
    swatch.fill(colour);
    button.setIcon(QIcon(swatch));
}
}  // namespace

QFont FontDialog::ToQFont(const LogFont& logFont, int dpiY)
{
    // A face that is not installed opens the chooser on the generic sans-serif family instead;
    // after OK the chosen family replaces the face name.
    QFont font(Fonts::IsInstalled(logFont.FaceName()) ? Fonts::InstalledName(logFont.FaceName())
                                                      : Fonts::GenericSansSerif());
    // Height is in pixels and may be negative: -32 at 96 dpi gives 32 * 72 / 96 = 24 points; max
    // keeps a zero resolution from dividing by zero.
    const double points = std::abs(double(logFont.height)) * 72.0 / std::max(dpiY, 1);
    // A zero height opens at 12 points.
    font.setPointSizeF(points > 0.0 ? points : 12.0);
    // Only exactly kBold is shown bold; any other weight opens as normal.
    font.setWeight(logFont.weight == kBold ? QFont::Bold : QFont::Normal);
    // Only the value 1 counts as set for italic, underline and strike-out.
    font.setItalic(logFont.italic == 1);
    font.setUnderline(logFont.underline == 1);
    font.setStrikeOut(logFont.strikeOut == 1);
    return font;
}

LogFont FontDialog::FromQFont(const QFont& font, const LogFont& base, int dpiY)
{
    LogFont out = base;
    // A font sized in pixels reports no point size, so points are derived from the pixel size.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize()) * 72.0 / dpiY;
    // Negative pixel height, rounded to nearest: 24 points at 96 dpi gives -32.
    out.height = -int32_t(std::lround(points * dpiY / 72.0));
    // Any weight from Bold up is stored as bold, all others as normal, so intermediate weights are
    // lost.
    out.weight = font.weight() >= QFont::Bold ? kBold : kNormal;
    out.italic = font.italic() ? 1 : 0;
    out.underline = font.underline() ? 1 : 0;
    out.strikeOut = font.strikeOut() ? 1 : 0;
    out.SetFaceName(font.family());
    return out;
}

QColor FontDialog::ToQColor(uint32_t colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

uint32_t FontDialog::FromQColor(const QColor& colour)
{
    // Alpha is dropped; the top byte stays zero.
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

int FontDialog::RunModal()
{
    // Read once and used both ways, so an unchanged size round-trips: -32 to 24 points and back to
    // -32.
    const int dpiY = LogFont::ScreenDpiY();
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Font"));

    // The font chooser embedded without its own buttons, with a colour
    // button below it.
    auto* chooser = new QFontDialog(ToQFont(m_logFont, dpiY), &dialog);
    // Makes the font dialog a child widget laid out inside this dialog instead of a separate
    // window.
    chooser->setWindowFlags(Qt::Widget);
    chooser->setOptions(QFontDialog::NoButtons | QFontDialog::ScalableFonts);

    QColor colour = ToQColor(m_colour);
    auto* colourButton = new QPushButton(QStringLiteral("Colour..."), &dialog);
    ShowColour(*colourButton, colour);
    // The lambda holds colour and dialog by reference; that is sound only while exec below runs,
    // and the members change only after OK.
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        const QColor chosen = QColorDialog::getColor(colour, &dialog, QStringLiteral("Colour"));
        // An invalid colour means the colour dialog was cancelled, so the swatch stays.
        if (chosen.isValid()) {
            colour = chosen;
            ShowColour(*colourButton, colour);
        }
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(QStringLiteral("Colour:"), &dialog));
    colourRow->addWidget(colourButton);
    colourRow->addStretch();
    // Installs the layout on the dialog; every widget is parented to the dialog and destroyed with
    // it on return.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(chooser);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    m_logFont = FromQFont(chooser->currentFont(), m_logFont, dpiY);
    m_colour = FromQColor(colour);
    return IDOK;
}
