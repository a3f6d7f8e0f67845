// Text areas typed in place in the score view: the view makes every text
// area's edit control on its first activation; a selected area shows it over
// its inner rectangle in the area's font (scaled by the zoom), colour and
// alignment; deselecting keeps the typed text; the control scrolls with the
// picture; and whichever of view and area goes first, nothing typed is lost.

#include "ViewTestSupport.h"

#include "model/TextArea.h"
#include "view/InPlaceTextEdit.h"

#include "view/Selection.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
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

namespace {

TEST_F(InPlaceTextEditTest, PlacedControlsFollowTheZoomAndOnlyTheyAreShown)
{
    // A control made at the first activation has no place until its area is
    // resized or selected, and is left so by a zoom.
    view->SetZoom(2.0f);
    view->Update();
    EXPECT_TRUE(Control()->geometry().isEmpty());

    text->SetRect(1.0f, 1.5f, 4.0f, 1.0f);  // placed, not selected
    for (float zoom : {1.0f, 1.5f}) {
        view->SetZoom(zoom);
        view->Update();
        EXPECT_EQ(Control()->geometry(), view->PageToDeviceRect(text->GetInnerRect(), false, false)) << zoom;
    }
}

TEST_F(InPlaceTextEditTest, APressOnTheControlIsToldToTheView)
{
    text->SetRect(1.0f, 1.5f, 4.0f, 1.0f);  // placed and shown, its area not selected
    QTextEdit* control = Control();
    ASSERT_FALSE(control->geometry().isEmpty());
    const auto press = [&](Qt::MouseButton button) {
        const QPointF at(10, 10);
        QMouseEvent event(QEvent::MouseButtonPress, at, control->viewport()->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(control->viewport(), &event);
        QMouseEvent release(QEvent::MouseButtonRelease, at, control->viewport()->mapToGlobal(at), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(control->viewport(), &release);
    };
    press(Qt::LeftButton);
    EXPECT_EQ(view->GetSelection()->GetItems(), std::vector<CTVQObj*>{text});
    EXPECT_TRUE(app.popups.empty());

    // The right button shows the view's menu once: the control hands its own
    // context-menu request to the view, which has answered the press already.
    press(Qt::RightButton);
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10), control->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(control->viewport(), &request);
    ASSERT_EQ(app.popups.size(), 1u);
    EXPECT_EQ(app.popups[0].menuId, IDR_CONTEXT_MENU);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(10, 10), control->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(control->viewport(), &key);
    EXPECT_EQ(app.popups.size(), 2u);
}

}  // namespace
