/*
 * Runs the system colour picker over the modal or active window. A cancelled pick answers IDCANCEL
 * and leaves m_colour unchanged.
 */
#include "platform/ColourDialog.h"

#include "platform/Ui.h"

#include <QApplication>
#include <QColorDialog>

int ColourDialog::RunModal()
{
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    const QColor chosen = QColorDialog::getColor(m_colour, parent);
    if (!chosen.isValid())
        return IDCANCEL;
    m_colour = chosen;
    return IDOK;
}
