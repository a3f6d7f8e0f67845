#pragma once
// The colour dialog: any colour, started from one and read back after OK.
// Run through the ui (DoModal), so a test script answers it instead of a
// window.

#include "platform/ModalDialog.h"

#include <QColor>

class ColourDialog : public ModalDialog {
public:
    QString DialogName() const override { return QStringLiteral("CColorDialog"); }
    int RunModal() override;

    QColor m_colour = Qt::white;
};
