#pragma once
// The print preview window: shows the pages as the printer would print them,
// asking the view to draw them onto the printer it is given (the preview's
// own printer, which can also print from the window).

#include "platform/ModalDialog.h"

#include <functional>

class QPrinter;
class QWidget;

class PrintPreviewDialog : public ModalDialog {
public:
    using Paint = std::function<void(QPrinter*)>;

    PrintPreviewDialog(QPrinter* printer, Paint paint, QWidget* parent = nullptr);

    QString DialogName() const override { return QStringLiteral("Print Preview"); }
    int RunModal() override;

    QPrinter* GetPrinter() const { return m_pPrinter; }
    // Draws the preview's pages onto a printer.
    void PaintPages(QPrinter* printer) const { m_paint(printer); }

private:
    QPrinter* m_pPrinter;
    Paint m_paint;
    QWidget* m_pParent;
};
