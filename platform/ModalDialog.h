#pragma once
// A dialog that runs modally. Callers write dialog.DoModal() as usual; the
// call goes through the process-wide Ui, so the Qt ui shows the dialog while
// a test's scripted ui hands it to a handler that fills its fields instead.

#include <QString>

class ModalDialog {
public:
    virtual ~ModalDialog() = default;

    // Runs the dialog through Ui::Get() and answers IDOK, IDCANCEL or the
    // dialog's own end code.
    int DoModal();

    // Names the dialog in test scripts and records (e.g. "CPageSetup").
    virtual QString DialogName() const = 0;

    // Shows the real dialog and waits for the user; only a ui calls this.
    virtual int RunModal() = 0;
};
