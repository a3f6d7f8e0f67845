#include "platform/ScriptedUi.h"

#include "platform/ModalDialog.h"

#include <algorithm>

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
    m_dialogAnswers.push_back([answer](ModalDialog&) { return answer; });
}

void ScriptedUi::AnswerFileDialog(const QString& path, int filterIndex)
{
    m_fileAnswers.push_back(FileDialogResult{IDOK, path, filterIndex});
}

void ScriptedUi::CancelFileDialog()
{
    m_fileAnswers.push_back(FileDialogResult{});
}

int ScriptedUi::UnscriptedCount() const
{
    const auto unscripted = [](const auto& record) { return !record.scripted; };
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
    MessageBoxRecord record{text, caption, type, DefaultAnswer(type), false};
    if (!m_boxAnswers.empty()) {
        record.answer = m_boxAnswers.front();
        record.scripted = true;
        m_boxAnswers.pop_front();
    }
    m_messageBoxes.push_back(record);
    return record.answer;
}

int ScriptedUi::RunDialog(ModalDialog& dialog)
{
    // Recorded before the handler runs, so that prompts the handler causes
    // (a dialog's own checks on OK) follow it in the records.
    const size_t index = m_dialogs.size();
    m_dialogs.push_back(DialogRecord{dialog.DialogName(), IDCANCEL, false});
    if (m_dialogAnswers.empty())
        return IDCANCEL;
    DialogHandler handler = std::move(m_dialogAnswers.front());
    m_dialogAnswers.pop_front();
    const int answer = handler(dialog);
    m_dialogs[index].answer = answer;
    m_dialogs[index].scripted = true;
    return answer;
}

FileDialogResult ScriptedUi::ShowFileDialog(const FileDialogRequest& request)
{
    FileDialogRecord record{request, FileDialogResult{}, false};
    if (!m_fileAnswers.empty()) {
        record.result = m_fileAnswers.front();
        record.scripted = true;
        m_fileAnswers.pop_front();
    }
    m_fileDialogs.push_back(record);
    return record.result;
}
