#pragma once
// The ui of the running program: real QMessageBox, QFileDialog and dialog
// windows, modal to the active window.

#include "platform/Ui.h"

#include <QStringList>

class QtUi : public Ui {
public:
    // "Desc (*.a;*.b)|*.a;*.b|All|*.*||" -> {"Desc (*.a *.b)", "All (*)"}: the
    // description keeps its words, its bracketed pattern list (added when
    // missing) is the real one in Qt's space-separated form.
    static QStringList NameFilters(const QString& windowsFilter);

protected:
    int ShowMessageBox(const QString& text, const QString& caption, unsigned type) override;
    int RunDialog(ModalDialog& dialog) override;
    FileDialogResult ShowFileDialog(const FileDialogRequest& request) override;
};
