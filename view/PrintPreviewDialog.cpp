#include "view/PrintPreviewDialog.h"

#include "platform/Ui.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

PrintPreviewDialog::PrintPreviewDialog(QPrinter* printer, Paint paint, QWidget* parent)
    : m_pPrinter(printer), m_paint(std::move(paint)), m_pParent(parent)
{
}

int PrintPreviewDialog::RunModal()
{
    if (!m_pPrinter)
        return IDCANCEL;
    QPrintPreviewDialog dialog(m_pPrinter, m_pParent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [this](QPrinter* printer) { m_paint(printer); });
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
