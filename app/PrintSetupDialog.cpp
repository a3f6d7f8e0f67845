/*
 * Shows the page setup on the given printer; accepted gives IDOK, otherwise IDCANCEL.
 */
#include "app/PrintSetupDialog.h"

#include "platform/Ui.h"

#include <QApplication>
#include <QPageSetupDialog>

int PrintSetupDialog::RunModal()
{
    QPageSetupDialog dialog(m_pPrinter, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
