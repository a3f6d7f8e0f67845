#pragma once
// Message boxes, modal dialogs and file dialogs behind one interface, so that
// the code asking the user reads the same whether a real window answers
// (QtUi) or a test script does (ScriptedUi).
//
// Box types and answers keep their classic numbers, so a call can be written
// as Ui::Get().MessageBox(text, caption, MB_OKCANCEL | MB_ICONEXCLAMATION)
// and its answer compared with IDOK.

#include "platform/ProcessWide.h"

#include <QString>

#include <atomic>
#include <vector>

class ModalDialog;

// Buttons of a message box (the low four bits of the type).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_CANCELTRYCONTINUE = 0x6;
inline constexpr unsigned MB_TYPEMASK = 0xF;
// Icon (bits 4 to 7); none when zero.
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONERROR = MB_ICONSTOP;
inline constexpr unsigned MB_ICONHAND = MB_ICONSTOP;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr unsigned MB_ICONMASK = 0xF0;
// Default button (bits 8 to 11): the first, second or third button.
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;
// Modality; every box here is modal to the whole application.
inline constexpr unsigned MB_APPLMODAL = 0x0000;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_TASKMODAL = 0x2000;

// Answers of message boxes and modal dialogs.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// File dialog flags that this program uses.
inline constexpr unsigned OFN_READONLY = 0x1;
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;
inline constexpr unsigned OFN_HIDEREADONLY = 0x4;
inline constexpr unsigned OFN_NOCHANGEDIR = 0x8;
inline constexpr unsigned OFN_PATHMUSTEXIST = 0x800;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;
inline constexpr unsigned OFN_EXPLORER = 0x80000;

// An open or save file dialog as its callers describe it.
struct FileDialogRequest {
    bool open = true;        // false: a save dialog
    QString title;           // empty: "Open" or "Save As"
    // "Description (*.a;*.b)|*.a;*.b|...": description and pattern in turns,
    // '|' separated, ending in "|" or "||".
    QString filter;
    int filterIndex = 1;     // the type shown first, counted from 1
    QString initialFolder;   // empty: the current folder
    QString fileName;        // proposed name, may carry a folder
    QString defaultExtension;  // "wav" or ".wav"; added to a typed name without one
    unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
};

struct FileDialogResult {
    int answer = IDCANCEL;   // IDOK or IDCANCEL
    QString path;            // the chosen file on IDOK
    int filterIndex = 1;     // the file type chosen, counted from 1
};

class Ui : public ProcessWide<Ui> {
public:
    virtual ~Ui() = default;

    // The title used when a box is shown without its own caption.
    static constexpr const char* kApplicationTitle = "TalvaskerrPro";

    // Shows a message box and answers the button pressed (IDOK, IDYES, ...).
    int MessageBox(const QString& text, const QString& caption, unsigned type = MB_OK);
    // The application's message box: the same with the application title.
    int AppMessageBox(const QString& text, unsigned type = MB_OK);

    // Runs a modal dialog (ModalDialog::DoModal comes here) and answers its result.
    int DoModal(ModalDialog& dialog);

    FileDialogResult RunFileDialog(const FileDialogRequest& request);

    // True while a message box, dialog or file dialog asked through any ui
    // waits for its answer: work that must not run behind a prompt (opening
    // a file another copy handed over) waits until none is open.
    static bool IsPromptOpen() { return s_openPrompts > 0; }

    // The process-wide ui; the Qt one until another is set (Set, null
    // restoring the Qt one, or Scoped).
    static Ui& Get();

    // The answers of a box type's buttons, left to right, and the answer of
    // its default button (the one Enter presses). Unknown button codes show OK.
    static std::vector<int> ButtonAnswers(unsigned type);
    static int DefaultAnswer(unsigned type);

protected:
    virtual int ShowMessageBox(const QString& text, const QString& caption, unsigned type) = 0;
    virtual int RunDialog(ModalDialog& dialog) = 0;
    virtual FileDialogResult ShowFileDialog(const FileDialogRequest& request) = 0;

private:
    class PromptScope;
    static inline std::atomic<int> s_openPrompts = 0;
};
