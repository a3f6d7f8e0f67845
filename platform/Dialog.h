#pragma once
// A dialog window in the classic manner: controls known by their ids, an
// initialisation step, OK and Cancel handlers, and a data exchange that
// moves edit texts into fields with range checks. Runs modally through the
// ui (DoModal), so a test script drives the same controls a user would:
//
//   ui.AnswerDialog([](ModalDialog& d) {
//       auto& dialog = static_cast<CBarProperties&>(d);
//       return dialog.RunScript([&] {
//           dialog.Item<QLineEdit>(1070)->setText("3");
//           dialog.ClickButton(IDOK);
//       });
//   });

#include "platform/ModalDialog.h"
#include "platform/Ui.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>

class QLineEdit;

class Dialog : public ModalDialog {
public:
    explicit Dialog(QWidget* parent = nullptr);
    ~Dialog() override;

    // Builds the window once (its controls, then OnInitDialog).
    void Create();
    // Create, then the window runs modally until a handler ends it.
    int RunModal() override;
    // For scripts: Create, the steps, and the end code; a dialog the steps
    // left open is closed as the window's close box would (OnCancel).
    int RunScript(const std::function<void()>& steps);

    // The window (after Create), e.g. to take its picture.
    QDialog* GetWindow() const { return m_pWindow.data(); }
    QWidget* GetDlgItem(int id) const;
    template <class T> T* Item(int id) const { return qobject_cast<T*>(GetDlgItem(id)); }
    // Presses an enabled, visible button as the user would; false when it
    // cannot be pressed.
    bool ClickButton(int id);

    bool IsEnded() const { return m_bEnded; }
    int GetResult() const { return m_nResult; }

    // Runs the data exchange: into the fields with their checks (save), or
    // from the fields into the controls. False when a check failed: its
    // message has been shown and the rest of the exchange skipped.
    bool UpdateData(bool save = true);

    // The integer a text begins with (after blanks, with an optional sign),
    // held to the int range; 0 when it begins with no number.
    static int LeadingInteger(const QString& text);

    // The messages of the data exchange's checks.
    static QString IntegerRangeText(long long min, long long max);
    static QString NumberRangeText(double min, double max);

protected:
    // The exchange of one dialog: calls the Exchange* helpers for its fields.
    class DataExchange {
    public:
        DataExchange(Dialog& dialog, bool save) : m_dialog(dialog), m_bSave(save) {}
        bool IsSaving() const { return m_bSave; }
        bool Failed() const { return m_bFailed; }
        // An edit's text as an unsigned number within min to max; a text
        // that is no number or lies outside fails with the range message.
        // A value outside the range is still stored, as typed.
        void UInt(int id, unsigned& value, unsigned min, unsigned max);
        // The same for a number with a fraction.
        void Float(int id, float& value, float min, float max);
        void Text(int id, QString& value);

    private:
        QLineEdit* Edit(int id) const;
        void Fail(int id, const QString& message);

        Dialog& m_dialog;
        bool m_bSave;
        bool m_bFailed = false;
    };

    // The controls of the template, each registered with its id; the OK (1)
    // and Cancel (2) buttons call OnOK and OnCancel.
    virtual void BuildControls(QDialog& window) = 0;
    // After the controls exist: fills them (the default runs the exchange
    // towards the controls). Answers nothing of interest here.
    virtual void OnInitDialog();
    // The default checks the exchange and ends with IDOK when it passed.
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(DataExchange&) {}

    // Registers a control under its id; OK and Cancel buttons get their
    // handlers. Answers the control.
    template <class T> T* AddItem(int id, T* control)
    {
        RegisterItem(id, control);
        return control;
    }
    // OK (the default button) and Cancel, registered as IDOK and IDCANCEL.
    QWidget* MakeOkCancel(QWidget* parent);
    void EndDialog(int result);
    QWidget* GetParentWidget() const { return m_pParent; }

private:
    class Window;
    void RegisterItem(int id, QWidget* control);

    QWidget* m_pParent;
    // Ours to delete, unless a parent window took it down with itself.
    QPointer<QDialog> m_pWindow;
    std::map<int, QPointer<QWidget>> m_items;
    bool m_bCreated = false;
    bool m_bEnded = false;
    int m_nResult = IDCANCEL;
};
