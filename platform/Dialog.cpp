/*
 * Builds the dialog's window once, on demand; then either the window's modal loop or a script's
 * steps drive it to an end. The OK and Cancel buttons lead to OnOK or OnCancel. So do Enter,
 * Escape and the close box, through Window's accept and reject. EndDialog records the result and
 * closes the window; OnOK calls it only after UpdateData(true) passes. The DataExchange helpers
 * move values between fields and registered line edits, and they stop at the first failed check.
 */
#include "platform/Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <climits>

// The window hands Enter, Escape and the close box to the dialog's handlers,
// which decide whether it ends.
class Dialog::Window : public QDialog {
public:
    Window(Dialog& owner, QWidget* parent) : QDialog(parent), m_owner(owner) {}
    void accept() override { m_owner.OnOK(); }
    void reject() override { m_owner.OnCancel(); }

private:
    Dialog& m_owner;
};

Dialog::Dialog(QWidget* parent) : m_pParent(parent) {}

Dialog::~Dialog()
{
    // The QPointer reads null once a parent has already deleted the window, so the window is not
    // deleted twice.
    delete m_pWindow.data();
}

void Dialog::Create()
{
    if (m_bCreated)
        return;
    m_bCreated = true;
    QWidget* parent = m_pParent;
    if (!parent)
        parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    m_pWindow = new Window(*this, parent);
    // The controls must exist before OnInitDialog runs, because its default fills them through the
    // exchange.
    BuildControls(*m_pWindow);
    OnInitDialog();
    m_pWindow->adjustSize();
}

int Dialog::RunModal()
{
    Create();
    // A dialog that already ended, for example during OnInitDialog, runs no loop and answers its
    // recorded result.
    if (!m_bEnded && m_pWindow)
        m_pWindow->exec();
    return m_nResult;
}

int Dialog::RunScript(const std::function<void()>& steps)
{
    Create();
    if (steps)
        steps();
    // Steps that leave the dialog open end it as Cancel, so a script always gets an end code.
    if (!m_bEnded)
        OnCancel();
    return m_nResult;
}

QWidget* Dialog::GetDlgItem(int id) const
{
    auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second.data();
}

bool Dialog::ClickButton(int id)
{
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    // A disabled or hidden button, or any button of an ended dialog, is refused, just as a user
    // could not press it.
    if (!button || !button->isEnabled() || button->isHidden() || m_bEnded)
        return false;
    button->click();
    return true;
}

void Dialog::RegisterItem(int id, QWidget* control)
{
    m_items[id] = control;
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button)
        return;
    // The button is the connection's context, so the connection goes away when the button is
    // destroyed.
    if (id == IDOK)
        QObject::connect(button, &QAbstractButton::clicked, button, [this] { OnOK(); });
    else if (id == IDCANCEL)
        QObject::connect(button, &QAbstractButton::clicked, button, [this] { OnCancel(); });
}

void Dialog::OnInitDialog()
{
    UpdateData(false);
}

void Dialog::OnOK()
{
    // A failed check leaves the window open; its message has already been shown.
    if (UpdateData(true))
        EndDialog(IDOK);
}

void Dialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

QWidget* Dialog::MakeOkCancel(QWidget* parent)
{
    auto* buttons = new QDialogButtonBox(parent);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    AddItem<QWidget>(IDOK, ok);
    AddItem<QWidget>(IDCANCEL, buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole));
    return buttons;
}

void Dialog::EndDialog(int result)
{
    m_bEnded = true;
    m_nResult = result;
    // done also ends the loop started by exec, with the same code.
    if (m_pWindow)
        m_pWindow->done(result);
}

bool Dialog::UpdateData(bool save)
{
    DataExchange dx(*this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

int Dialog::LeadingInteger(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    long long value = 0;
    // Digits add up capped at INT_MAX + 1, so a long run cannot overflow and "-2147483648" still
    // reaches INT_MIN. For example, " -42abc" gives -42, and "99999999999" ends held to INT_MAX.
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
        value = std::min(value * 10 + (text.at(i).unicode() - u'0'), 1LL + INT_MAX);
    if (negative)
        value = -value;
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

QString Dialog::IntegerRangeText(long long min, long long max)
{
    return QStringLiteral("Enter an integer between %1 and %2.").arg(min).arg(max);
}

QString Dialog::NumberRangeText(double min, double max)
{
    // One decimal place is shown: a range of 0 to 12.5 reads "0.0 and 12.5".
    return QStringLiteral("Enter a number between %1 and %2.")
        .arg(QString::number(min, 'f', 1), QString::number(max, 'f', 1));
}

QLineEdit* Dialog::DataExchange::Edit(int id) const
{
    return qobject_cast<QLineEdit*>(m_dialog.GetDlgItem(id));
}

void Dialog::DataExchange::Fail(int id, const QString& message)
{
    // The failure is marked first, so every later helper in the same exchange returns at once.
    m_bFailed = true;
    Ui::Get().MessageBox(message, QString::fromLatin1(Ui::kApplicationTitle), MB_OK | MB_ICONEXCLAMATION);
    // Focus goes back to the failing edit with its text selected, ready to be retyped.
    if (QLineEdit* edit = Edit(id)) {
        edit->setFocus();
        edit->selectAll();
    }
}

void Dialog::DataExchange::UInt(int id, unsigned& value, unsigned min, unsigned max)
{
    QLineEdit* edit = Edit(id);
    // An id without a line edit is skipped without any message.
    if (m_bFailed || !edit)
        return;
    if (!m_bSave) {
        edit->setText(QString::number(value));
        return;
    }
    bool ok = false;
    const qulonglong typed = edit->text().trimmed().toULongLong(&ok);
    // Text above 0xFFFFFFFF cannot fit an unsigned and fails before conversion. For range 1 to 64,
    // "70" is stored as 70 and then fails the range check.
    if (!ok || typed > 0xFFFFFFFFull) {
        Fail(id, IntegerRangeText(min, max));
        return;
    }
    value = unsigned(typed);
    if (value < min || value > max)
        Fail(id, IntegerRangeText(min, max));
}

void Dialog::DataExchange::Float(int id, float& value, float min, float max)
{
    QLineEdit* edit = Edit(id);
    if (m_bFailed || !edit)
        return;
    if (!m_bSave) {
        // Six significant digits make 0.1f show as 0.1 rather than its full float expansion.
        edit->setText(QString::number(double(value), 'g', 6));
        return;
    }
    bool ok = false;
    const double typed = edit->text().trimmed().toDouble(&ok);
    if (!ok) {
        Fail(id, NumberRangeText(min, max));
        return;
    }
    value = float(typed);
    // The check is written negated so that a NaN, which compares false both ways, also fails.
    if (!(value >= min && value <= max))
        Fail(id, NumberRangeText(min, max));
}

void Dialog::DataExchange::Text(int id, QString& value)
{
    QLineEdit* edit = Edit(id);
    if (m_bFailed || !edit)
        return;
    if (m_bSave)
        value = edit->text();
    else
        edit->setText(value);
}
