// The dialog base: controls by id, OK running the data exchange with its
// checks, scripts that leave a dialog open, and a parent window that goes
// before the dialog.

#include "common/TestSupport.h"
#include "platform/Dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two line edits, ids 10 and 11, are exchanged with an unsigned in 1..9 and a float in 0.5..2.0.
// Each OnCancel is counted before it is passed on to the base.
class CountDialog : public Dialog {
public:
    using Dialog::Dialog;
    QString DialogName() const override { return QStringLiteral("CountDialog"); }

    unsigned m_nCount = 5;
    float m_fSize = 1.5f;
    int m_nCancels = 0;

protected:
    void BuildControls(QDialog& window) override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(AddItem(10, new QLineEdit(&window)));
        layout->addWidget(AddItem(11, new QLineEdit(&window)));
        layout->addWidget(MakeOkCancel(&window));
    }
    void DoDataExchange(DataExchange& dx) override
    {
        dx.UInt(10, m_nCount, 1, 9);
        dx.Float(11, m_fSize, 0.5f, 2.0f);
    }
    void OnCancel() override
    {
        ++m_nCancels;
        Dialog::OnCancel();
    }
};

TEST(DialogTest, OkChecksEachFieldInTurnAndEndsOnlyWhenAllPass)
{
    ScriptedUi& ui = TestSupport::DefaultUi();
    CountDialog dialog;
    ui.AnswerDialog([](ModalDialog& d) {
        auto& count = static_cast<CountDialog&>(d);
        return count.RunScript([&] {
            EXPECT_EQ(count.Item<QLineEdit>(10)->text(), "5");
            EXPECT_EQ(count.Item<QLineEdit>(11)->text(), "1.5");
            count.Item<QLineEdit>(10)->setText("12");
            count.Item<QLineEdit>(11)->setText("abc");
            // "12" is outside 1..9, so this OK shows the integer message and the dialog stays
            // open. Only that field is reported here, since just two message boxes appear in all.
            count.ClickButton(IDOK);
            count.Item<QLineEdit>(10)->setText(" 7 ");
            // " 7 " passes despite its spaces, so the check moves on and "abc" fails the float
            // range, which gives the second message.
            count.ClickButton(IDOK);
            EXPECT_FALSE(count.IsEnded());
            count.Item<QLineEdit>(11)->setText("2");
            count.ClickButton(IDOK);
        });
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Enter an integer between 1 and 9.");
    EXPECT_EQ(ui.MessageBoxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(ui.MessageBoxes()[1].text, "Enter a number between 0.5 and 2.0.");
    EXPECT_EQ(dialog.m_nCount, 7u);
    EXPECT_FLOAT_EQ(dialog.m_fSize, 2.0f);
    EXPECT_EQ(dialog.m_nCancels, 0);
    EXPECT_FALSE(dialog.ClickButton(IDCANCEL));  // ended: nothing more is pressed
}

TEST(DialogTest, AScriptThatLeavesTheDialogOpenClosesItAsTheCloseBoxWould)
{
    CountDialog dialog;
    EXPECT_EQ(dialog.RunScript([] {}), IDCANCEL);
    EXPECT_EQ(dialog.m_nCancels, 1);
    EXPECT_FALSE(dialog.ClickButton(99));
}

TEST(DialogTest, AParentWindowThatGoesFirstTakesTheControlsWithIt)
{
    auto parent = std::make_unique<QWidget>();
    CountDialog dialog(parent.get());
    dialog.Create();
    ASSERT_NE(dialog.GetDlgItem(10), nullptr);
    // Destroying the parent takes the Qt window it owns, and from then on the dialog's window and
    // control getters answer null.
    parent.reset();
    EXPECT_EQ(dialog.GetWindow(), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(10), nullptr);
}

TEST(DialogTest, LeadingIntegerReadsTheNumberATextBeginsWith)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {{"42", 42}, {"  7x", 7}, {"x7", 0}, {"-15%", -15}, {"", 0}, {"-", 0},
                 {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    // Text past the int range saturates: 99999999999 gives 2147483647 and its negative gives the
    // lowest int. A lone sign or a non-digit start gives 0, while leading spaces are skipped.
    for (const auto& c : cases)
        EXPECT_EQ(Dialog::LeadingInteger(QString::fromLatin1(c.text)), c.value) << c.text;
}

}  // namespace
