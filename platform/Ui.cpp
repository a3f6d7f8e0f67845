/*
 * Sends every prompt through the current ui while counting it as open, and maps message box type
 * bits to their buttons' answers. Each public prompt method holds a PromptScope across its virtual
 * call, so IsPromptOpen stays true until the answer returns, even while prompts nest.
 */
#include "platform/Ui.h"

#include "platform/QtUi.h"

// Counts one prompt as open for its lifetime.
class Ui::PromptScope {
public:
    PromptScope() { ++s_openPrompts; }
    ~PromptScope() { --s_openPrompts; }
    PromptScope(const PromptScope&) = delete;
    PromptScope& operator=(const PromptScope&) = delete;
};

namespace {
Ui& DefaultUi()
{
    // Made on first use: it needs the running QApplication.
    static QtUi ui;
    return ui;
}
}  // namespace

int Ui::MessageBox(const QString& text, const QString& caption, unsigned type)
{
    PromptScope open;
    return ShowMessageBox(text, caption, type);
}

int Ui::AppMessageBox(const QString& text, unsigned type)
{
    PromptScope open;
    return ShowMessageBox(text, QString::fromLatin1(kApplicationTitle), type);
}

int Ui::DoModal(ModalDialog& dialog)
{
    PromptScope open;
    return RunDialog(dialog);
}

FileDialogResult Ui::RunFileDialog(const FileDialogRequest& request)
{
    PromptScope open;
    return ShowFileDialog(request);
}

Ui& Ui::Get()
{
    Ui* set = Current();
    return set ? *set : DefaultUi();
}

std::vector<int> Ui::ButtonAnswers(unsigned type)
{
    // Only the low four bits choose the buttons; the icon, default and modality bits play no part
    // here.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
    }
}

int Ui::DefaultAnswer(unsigned type)
{
    const std::vector<int> answers = ButtonAnswers(type);
    // Bits 8 to 11 give the default's index: MB_YESNO | MB_DEFBUTTON2 gives index 1, so IDNO;
    // MB_OK | MB_DEFBUTTON3 gives index 2, past the single button, so IDOK.
    const size_t index = (type & MB_DEFMASK) >> 8;
    // A default past the last button falls back to the first one.
    return index < answers.size() ? answers[index] : answers.front();
}
