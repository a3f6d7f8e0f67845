/*
 * Tests the Ui layer through which code asks the user things. A ScriptedUi, installed by
 * Ui::Scoped, answers message boxes, modal dialogs and file dialogs from queued answers in call
 * order. It records each request and whether a queued answer met it, and when none is queued it
 * falls back to a default button or a cancel. QtUi is tested on real Qt widgets: converting
 * filters, mapping the clicked message box button, and the save dialog's extension and
 * missing-folder handling. The Qt tests use ModalDriver, whose timer acts on each modal window a
 * call opens while that call blocks.
 */
#include "platform/ModalDialog.h"
#include "platform/QtUi.h"
#include "platform/ScriptedUi.h"
#include "platform/Ui.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// Code asking the user, written the way the program's commands are.
bool ConfirmPageDelete()
{
    // AppMessageBox fills in the caption itself, as the first test checks. Only IDOK counts as
    // confirmation; any other answer counts as refusal.
    return Ui::Get().AppMessageBox(QStringLiteral("Are you sure? All data on the page will be lost."),
                                   MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

// RunModal only counts its runs and cancels, so the tests can tell whether DoModal really ran the
// dialog or the scripted Ui answered instead.
class NameDialog : public ModalDialog {
public:
    QString DialogName() const override { return QStringLiteral("NameDialog"); }
    int RunModal() override
    {
        ++m_nRealRuns;
        return IDCANCEL;
    }
    // Start values that show whether a handler, or nothing, wrote the fields.
    QString m_strName = QStringLiteral("untouched");
    int m_nCount = 0;
    int m_nRealRuns = 0;
};

}  // namespace

TEST(ScriptedUi, MessageBoxGetsTheScriptedAnswerAndRecordsTextCaptionAndType)
{
    ScriptedUi ui;
    // Until use goes out of scope, Ui::Get returns ui. The queued answers are used in call order,
    // so ConfirmPageDelete gets IDCANCEL and the next box gets IDOK.
    Ui::Scoped use(ui);
    ui.AnswerMessageBox(IDCANCEL);
    ui.AnswerMessageBox(IDOK);

    EXPECT_FALSE(ConfirmPageDelete());
    EXPECT_EQ(Ui::Get().MessageBox(QStringLiteral("Error creating the file"), QStringLiteral("Brevand Software Ltd"),
                                   MB_OKCANCEL),
              IDOK);

    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    const auto& first = ui.MessageBoxes()[0];
    EXPECT_EQ(first.text, QStringLiteral("Are you sure? All data on the page will be lost."));
    EXPECT_EQ(first.caption, QStringLiteral("TalvaskerrPro"));
    // The type is split by masks, so the button set and the icon are checked separately.
    EXPECT_EQ(first.type & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_EQ(first.type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(first.answer, IDCANCEL);
    EXPECT_EQ(ui.MessageBoxes()[1].caption, QStringLiteral("Brevand Software Ltd"));
    EXPECT_EQ(ui.MessageBoxes()[1].type, MB_OKCANCEL);
    // Both queued answers were used, and no box went unanswered by the script.
    EXPECT_EQ(ui.UnscriptedCount(), 0);
    EXPECT_EQ(ui.PendingCount(), 0);
}

TEST(ScriptedUi, UnscriptedBoxAnswersItsDefaultButtonAndIsCounted)
{
    struct Case {
        unsigned type;
        int answer;
    };
    // With nothing queued, a box returns its default button: MB_DEFBUTTONn picks the nth button of
    // the set. For example, YESNO with DEFBUTTON2 gives IDNO, and a default past the last button
    // falls back to the first.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, IDTRYAGAIN},
    };
    ScriptedUi ui;
    Ui::Scoped use(ui);
    for (const Case& c : cases)
        EXPECT_EQ(Ui::Get().MessageBox(QStringLiteral("?"), QString(), c.type), c.answer) << std::hex << c.type;
    // Every row was answered without a script and counted once.
    EXPECT_EQ(ui.UnscriptedCount(), int(std::size(cases)));
    EXPECT_FALSE(ui.MessageBoxes().front().scripted);
}

TEST(ScriptedUi, DialogHandlerSetsFieldsAndItsOwnPromptsAreRecordedAfterIt)
{
    ScriptedUi ui;
    Ui::Scoped use(ui);
    // The handler runs in place of RunModal and sets fields as a user would. Its return value
    // becomes DoModal's result.
    ui.AnswerDialog([](ModalDialog& dialog) {
        auto& named = dynamic_cast<NameDialog&>(dialog);
        named.m_strName = QStringLiteral("Jig.No.1");
        named.m_nCount = 3;
        // A dialog's own check while it is open.
        Ui::Get().AppMessageBox(QStringLiteral("Name taken"), MB_OK | MB_ICONEXCLAMATION);
        return IDOK;
    });

    NameDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strName, QStringLiteral("Jig.No.1"));
    EXPECT_EQ(dialog.m_nCount, 3);
    // RunModal never ran, because the handler replaced it.
    EXPECT_EQ(dialog.m_nRealRuns, 0);
    ASSERT_EQ(ui.Dialogs().size(), 1u);
    EXPECT_EQ(ui.Dialogs()[0].name, QStringLiteral("NameDialog"));
    EXPECT_EQ(ui.Dialogs()[0].answer, IDOK);
    EXPECT_TRUE(ui.Dialogs()[0].scripted);
    // The box that the handler raised is recorded in the message box list, apart from the dialog
    // entry.
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, QStringLiteral("Name taken"));
}

TEST(ScriptedUi, UnscriptedDialogIsCancelledWithoutRunningOrTouchingFields)
{
    ScriptedUi ui;
    Ui::Scoped use(ui);
    NameDialog dialog;
    // With nothing queued, DoModal returns IDCANCEL without calling RunModal or touching fields,
    // and the miss is counted.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_strName, QStringLiteral("untouched"));
    EXPECT_EQ(dialog.m_nRealRuns, 0);
    EXPECT_EQ(ui.UnscriptedCount(), 1);

    // A plain queued answer with no handler counts as scripted, so the unscripted count stays at
    // 1.
    ui.AnswerDialog(IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(ui.UnscriptedCount(), 1);
    EXPECT_TRUE(ui.Dialogs()[1].scripted);
}

TEST(ScriptedUi, FileDialogsAnswerInTurnAndKeepTheRequest)
{
    ScriptedUi ui;
    Ui::Scoped use(ui);
    // The first file dialog gets the path and the second gets a cancel; a third call finds the
    // queue empty.
    ui.AnswerFileDialog(QStringLiteral("/scores/Tune.tqb"));
    ui.CancelFileDialog();

    FileDialogRequest save;
    save.open = false;
    save.filter = QStringLiteral("TalvaskerrPro Files (*.tqb)|*.tqb|");
    save.fileName = QStringLiteral("Tune");
    save.defaultExtension = QStringLiteral("tqb");
    save.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    const FileDialogResult chosen = Ui::Get().RunFileDialog(save);
    EXPECT_EQ(chosen.answer, IDOK);
    EXPECT_EQ(chosen.path, QStringLiteral("/scores/Tune.tqb"));
    EXPECT_EQ(Ui::Get().RunFileDialog(FileDialogRequest{}).answer, IDCANCEL);
    // Both calls cancel, but only this one is unscripted, which only the scripted flag and the
    // count show.
    EXPECT_EQ(Ui::Get().RunFileDialog(FileDialogRequest{}).answer, IDCANCEL);  // unscripted

    ASSERT_EQ(ui.FileDialogs().size(), 3u);
    // The request is kept as it was passed, so its save settings can be checked afterwards.
    const FileDialogRequest& seen = ui.FileDialogs()[0].request;
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(seen.filter, save.filter);
    EXPECT_EQ(seen.fileName, QStringLiteral("Tune"));
    EXPECT_EQ(seen.flags, save.flags);
    EXPECT_TRUE(ui.FileDialogs()[1].scripted);
    EXPECT_FALSE(ui.FileDialogs()[2].scripted);
    EXPECT_EQ(ui.UnscriptedCount(), 1);
}

TEST(Ui, TestsRunWithTheSharedScriptedUiAndScopedRestoresIt)
{
    // Outside any Scoped, Get returns the shared test ScriptedUi; Scoped puts the previous Ui back
    // when it ends.
    EXPECT_EQ(&Ui::Get(), &TestSupport::DefaultUi());
    {
        ScriptedUi mine;
        Ui::Scoped use(mine);
        EXPECT_EQ(&Ui::Get(), &mine);
    }
    EXPECT_EQ(&Ui::Get(), &TestSupport::DefaultUi());
    // Asked with no Scoped in force, the box lands in the shared Ui's record.
    ConfirmPageDelete();
    EXPECT_EQ(TestSupport::DefaultUi().MessageBoxes().size(), 1u);
}

TEST(QtUi, WindowsFiltersBecomeQtNameFilters)
{
    struct Case {
        const char* windows;
        QStringList qt;
    };
    // Windows filters are bar-separated description and pattern pairs. Semicolons between patterns
    // become spaces, and a description without its patterns in parentheses gets them appended. *.*
    // becomes *, and an empty filter gives no entries.
    const Case cases[] = {
        {"TalvaskerrPro Files (*.tqb)|*.tqb|", {"TalvaskerrPro Files (*.tqb)"}},
        {"Talvaskerr files (*.bmw;*.bww)|*.bmw;*.bww||", {"Talvaskerr files (*.bmw *.bww)"}},
        {"Image files (*.bmp;*.gif;*.ico;*.jpg;*.png)|*.bmp;*.gif;*.ico;*.jpg;*.png||",
         {"Image files (*.bmp *.gif *.ico *.jpg *.png)"}},
        {"Scores|*.tqb|All files (*.*)|*.*||", {"Scores (*.tqb)", "All files (*)"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtUi::NameFilters(QString::fromUtf8(c.windows)), c.qt) << c.windows;
}

namespace {

// Acts on the modal windows a call opens, one action per window in turn, from
// a timer; each action must close its window. Gives up after a few seconds
// without a window, so a call that opens nothing does not leave it running.
class ModalDriver {
public:
    using Action = std::function<void(QWidget*)>;
    explicit ModalDriver(std::deque<Action> actions) : m_actions(std::move(actions))
    {
        // The timer fires inside the event loop that the blocking modal call runs, so actions
        // happen while that call waits.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // With no window yet or no action left, the tick counts as idle; 500 ticks of 10 ms is
            // about five seconds before polling stops.
            if (!modal || m_actions.empty()) {
                if (++m_idleTicks > 500)
                    m_timer.stop();
                return;
            }
            // A window was found, so the idle wait starts over for the next one.
            m_idleTicks = 0;
            // The action is removed before it runs, so the next tick gives whatever window is then
            // active the next action.
            Action action = std::move(m_actions.front());
            m_actions.pop_front();
            action(modal);
        });
        m_timer.start(10);
    }
    // Zero after a call means every expected window appeared and was handled.
    size_t Remaining() const { return m_actions.size(); }

private:
    std::deque<Action> m_actions;
    QTimer m_timer;
    int m_idleTicks = 0;
};

}  // namespace

TEST(QtUi, MessageBoxShowsTypeAndMapsTheClickedButton)
{
    QtUi ui;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    bool defaultIsNo = false;
    // The action records what the box showed, then clicks No. MB_DEFBUTTON2 on a Yes/No/Cancel set
    // should have made No the default.
    ModalDriver driver({[&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttonCount = int(box->buttons().size());
        defaultIsNo = static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::No);
        box->button(QMessageBox::No)->click();
    }});
    const int answer = ui.MessageBox(QStringLiteral("Include auto space of notes within all bars?"),
                                     QStringLiteral("Caption"), MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    // The clicked No button maps back to IDNO.
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(driver.Remaining(), 0u);
    EXPECT_EQ(title, QStringLiteral("Caption"));
    EXPECT_EQ(text, QStringLiteral("Include auto space of notes within all bars?"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttonCount, 3);
    EXPECT_TRUE(defaultIsNo);
}

TEST(QtUi, SaveDialogAddsTheDefaultExtensionAndRefusesAMissingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtUi ui;
    FileDialogRequest request;
    request.open = false;
    request.initialFolder = dir.path();
    request.fileName = QStringLiteral("Tune");
    // The extension is given with a leading dot, yet the expected path ends Tune.wav, so the dot
    // must not be doubled.
    request.defaultExtension = QStringLiteral(".wav");
    request.filter = QStringLiteral("Audio PCM format file (*.wav)|*.wav||");
    request.flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;

    QStringList filtersShown;
    ModalDriver accept({[&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        filtersShown = dialog->nameFilters();
        static_cast<QDialog*>(dialog)->accept();
    }});
    FileDialogResult result = ui.RunFileDialog(request);
    EXPECT_EQ(result.answer, IDOK);
    // The default extension is added to the bare name in the initial folder, and filterIndex
    // counts from 1.
    EXPECT_EQ(result.path, QDir(dir.path()).filePath(QStringLiteral("Tune.wav")));
    EXPECT_EQ(result.filterIndex, 1);
    EXPECT_EQ(filtersShown, QStringList{QStringLiteral("Audio PCM format file (*.wav)")});

    // A name in a folder that does not exist: warned, asked again, then cancelled.
    request.fileName = dir.filePath(QStringLiteral("missing/Tune.wav"));
    bool warned = false;
    ModalDriver refuse({
        [](QWidget* w) { static_cast<QDialog*>(w)->accept(); },
        [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            warned = box != nullptr;
            static_cast<QDialog*>(w)->accept();
        },
        [](QWidget* w) { static_cast<QDialog*>(w)->reject(); },
    });
    result = ui.RunFileDialog(request);
    EXPECT_TRUE(warned);
    EXPECT_EQ(result.answer, IDCANCEL);
    // A cancelled dialog leaves the path empty.
    EXPECT_TRUE(result.path.isEmpty());
}
