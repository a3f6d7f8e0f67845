/*
 * Shows the About box as a modal Qt dialog over the active window, with the caption, the text and
 * one OK button, and turns its result into the IDOK or IDCANCEL code that the modal dialog
 * interface answers with.
 */
#include "app/AboutDlg.h"

#include "platform/Ui.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

int CAboutDlg::RunModal()
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QLatin1String(kCaption));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QLatin1String(kText), &dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // Only OK accepts, so it gives IDOK; the close box or Escape rejects, which the caller sees as
    // IDCANCEL.
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
