// Ribbon controls as a piper works them in the running program: the tempo
// box takes what the tempo slider offers and shows it as the slider does;
// an area tool is put down again by Escape or a second click on its button.

#include "OpenScoreFixture.h"

#include "app/RibbonButton.h"
#include "app/RibbonCategory.h"
#include "app/RibbonEdit.h"
#include "app/RibbonSlider.h"
#include "model/TextArea.h"

#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

namespace {

class RibbonControlsTest : public OpenScoreTest {
protected:
    void ShowCategory(const QString& name)
    {
        RibbonBar& bar = frame->m_wndRibbonBar;
        for (int i = 0; i < bar.GetCategoryCount(); ++i)
            if (bar.GetCategory(i)->GetName().remove(QLatin1Char('&')) == name)
                bar.SetActiveCategory(i);
        Settle();
    }
    QToolButton* ButtonOf(int id) const
    {
        auto* button = dynamic_cast<RibbonButton*>(frame->m_wndRibbonBar.FindByID(id));
        return button ? button->GetToolButton() : nullptr;
    }
};

TEST_F(RibbonControlsTest, TheTempoBoxTakesTheSlidersRangeAndShowsBpm)
{
    OpenScore(QStringLiteral("Tempo.tqb"));
    ShowCategory(QStringLiteral("Play"));
    QLineEdit* box = frame->m_pTempoEdit->GetLineEdit();
    ASSERT_TRUE(box->isVisible());
    ASSERT_TRUE(box->isEnabled());
    const struct {
        const char* typed;
        int tempo;
    } cases[] = {{"90", 90}, {"400", 200}, {"12.5", 20}, {"5", 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setFocus();  // as a click into it gives it
        box->selectAll();
        for (QChar digit : QString::fromLatin1(c.typed))
            Key(digit == QLatin1Char('.') ? Qt::Key_Period : Qt::Key_0 + (digit.unicode() - '0'), QString(digit));
        Key(Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(Doc()->m_nTempo, c.tempo);
        EXPECT_EQ(box->text(), QStringLiteral("%1 bpm").arg(c.tempo));
        EXPECT_EQ(frame->m_pTempoSlider->GetPos(), c.tempo);
    }
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(RibbonControlsTest, EscapeOrASecondClickOnItsButtonPutsAnAreaToolDown)
{
    OpenScore(QStringLiteral("Tools.tqb"));
    ShowCategory(QStringLiteral("Insert"));
    QToolButton* text = ButtonOf(ID_INSERT_TEXT);
    ASSERT_NE(text, nullptr);
    text->click();
    Settle();
    ASSERT_EQ(View()->m_pArmedAreaClass, RUNTIME_CLASS(CTextArea));
    EXPECT_EQ(app->UpdateCommand(ID_INSERT_TEXT).GetCheck(), 1);
    text->click();
    Settle();
    EXPECT_EQ(View()->m_pArmedAreaClass, nullptr);
    EXPECT_EQ(app->UpdateCommand(ID_INSERT_TEXT).GetCheck(), 0);

    // Escape puts it down also when the keys were last somewhere else (the
    // zoom slider, just dragged): the armed tool is for the score window.
    frame->ZoomSlider()->setFocus();
    ASSERT_TRUE(frame->ZoomSlider()->hasFocus());
    text->click();
    Settle();
    ASSERT_EQ(View()->m_pArmedAreaClass, RUNTIME_CLASS(CTextArea));
    Key(Qt::Key_Escape);
    EXPECT_EQ(View()->m_pArmedAreaClass, nullptr);
    // A band drawn on the bare page now draws no area.
    const RectF inner = Doc()->GetPages()[0]->GetInnerRect();
    Drag(At(inner.x + 1.0f, inner.y + 0.2f), At(inner.x + 4.0f, inner.y + 1.0f));
    EXPECT_EQ(Doc()->GetPages()[0]->GetChildCount(), 1);
    EXPECT_FALSE(Doc()->IsModified());
}

}  // namespace
