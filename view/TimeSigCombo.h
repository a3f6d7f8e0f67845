#pragma once
// A drop-down list of the 18 time-signature types, each item with a 32 x 32
// picture of the signature and the type as its data, so that the item index
// is the type. The "Custom" picture shows the numbers of the signature the
// list was filled from.

#include <QComboBox>

class CTimeSig;

class CTimeSigCombo : public QComboBox {
public:
    static constexpr int kImageSize = 32;

    explicit CTimeSigCombo(QWidget* parent = nullptr);

    // Renders the pictures and inserts the items; the caller then selects
    // the item of the signature's type.
    void Fill(const CTimeSig* timeSig);
    // The strip of the 18 pictures, 576 x 32 pixels, as Fill draws it.
    static QImage RenderStrip(int customNumerator, int customDenominator);
};
