// Text areas typed in place in the score view: the view makes every text
// area's edit control on its first activation; a selected area shows it over
// its inner rectangle in the area's font (scaled by the zoom), colour and
// alignment; deselecting keeps the typed text; the control scrolls with the
// picture; and whichever of view and area goes first, nothing typed is lost.

#include "ViewTestSupport.h"

#include "model/TextArea.h"
#include "view/InPlaceTextEdit.h"

#include <QTextEdit>

namespace {

class InPlaceTextEditTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        MakeDocument(2);
        text = new CTextArea;
        Page(0)->AddChild(text, false);
        text->SetRect(1.0f, 1.0f, 4.0f, 1.0f);
        text->m_strText = QStringLiteral("Lament for the Children");
        MakeView(700, 500);
        view->OnActivateView(true, view.get(), view.get());
    }

    QTextEdit* Control() const
    {
        auto* edit = dynamic_cast<InPlaceTextEdit*>(text->GetEdit());
        return edit ? edit->GetControl() : nullptr;
    }

    CTextArea* text = nullptr;
};

TEST_F(InPlaceTextEditTest, FirstActivationMakesTheControlInTheView)
{
    QTextEdit* control = Control();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget(), view->viewport());
    EXPECT_EQ(control->toPlainText(), "Lament for the Children");
    EXPECT_TRUE(text->m_bEditCreated);
}

TEST_F(InPlaceTextEditTest, ASelectedAreaShowsItsControlOverTheInnerRectangle)
{
    text->m_logFont.weight = CTextArea::kBoldWeight;
    text->m_crColour = 0x000000FF;  // red
    text->m_nAlignment = InPlaceEdit::Right;
    text->m_bEditCreated = false;  // remade with the new alignment, as the alignment commands do
    text->CreateEditControl();
    view->SetZoom(1.5f);
    view->Update();
    view->viewport()->grab();  // drawing hands the control the zoomed font

    text->SetSelected(true);
    QTextEdit* control = Control();
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->isHidden());
    EXPECT_EQ(control->geometry(), view->PageToDeviceRect(text->GetInnerRect(), false, false));
    EXPECT_EQ(control->font().pixelSize(), 30);  // height -20 at 150 per cent
    EXPECT_TRUE(control->font().bold());
    EXPECT_EQ(control->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(control->document()->defaultTextOption().alignment(), Qt::AlignRight);

    // The control moves with the picture as the view scrolls.
    const QRect placed = control->geometry();
    view->verticalScrollBar()->setValue(50);
    EXPECT_EQ(control->geometry(), placed.translated(0, -50));

    control->setPlainText(QStringLiteral("Lament for the Children\nPiobaireachd"));
    text->SetSelected(false);
    EXPECT_TRUE(control->isHidden());
    EXPECT_EQ(text->m_strText, "Lament for the Children\nPiobaireachd");
}

TEST_F(InPlaceTextEditTest, TypedTextOutlivesTheViewAndTheControlGoesWithItsArea)
{
    Control()->setPlainText(QStringLiteral("Typed, not yet deselected"));
    view.reset();
    EXPECT_EQ(text->GetText(), "Typed, not yet deselected");

    MakeView(700, 500);
    view->OnActivateView(true, view.get(), view.get());
    auto* other = new CTextArea;
    Page(1)->AddChild(other, false);
    other->CreateEditControl();
    auto* edit = dynamic_cast<InPlaceTextEdit*>(other->GetEdit());
    ASSERT_NE(edit, nullptr);
    QPointer<QTextEdit> control = edit->GetControl();
    delete other;
    EXPECT_TRUE(control.isNull());
}

}  // namespace
