// The ribbon as a piper sees it in the running program: the tempo box shows
// a fast tempo whole, a check mark goes as soon as its command lets go of
// it, a command without a picture looks unavailable when it is, and a
// collapsed panel's drop-down stays on the screen.

#include "RealAppFixture.h"

#include "app/RibbonButton.h"
#include "app/RibbonCategory.h"
#include "app/RibbonEdit.h"
#include "app/RibbonPanel.h"
#include "document/CommandIds.h"
#include "model/TunePage.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>

namespace {

class RibbonLookTest : public RealAppTest {
protected:
    // A score of one page saved with the tempo, opened with the Open command.
    void OpenScoreWithTempo(int tempo)
    {
        CTalvaskerrProDoc written;
        written.AddPage(0);
        written.m_nTempo = tempo;
        OpenWritten(written, QStringLiteral("Tempo.tqb"));
    }
    QToolButton* FaceOf(int id) const
    {
        auto* button = dynamic_cast<RibbonButton*>(frame->m_wndRibbonBar.FindByID(id));
        return button ? button->GetToolButton() : nullptr;
    }
    void ShowCategory(const QString& name)
    {
        RibbonBar& bar = frame->m_wndRibbonBar;
        for (int i = 0; i < bar.GetCategoryCount(); ++i)
            if (bar.GetTabBar()->tabText(i).remove(QLatin1Char('&')) == name)
                bar.SetActiveCategory(i);
        Settle();
    }
    // The first and last columns of a field's text: the pixels inside its
    // frame that are not of the field's white.
    static std::pair<int, int> InkColumns(const QImage& image)
    {
        constexpr int frame = 3;
        int first = image.width(), last = -1;
        for (int y = frame; y < image.height() - frame; ++y)
            for (int x = frame; x < image.width() - frame; ++x)
                if (image.pixelColor(x, y).lightness() < 235) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }
};


TEST_F(RibbonLookTest, TheTempoBoxShowsTheFastestTempoWhole)
{
    OpenScoreWithTempo(200);
    QLineEdit* edit = frame->m_pTempoEdit->GetLineEdit();
    ASSERT_EQ(edit->text(), QStringLiteral("200 bpm"));
    // The same text in a field with room to spare: the ink must span as wide.
    QLineEdit roomy;
    roomy.setEnabled(edit->isEnabled());
    roomy.setFont(edit->font());
    roomy.setFixedWidth(400);
    roomy.setText(edit->text());
    roomy.setCursorPosition(0);
    const QImage shown = edit->grab().toImage();
    const std::pair<int, int> whole = InkColumns(roomy.grab().toImage());
    const std::pair<int, int> ink = InkColumns(shown);
    TestSupport::SavePicture(shown, QStringLiteral("app-tempo-box"));
    ASSERT_GE(whole.second, whole.first);
    EXPECT_NEAR(ink.second - ink.first, whole.second - whole.first, 1);
}

TEST_F(RibbonLookTest, AnAreaButtonLosesItsCheckMarkOnScreenWhenAnotherIsArmed)
{
    app->m_nPaperPreference = 2;
    ASSERT_TRUE(Command(ID_FILE_NEW));
    ShowCategory(QStringLiteral("Insert"));
    QToolButton* text = FaceOf(ID_INSERT_TEXT);
    ASSERT_NE(text, nullptr);
    // The button's part of the window as the screen shows it, and as it is
    // drawn now.
    QMainWindow* window = frame->Window();
    const QRect area(text->mapTo(window, QPoint(0, 0)), text->size());
    const auto shown = [&] {
        return window->screen()
            ->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto drawn = [&] { return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32); };

    ASSERT_TRUE(Command(ID_INSERT_TEXT));
    ASSERT_TRUE(text->isChecked());
    ASSERT_TRUE(WaitFor([&] { return shown() == drawn(); }));
    const QImage checked = shown();

    ASSERT_TRUE(Command(ID_INSERT_MUSIC));
    ASSERT_TRUE(FaceOf(ID_INSERT_MUSIC)->isChecked());
    EXPECT_FALSE(text->isChecked());
    // Shown without its mark, without the pointer passing over it.
    EXPECT_TRUE(WaitFor([&] { return shown() == drawn(); }));
    EXPECT_NE(shown(), checked);
}

TEST_F(RibbonLookTest, ACommandWithoutAPictureLooksUnavailableInEveryStyle)
{
    ShowCategory(QStringLiteral("Edit"));
    QToolButton* selectAll = FaceOf(ID_EDIT_SELECT_ALL);
    ASSERT_NE(selectAll, nullptr);
    ASSERT_FALSE(selectAll->isEnabled());
    ASSERT_TRUE(selectAll->icon().isNull());
    for (int look : {ID_VIEW_APPLOOK_OFF_2007_BLUE, ID_VIEW_APPLOOK_OFF_2007_BLACK}) {
        SCOPED_TRACE(look);
        ASSERT_TRUE(Command(look));
        const QImage face = selectAll->grab().toImage();
        TestSupport::SavePicture(face, QStringLiteral("app-select-all-%1").arg(look));
        // Its ink stands out from the ribbon's ground far less than full
        // black or white text would.
        const int ground = face.pixelColor(1, 1).lightness();
        const int contrast = InkContrast(face);
        EXPECT_GT(contrast, 20);  // the label is there
        EXPECT_LT(contrast, std::abs((ground < 128 ? 255 : 0) - ground) * 3 / 4);
    }
}

TEST_F(RibbonLookTest, ACollapsedPanelsDropDownStaysOnTheScreen)
{
    // A window as wide as the screen, too narrow for every panel.
    const QRect screen = frame->Window()->screen()->availableGeometry();
    frame->Window()->setGeometry(screen);
    ShowCategory(QStringLiteral("Edit"));
    RibbonPanel* actions = frame->m_wndRibbonBar.GetCategory(1)->FindPanel(QStringLiteral("Actions"));
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->IsCollapsed());
    auto* opener = actions->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(opener, nullptr);
    ASSERT_TRUE(opener->isVisible());
    opener->click();
    Settle();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    TestSupport::SavePicture(popup->grab().toImage(), QStringLiteral("app-actions-drop-down"));
    EXPECT_TRUE(screen.contains(popup->frameGeometry()))
        << popup->frameGeometry().x() << "," << popup->frameGeometry().y() << " " << popup->width() << "x"
        << popup->height() << " on " << screen.width() << "x" << screen.height();
    // Lock and Properties are among what it shows.
    for (int id : {ID_TOOLS_LOCK, ID_EDIT_PROPERTIES})
        EXPECT_TRUE(popup->isAncestorOf(frame->m_wndRibbonBar.FindByID(id))) << id;
    popup->close();
}

}  // namespace
