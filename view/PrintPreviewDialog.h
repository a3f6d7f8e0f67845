#pragma once
// The print preview window: shows the pages as the printer would print them,
// asking the view to draw them onto the printer it is given (the preview's
// own printer, which can also print from the window). The pages' shape is
// the score's paper: the window offers no orientation buttons of its own,
// and its Page Setup button runs the score's page setup, after which it
// shows the pages again.

#include "platform/ModalDialog.h"

#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

class PrintPreviewDialog : public ModalDialog {
public:
    using Paint = std::function<void(QPrinter*)>;

    PrintPreviewDialog(QPrinter* printer, Paint paint, std::function<void()> pageSetup, QWidget* parent = nullptr);

    QString DialogName() const override { return QStringLiteral("Print Preview"); }
    int RunModal() override;

    QPrinter* GetPrinter() const { return m_pPrinter; }
    // Draws the preview's pages onto a printer.
    void PaintPages(QPrinter* printer) const { m_paint(printer); }
    // The window RunModal shows, made ready.
    std::unique_ptr<QPrintPreviewDialog> MakeWindow() const;

private:
    QPrinter* m_pPrinter;
    Paint m_paint;
    std::function<void()> m_pageSetup;
    QWidget* m_pParent;
};
