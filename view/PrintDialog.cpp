/*
 * Runs the platform print dialog on the job's printer, limited to min .. max, and after OK copies
 * the chosen page range back into from .. to.
 */
#include "view/PrintDialog.h"

#include "platform/Ui.h"

#include <QPrintDialog>
#include <QPrinter>

PrintDialog::PrintDialog(QPrinter* printer, int minPage, int maxPage, QWidget* parent)
    : m_nMinPage(minPage), m_nMaxPage(maxPage), m_nFromPage(minPage), m_nToPage(maxPage),
      m_pPrinter(printer), m_pParent(parent)
{
}

int PrintDialog::RunModal()
{
    if (!m_pPrinter)
        return IDCANCEL;
    QPrintDialog dialog(m_pPrinter, m_pParent);
    dialog.setMinMax(m_nMinPage, m_nMaxPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    // A from page of 0 means no range was given, so the whole min .. max range is taken instead.
    if (m_pPrinter->printRange() == QPrinter::PageRange && m_pPrinter->fromPage() > 0) {
        m_nFromPage = m_pPrinter->fromPage();
        m_nToPage = m_pPrinter->toPage();
    } else {
        m_nFromPage = m_nMinPage;
        m_nToPage = m_nMaxPage;
    }
    return IDOK;
}
