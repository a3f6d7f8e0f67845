/*
 * Fills a combo box with one item per time-signature type, each showing a picture cut from a
 * single rendered strip. Fill takes its numbers from the given signature, renders the strip once,
 * clears the list, then slices the strip into square cells. Each item stores its type as data, so
 * the item index equals the type.
 */
#include "view/TimeSigCombo.h"

#include "model/TimeSig.h"
#include "platform/Graphics.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

CTimeSigCombo::CTimeSigCombo(QWidget* parent) : QComboBox(parent)
{
    setIconSize(QSize(kImageSize, kImageSize));
}

QImage CTimeSigCombo::RenderStrip(int customNumerator, int customDenominator)
{
    // Each type has one kImageSize-wide cell, so 18 types give a strip of 576 x 32.
    QImage strip(kImageSize * CTimeSig::TypeCount, kImageSize, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // One unit a pixel, so each cell is a 32 x 32 rectangle.
    Graphics g(&painter, 1.0f, 1.0f);
    for (int type = 0; type < CTimeSig::TypeCount; ++type) {
        const RectF cell(float(kImageSize * type), 0.0f, float(kImageSize), float(kImageSize));
        g.FillRectangle(Brush(0xFFFFFFFF), cell);
        CTimeSig scratch;
        scratch.SetCustomNumerator(customNumerator);
        scratch.SetCustomDenominator(customDenominator);
        scratch.SetType(type);
        // Positioning the scratch signature on its cell makes Draw paint inside it; type 2, for
        // example, covers x 64 to 96.
        scratch.m_rect = cell;
        scratch.Draw(g, Graphics::Screen);
    }
    return strip;
}

void CTimeSigCombo::Fill(const CTimeSig* timeSig)
{
    // A null signature falls back to 4/4 for the custom numbers.
    const int numerator = timeSig ? timeSig->GetBeatsPerBar() : 4;
    const int denominator = timeSig ? timeSig->GetBeatUnit() : 4;
    const QImage strip = RenderStrip(numerator, denominator);
    clear();
    for (int type = 0; type < CTimeSig::TypeCount; ++type) {
        const QPixmap picture = QPixmap::fromImage(strip.copy(kImageSize * type, 0, kImageSize, kImageSize));
        addItem(QIcon(picture), CTimeSig::GetTypeName(type), type);
    }
}
