/*
 * Hands each modal run to whichever Ui is set process-wide.
 */
#include "platform/ModalDialog.h"

#include "platform/Ui.h"

int ModalDialog::DoModal()
{
    return Ui::Get().DoModal(*this);
}
