#pragma once
// A ui for tests: it never shows a window. Answers come from queues the test
// fills beforehand, one queue per kind (message boxes, modal dialogs, file
// dialogs), taken in the order the prompts appear. Every prompt is recorded
// with its answer, scripted or not.
//
// Unscripted prompts still answer, so nothing waits: a message box answers its
// default button (the one Enter presses), a modal dialog IDCANCEL without
// running, a file dialog IDCANCEL. They are counted in UnscriptedCount(), so a
// test can fail on a prompt it did not expect.

#include "platform/Ui.h"

#include <deque>
#include <functional>
#include <vector>

class ScriptedUi : public Ui {
public:
    // Answers a dialog: may set the dialog's fields (cast it to its class)
    // and returns the dialog's result, e.g. IDOK.
    using DialogHandler = std::function<int(ModalDialog&)>;

    struct MessageBoxRecord {
        QString text;
        QString caption;
        unsigned type = MB_OK;
        int answer = IDOK;
        bool scripted = false;
    };
    struct DialogRecord {
        QString name;  // ModalDialog::DialogName()
        int answer = IDCANCEL;
        bool scripted = false;
    };
    struct FileDialogRecord {
        FileDialogRequest request;
        FileDialogResult result;
        bool scripted = false;
    };

    // Scripts the next prompt of each kind.
    void AnswerMessageBox(int answer);
    void AnswerDialog(DialogHandler handler);
    void AnswerDialog(int answer);  // ends the dialog with that result, fields untouched
    void AnswerFileDialog(const QString& path, int filterIndex = 1);  // IDOK with that file
    void CancelFileDialog();

    const std::vector<MessageBoxRecord>& MessageBoxes() const { return m_messageBoxes; }
    const std::vector<DialogRecord>& Dialogs() const { return m_dialogs; }
    const std::vector<FileDialogRecord>& FileDialogs() const { return m_fileDialogs; }

    int UnscriptedCount() const;  // prompts answered by the defaults above
    int PendingCount() const;     // scripted answers no prompt has taken yet

    // Forgets the records and the answers not taken.
    void Clear();

protected:
    int ShowMessageBox(const QString& text, const QString& caption, unsigned type) override;
    int RunDialog(ModalDialog& dialog) override;
    FileDialogResult ShowFileDialog(const FileDialogRequest& request) override;

private:
    std::deque<int> m_boxAnswers;
    std::deque<DialogHandler> m_dialogAnswers;
    std::deque<FileDialogResult> m_fileAnswers;
    std::vector<MessageBoxRecord> m_messageBoxes;
    std::vector<DialogRecord> m_dialogs;
    std::vector<FileDialogRecord> m_fileDialogs;
};
