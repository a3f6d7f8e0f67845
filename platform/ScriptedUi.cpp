/*
 * Each prompt override takes the next answer from its kind's queue through TakeNext and appends a
 * record, so the records and PendingCount show which scripted answers were used and which remain.
 * Answers of one kind are consumed first in, first out, independently of the other kinds.
 */
#include "platform/ScriptedUi.h"

#include "platform/ModalDialog.h"

#include <algorithm>

namespace {

// Moves the next scripted answer into `answer`; false when none is left.
template <class T> bool TakeNext(std::deque<T>& answers, T& answer)
{
    // Leaves `answer` untouched when the queue is empty, so the caller's default stays in place.
    if (answers.empty())
        return false;
    answer = std::move(answers.front());
    answers.pop_front();
    return true;
}

}  // namespace

void ScriptedUi::AnswerMessageBox(int answer)
{
    m_boxAnswers.push_back(answer);
}

void ScriptedUi::AnswerDialog(DialogHandler handler)
{
    m_dialogAnswers.push_back(std::move(handler));
}

void ScriptedUi::AnswerDialog(int answer)
{
    // Wrapped as a handler that ignores the dialog, so both overloads share one queue and keep
    // their order.
    m_dialogAnswers.push_back([answer](ModalDialog&) { return answer; });
}

void ScriptedUi::AnswerFileDialog(const QString& path, int filterIndex)
{
    m_fileAnswers.push_back(FileDialogResult{IDOK, path, filterIndex});
}

void ScriptedUi::CancelFileDialog()
{
    // A default result, the same one an unscripted file dialog returns.
    m_fileAnswers.push_back(FileDialogResult{});
}

int ScriptedUi::UnscriptedCount() const
{
    const auto unscripted = [](const auto& record) { return !record.scripted; };
    // A record is unscripted when its queue was empty at that prompt.
    return int(std::count_if(m_messageBoxes.begin(), m_messageBoxes.end(), unscripted)
               + std::count_if(m_dialogs.begin(), m_dialogs.end(), unscripted)
               + std::count_if(m_fileDialogs.begin(), m_fileDialogs.end(), unscripted));
}

int ScriptedUi::PendingCount() const
{
    return int(m_boxAnswers.size() + m_dialogAnswers.size() + m_fileAnswers.size());
}

void ScriptedUi::Clear()
{
    m_boxAnswers.clear();
    m_dialogAnswers.clear();
    m_fileAnswers.clear();
    m_messageBoxes.clear();
    m_dialogs.clear();
    m_fileDialogs.clear();
}

int ScriptedUi::ShowMessageBox(const QString& text, const QString& caption, unsigned type)
{
    // The default button stays the answer unless a scripted one replaces it.
    MessageBoxRecord record{text, caption, type, DefaultAnswer(type), false};
    record.scripted = TakeNext(m_boxAnswers, record.answer);
    m_messageBoxes.push_back(record);
    return record.answer;
}

int ScriptedUi::RunDialog(ModalDialog& dialog)
{
    // Recorded before the handler runs, so that prompts the handler causes
    // (a dialog's own checks on OK) follow it in the records.
    const size_t index = m_dialogs.size();
    m_dialogs.push_back(DialogRecord{dialog.DialogName(), IDCANCEL, false});
    DialogHandler handler;
    // With no handler, the dialog stays recorded as IDCANCEL and unscripted, and none of its code
    // runs.
    if (!TakeNext(m_dialogAnswers, handler))
        return IDCANCEL;
    const int answer = handler(dialog);
    // Updated by index, not by reference, because the handler may push further records and move
    // the vector's storage.
    m_dialogs[index].answer = answer;
    m_dialogs[index].scripted = true;
    return answer;
}

FileDialogResult ScriptedUi::ShowFileDialog(const FileDialogRequest& request)
{
    FileDialogRecord record{request, FileDialogResult{}, false};
    record.scripted = TakeNext(m_fileAnswers, record.result);
    m_fileDialogs.push_back(record);
    return record.result;
}
