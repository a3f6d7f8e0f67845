// The application shell on the real application and main frame: the quick
// start's choices and keys, the application menu's recent documents and
// Close, titles after Save As, the Windows dialog, New Window, help, dropped
// files and the program's icon.

#include "RealAppFixture.h"

#include "app/GuideWindow.h"
#include "app/QuickStartDlg.h"
#include "app/RibbonMainPanel.h"
#include "app/RibbonRecentFilesList.h"
#include "app/WindowsDlg.h"
#include "document/CommandIds.h"
#include "document/SettingNames.h"
#include "model/ScoreViewHook.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TunePage.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/Graphics.h"
#include "view/PrintDialog.h"
#include "view/Selection.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMimeData>
#include <QPrinter>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>

#include <unistd.h>

namespace {

class ShellTest : public RealAppTest {
protected:
    void TearDown() override
    {
        QDir(Folders::Templates()).removeRecursively();
        RealAppTest::TearDown();
    }

    // The built templates, laid out as the installer does.
    void InstallTemplates()
    {
        QDir().mkpath(Folders::Templates());
        const QDir built(QStringLiteral(TVQ_BUILD_DIR "/templates"));
        const QStringList names = built.entryList({QStringLiteral("*.tqb")}, QDir::Files);
        ASSERT_EQ(names.size(), 8);
        for (const QString& name : names)
            ASSERT_TRUE(QFile::copy(built.filePath(name), Folders::Templates() + name));
    }
    // The quick start as the timer offers it, answered by a click on the
    // real window's picture (or a double-click on a recent name).
    void ChooseInQuickStart(int picture, const QString& recentName = QString())
    {
        // Armed afresh: on a slow machine its own tick may already have
        // offered the dialog, unanswered, since the last score closed.
        frame->StartQuickStartTimer();
        ui().AnswerDialog([picture, recentName](ModalDialog& modal) {
            auto& dialog = dynamic_cast<CQuickStartDlg&>(modal);
            std::unique_ptr<QDialog> window = dialog.CreateWindow();
            window->show();
            if (recentName.isEmpty()) {
                auto* button = window->findChild<QPushButton*>(QString::number(picture));
                EXPECT_NE(button, nullptr);
                if (button)
                    button->click();
            } else {
                auto* list = window->findChild<QListWidget*>();
                const QList<QListWidgetItem*> items = list->findItems(recentName, Qt::MatchExactly);
                EXPECT_EQ(items.size(), 1);
                if (!items.isEmpty()) {
                    // A double-click on the name, as the pointer makes it.
                    const QPointF at = QRectF(list->visualItemRect(items[0])).center();
                    const QPointF global = list->viewport()->mapToGlobal(at);
                    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
                        const bool down = type != QEvent::MouseButtonRelease;
                        QMouseEvent event(type, at, at, global, Qt::LeftButton,
                                          down ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton, Qt::NoModifier);
                        QApplication::sendEvent(list->viewport(), &event);
                    }
                }
            }
            return dialog.EndCode();
        });
        frame->OnTimer(CMainFrame::kQuickStartTimer);
        Settle();
    }
    void CloseAll()
    {
        while (Doc()) {
            Doc()->SetModifiedFlag(false);
            ASSERT_TRUE(Command(ID_FILE_CLOSE));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Settle();
        }
    }
    std::vector<CStaveArea*> MusicAreas() const
    {
        std::vector<CStaveArea*> areas;
        for (CTVQObj* child : Doc()->GetPages().at(0)->GetChildren())
            if (auto* area = dynamic_cast<CStaveArea*>(child))
                areas.push_back(area);
        return areas;
    }
    CStaveArea* DrawMusicArea(const RectF& r)
    {
        EXPECT_TRUE(Command(ID_INSERT_MUSIC));
        Drag(At(r.x, r.y), At(r.x + r.width, r.y + r.height));
        const auto areas = MusicAreas();
        return areas.empty() ? nullptr : areas.back();
    }
    QString Title() const { return frame->GetActiveFrame()->windowTitle(); }

    // A text area drawn on the active score's first page and typed in.
    CTextArea* DrawTitle(const RectF& r, const QString& text)
    {
        EXPECT_TRUE(Command(ID_INSERT_TEXT));
        Drag(At(r.x, r.y), At(r.right(), r.bottom()));
        auto* title = dynamic_cast<CTextArea*>(View()->GetSelection()->GetHead());
        if (title)
            Type(text);
        return title;
    }
    // The two-parts template chosen in the Quick Start, its title box
    // clicked and what it held replaced by `text` through the keyboard.
    CTextArea* TypeTemplateTitle(const QString& text)
    {
        ChooseInQuickStart(CQuickStartDlg::IDC_PORTRAIT_2);
        if (!Doc())
            return nullptr;
        CTextArea* title = nullptr;
        for (CTVQObj* child : Doc()->GetPages().at(0)->GetChildren())
            if (auto* area = dynamic_cast<CTextArea*>(child); area && area->GetText() == QStringLiteral("Title"))
                title = area;
        if (!title)
            return nullptr;
        View()->viewport()->grab();
        Click(At(title->m_rect.center()));
        Key(Qt::Key_A, QString(), Qt::ControlModifier);
        Type(text);
        return title;
    }
    // The text editors a view holds.
    static QList<QTextEdit*> Editors(const CTalvaskerrProView* view)
    {
        return view->viewport()->findChildren<QTextEdit*>();
    }
    // Where a text area's editor belongs in a view: over its inner rectangle.
    static QRect InnerOn(const CTalvaskerrProView* view, const CTextArea* area)
    {
        const RectF inner = area->GetInnerRect();
        const QPoint topLeft = view->PageToDevice(PointF(inner.left(), inner.top()));
        const QPoint bottomRight = view->PageToDevice(PointF(inner.right(), inner.bottom()));
        return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
    }
};

TEST_F(ShellTest, EachQuickStartChoiceGivesTheScoreItNames)
{
    InstallTemplates();
    struct Case {
        int picture;
        bool portrait;
        int tunes;  // music areas
        int lines;  // per area
    } cases[] = {
        {CQuickStartDlg::IDC_PORTRAIT_2, true, 1, 4},         {CQuickStartDlg::IDC_PORTRAIT_3X2, true, 3, 4},
        {CQuickStartDlg::IDC_PORTRAIT_4, true, 1, 8},         {CQuickStartDlg::IDC_PORTRAIT_4_REPEATS, true, 1, 8},
        {CQuickStartDlg::IDC_LANDSCAPE_2, false, 1, 4},       {CQuickStartDlg::IDC_LANDSCAPE_3X2, false, 3, 4},
        {CQuickStartDlg::IDC_LANDSCAPE_4, false, 1, 8},       {CQuickStartDlg::IDC_LANDSCAPE_4_REPEATS, false, 1, 8},
        {CQuickStartDlg::IDC_BLANK_PORTRAIT, true, 0, 0},     {CQuickStartDlg::IDC_BLANK_LANDSCAPE, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        ChooseInQuickStart(c.picture);
        ASSERT_NE(Doc(), nullptr);
        EXPECT_EQ(Doc()->m_fPaperHeight > Doc()->m_fPaperWidth, c.portrait);
        const auto areas = MusicAreas();
        ASSERT_EQ(int(areas.size()), c.tunes);
        for (CStaveArea* area : areas)
            EXPECT_EQ(area->GetStaveGroupCount(), c.lines);
        if (c.tunes > 0)
            TestSupport::SavePicture(View()->viewport()->grab().toImage(),
                                     QStringLiteral("app-template-%1").arg(c.picture));
        // An untitled score, named so in its tab: the first save asks for a name.
        EXPECT_TRUE(Doc()->GetPathName().isEmpty());
        EXPECT_TRUE(Title().startsWith(QStringLiteral("TalvaskerrPro"))) << Title().toStdString();
        EXPECT_EQ(Title(), Doc()->GetTitle());
        const size_t asked = ui().FileDialogs().size();
        EXPECT_TRUE(Command(ID_FILE_SAVE));
        ASSERT_EQ(ui().FileDialogs().size(), asked + 1);
        EXPECT_FALSE(ui().FileDialogs().back().request.open);
        EXPECT_TRUE(app->GetRecentFileList().Files().isEmpty());
        CloseAll();
    }
    // A recent file opens as itself.
    const QString reel = MakeScore(QStringLiteral("Reel.tqb"));
    app->AddToRecentFileList(reel);
    ChooseInQuickStart(0, QStringLiteral("Reel.tqb"));
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(Doc()->GetPathName(), reel);
    EXPECT_EQ(Title(), QStringLiteral("Reel.tqb"));
}

// A template is laid out as the program lays it out: opened, shown and saved
// untouched, it is written byte for byte as it was installed.
TEST_F(ShellTest, ATemplateSavedUntouchedKeepsEveryByte)
{
    InstallTemplates();
    const std::pair<int, const char*> templates[] = {
        {CQuickStartDlg::IDC_PORTRAIT_2, "2_Parts_Portrait.tqb"},
        {CQuickStartDlg::IDC_PORTRAIT_3X2, "3x2_Parts_Portrait.tqb"},
        {CQuickStartDlg::IDC_PORTRAIT_4, "4_Parts_Portrait.tqb"},
        {CQuickStartDlg::IDC_PORTRAIT_4_REPEATS, "4_Parts_Start_2ndTime_Portrait.tqb"},
        {CQuickStartDlg::IDC_LANDSCAPE_2, "2_Parts_Landscape.tqb"},
        {CQuickStartDlg::IDC_LANDSCAPE_3X2, "3x2_Parts_Landscape.tqb"},
        {CQuickStartDlg::IDC_LANDSCAPE_4, "4_Parts_Landscape.tqb"},
        {CQuickStartDlg::IDC_LANDSCAPE_4_REPEATS, "4_Parts_Start_2ndTime_Landscape.tqb"},
    };
    for (const auto& [picture, name] : templates) {
        SCOPED_TRACE(name);
        ChooseInQuickStart(picture);
        ASSERT_NE(Doc(), nullptr);
        View()->viewport()->grab();
        const QString saved = scoreDir.filePath(QLatin1String(name));
        ui().AnswerFileDialog(saved);
        ASSERT_TRUE(Command(ID_FILE_SAVE));
        QFile installed(Folders::Templates() + QLatin1String(name)), written(saved);
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly) && written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(installed.readAll() == written.readAll());
        CloseAll();
    }
}

// A title typed into a template's title box is printed whole: its tails,
// and all of a title too long for the box, which is drawn smaller to fit
// rather than wrapped onto a line the box cuts off. Cut tails or a lost
// line change the shape of the title's ink.
TEST_F(ShellTest, ATitleTypedIntoATemplateIsPrintedWhole)
{
    InstallTemplates();
    constexpr float kDpi = 200.0f;
    // The ink of a picture's dark pixels within a rectangle.
    const auto inkBox = [](const QImage& picture, const QRect& within) {
        QRect ink;
        for (int y = within.top(); y <= within.bottom(); ++y)
            for (int x = within.left(); x <= within.right(); ++x)
                if (qGray(picture.pixel(x, y)) < 160)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    };
    const auto sheet = [&](int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.setDotsPerMeterX(int(std::lround(kDpi / 0.0254f)));
        image.setDotsPerMeterY(int(std::lround(kDpi / 0.0254f)));
        image.fill(Qt::white);
        return image;
    };
    for (const QString& typed : {QStringLiteral("Quigley's Gypsy Jig"), QStringLiteral("Mrs Gordon's Highland Fling")}) {
        SCOPED_TRACE(typed.toStdString());
        CTextArea* title = TypeTemplateTitle(typed);
        ASSERT_NE(title, nullptr);
        const RectF music = MusicAreas().at(0)->m_rect;
        Click(At(music.x + music.width / 2.0f, music.y + 0.02f));  // the music area: the title is put down
        ASSERT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{MusicAreas().at(0)});
        ASSERT_EQ(title->GetText(), typed);
        TestSupport::SavePicture(View()->viewport()->grab().toImage(), QStringLiteral("app-template-title-") + typed.left(4));

        const RectF page = Doc()->GetPages().at(0)->GetRect();
        QImage printed = sheet(int(page.width * kDpi), int(page.height * kDpi));
        {
            QPrinter printer;
            QPainter painter(&printed);
            PrintInfo info;
            info.m_nCurPage = 1;
            View()->OnBeginPrinting(printer, info);
            View()->OnPrint(painter, info);
            View()->OnEndPrinting(info);
        }
        TestSupport::SavePicture(printed, QStringLiteral("app-template-title-printed-") + typed.left(4));
        const RectF inner = title->GetInnerRect();
        const QRect box(int(std::ceil(inner.x * kDpi)), int(std::ceil(inner.y * kDpi)),
                        int(inner.width * kDpi) - 1, int(inner.height * kDpi) - 1);
        const QRect ink = inkBox(printed, box);
        ASSERT_FALSE(ink.isEmpty());

        // The whole title on one line, drawn on its own, has the same shape.
        QImage whole = sheet(2000, 400);
        {
            QPainter painter(&whole);
            Graphics g(&painter, kDpi, kDpi, Graphics::Printing);
            g.DrawString(typed, title->DrawingFont(), title->EmSize(1.0f), 0xFF000000, RectF(0.1f, 0.1f, 0.0f, 0.0f),
                         TextAlign::Near, TextAlign::Near);
        }
        const QRect all = inkBox(whole, whole.rect());
        const double shape = double(ink.width()) / ink.height(), wholeShape = double(all.width()) / all.height();
        EXPECT_NEAR(shape / wholeShape, 1.0, 0.06);
        // Drawn smaller only as far as the box needs.
        EXPECT_GT(double(ink.height()) / all.height(), 0.7);
        CloseAll();
    }
}

TEST_F(ShellTest, TheQuickStartWorksFromTheKeyboard)
{
    const QString reel = MakeScore(QStringLiteral("Reel.tqb"));
    app->AddToRecentFileList(reel);
    const auto keyTo = [](QWidget* target, int key, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    };
    const auto pictureAt = [](QDialog& window, int id) {
        return window.findChild<QPushButton*>(QString::number(id));
    };
    // Enter with the focus on the dialog itself makes nothing; Tab moves a
    // mark from picture to picture; Enter on the recent list opens the
    // score chosen there.
    ui().AnswerDialog([&](ModalDialog& modal) {
        auto& dialog = dynamic_cast<CQuickStartDlg&>(modal);
        std::unique_ptr<QDialog> window = dialog.CreateWindow();
        window->show();
        window->activateWindow();
        Settle();
        window->setFocus();
        keyTo(window.get(), Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(dialog.EndCode(), 0);

        QPushButton* first = pictureAt(*window, CQuickStartDlg::IDC_PORTRAIT_2);
        QPushButton* second = pictureAt(*window, CQuickStartDlg::IDC_PORTRAIT_3X2);
        first->setFocus(Qt::TabFocusReason);
        const QImage before = second->grab().toImage();
        keyTo(first, Qt::Key_Tab);
        EXPECT_TRUE(second->hasFocus());
        const QImage marked = second->grab().toImage();
        TestSupport::SavePicture(marked, QStringLiteral("app-quick-start-focus"));
        // The mark runs round the picture's edge, where the dialog's ground was.
        const QPoint edges[] = {{1, marked.height() / 2}, {marked.width() / 2, 1}, {marked.width() - 2, 10}};
        for (QPoint at : edges)
            EXPECT_NE(marked.pixelColor(at), before.pixelColor(at)) << at.x() << "," << at.y();
        EXPECT_EQ(first->grab().toImage().pixelColor(1, first->height() / 2), before.pixelColor(1, marked.height() / 2));

        auto* list = window->findChild<QListWidget*>();
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentRow(0);
        keyTo(list, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_FALSE(window->isVisible());
        return dialog.EndCode();
    });
    frame->StartQuickStartTimer();
    frame->OnTimer(CMainFrame::kQuickStartTimer);
    Settle();
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(Doc()->GetPathName(), reel);
    CloseAll();

    // Enter on the picture with the mark makes its score.
    ui().AnswerDialog([&](ModalDialog& modal) {
        auto& dialog = dynamic_cast<CQuickStartDlg&>(modal);
        std::unique_ptr<QDialog> window = dialog.CreateWindow();
        window->show();
        QPushButton* blank = pictureAt(*window, CQuickStartDlg::IDC_BLANK_LANDSCAPE);
        blank->setFocus(Qt::TabFocusReason);
        keyTo(blank, Qt::Key_Enter, QStringLiteral("\r"));
        return dialog.EndCode();
    });
    frame->StartQuickStartTimer();
    frame->OnTimer(CMainFrame::kQuickStartTimer);
    Settle();
    ASSERT_NE(Doc(), nullptr);
    EXPECT_GT(Doc()->m_fPaperWidth, Doc()->m_fPaperHeight);
}

TEST_F(ShellTest, QuickStartNeverShowsWhileAScoreIsActive)
{
    // The timer offers it on its own while nothing is open.
    ui().AnswerDialog([](ModalDialog& modal) {
        auto& dialog = dynamic_cast<CQuickStartDlg&>(modal);
        dialog.OnInitDialog();
        dialog.OnPictureClicked(CQuickStartDlg::IDC_BLANK_PORTRAIT);
        return dialog.EndCode();
    });
    ASSERT_TRUE(WaitFor([this] { return Doc() != nullptr; }));
    ASSERT_EQ(ui().Dialogs().size(), 1u);

    // Another window (an error box) takes the focus and goes again: the
    // window system deactivates the tabs' area and its window, then
    // activates the area again, which then names no current window while
    // the score still shows.
    auto* area = frame->Window()->findChild<QMdiArea*>();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(area, &deactivate);
    QApplication::sendEvent(area->currentSubWindow(), &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(area, &activate);
    ASSERT_EQ(area->currentSubWindow(), nullptr);
    ASSERT_EQ(area->subWindowList().size(), 1);
    frame->StartQuickStartTimer();
    frame->OnTimer(CMainFrame::kQuickStartTimer);
    // The timer's own turn too, brought forward rather than waited for.
    QObject turnSeen;
    int turns = 0;
    QObject::connect(frame->m_pQuickStartTimer, &QTimer::timeout, &turnSeen, [&turns] { ++turns; });
    frame->m_pQuickStartTimer->setInterval(0);
    ASSERT_TRUE(WaitFor([&] { return turns > 0; }));
    frame->m_pQuickStartTimer->stop();
    EXPECT_EQ(ui().Dialogs().size(), 1u);
    ASSERT_NE(frame->GetActiveFrame(), nullptr);
    EXPECT_EQ(Doc(), &frame->GetActiveFrame()->GetDocument());
}

TEST_F(ShellTest, RecentDocumentsInTheApplicationMenuOpenAFile)
{
    const QString reel = MakeScore(QStringLiteral("Reel.tqb"));
    const QString jig = MakeScore(QStringLiteral("Jig.tqb"));
    app->AddToRecentFileList(reel);
    app->AddToRecentFileList(jig);

    frame->m_wndRibbonBar.OpenMainPanel();
    Settle();
    RibbonRecentFilesList* recent = frame->m_wndRibbonBar.GetMainPanel()->GetRecentFilesList();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->GetShownFiles(), (QStringList{jig, reel}));
    const QList<QToolButton*> entries = recent->findChildren<QToolButton*>();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1]->text(), QStringLiteral("&2 Reel.tqb"));
    entries[1]->click();
    Settle();
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(Doc()->GetPathName(), reel);
    EXPECT_EQ(app->GetRecentFileList().Files().front(), reel);
}

TEST_F(ShellTest, CloseClosesTheActiveScoreWithAllItsWindows)
{
    EXPECT_FALSE(app->UpdateCommand(ID_FILE_CLOSE).IsEnabled());  // nothing to close
    const QString reel = MakeScore(QStringLiteral("Reel.tqb"));
    const QString jig = MakeScore(QStringLiteral("Jig.tqb"));
    ASSERT_NE(app->OpenDocumentFile(reel), nullptr);
    ASSERT_NE(app->OpenDocumentFile(jig), nullptr);
    ASSERT_TRUE(Command(ID_WINDOW_NEW));
    ASSERT_EQ(frame->Frames().size(), 3u);

    // A changed score asks first; Cancel keeps it open.
    Doc()->SetModifiedFlag();
    ui().AnswerMessageBox(IDCANCEL);
    EXPECT_TRUE(Command(ID_FILE_CLOSE));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);
    EXPECT_EQ(frame->Frames().size(), 3u);

    ui().AnswerMessageBox(IDNO);
    EXPECT_TRUE(Command(ID_FILE_CLOSE));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui().MessageBoxes().size(), 2u);  // asked once for both windows
    ASSERT_EQ(frame->Frames().size(), 1u);
    ASSERT_EQ(app->GetDocTemplate()->Documents().size(), 1u);
    EXPECT_EQ(Doc()->GetPathName(), reel);
}

TEST_F(ShellTest, TabAndWindowTitleFollowSaveAs)
{
    ASSERT_TRUE(Command(ID_FILE_NEW));
    const QString untitled = Doc()->GetTitle();
    EXPECT_EQ(Title(), untitled);
    EXPECT_EQ(frame->Window()->windowTitle(), untitled + QStringLiteral(" - TalvaskerrPro"));

    ui().AnswerFileDialog(scoreDir.filePath(QStringLiteral("Reel.tqb")));
    ASSERT_TRUE(Command(ID_FILE_SAVE_AS));
    EXPECT_EQ(Title(), QStringLiteral("Reel.tqb"));
    EXPECT_EQ(frame->Window()->windowTitle(), QStringLiteral("Reel.tqb - TalvaskerrPro"));
}

// A score opened through a linked folder whose file is itself a link with
// ".." saves over the file the system opened, not a new file beside the
// folder's link.
TEST_F(ShellTest, SaveThroughALinkedFolderReplacesTheFileOpened)
{
    const QDir dir(scoreDir.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("real/deep")));
    const QString real = MakeScore(QStringLiteral("real/Reel.tqb"));
    ASSERT_EQ(::symlink("../Reel.tqb", QFile::encodeName(dir.filePath(QStringLiteral("real/deep/Reel.tqb"))).constData()), 0);
    ASSERT_EQ(::symlink("real/deep", QFile::encodeName(dir.filePath(QStringLiteral("Linked"))).constData()), 0);
    const QString opened = dir.filePath(QStringLiteral("Linked/Reel.tqb"));

    ui().AnswerFileDialog(opened);
    ASSERT_TRUE(Command(ID_FILE_OPEN));
    ASSERT_NE(Doc(), nullptr);
    const int pages = Doc()->GetPageCount();
    ASSERT_TRUE(Command(ID_INSERT_PAGE));
    ui().Clear();
    ASSERT_TRUE(Command(ID_FILE_SAVE));
    EXPECT_TRUE(ui().MessageBoxes().empty());
    EXPECT_FALSE(dir.exists(QStringLiteral("Reel.tqb")));
    CloseAll();

    CTalvaskerrProDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(real));
    EXPECT_EQ(saved.GetPageCount(), pages + 1);
}

TEST_F(ShellTest, WindowsDialogListsTheOpenScoresAndActivatesTheChosenOne)
{
    const QString reel = MakeScore(QStringLiteral("Reel.tqb"));
    const QString jig = MakeScore(QStringLiteral("Jig.tqb"));
    ASSERT_NE(app->OpenDocumentFile(reel), nullptr);
    ASSERT_NE(app->OpenDocumentFile(jig), nullptr);
    ASSERT_EQ(Doc()->GetPathName(), jig);

    ui().AnswerDialog([](ModalDialog& modal) {
        auto& dialog = dynamic_cast<CWindowsDlg&>(modal);
        std::unique_ptr<QDialog> window = dialog.CreateWindow();
        window->show();
        EXPECT_FALSE(window->windowFlags() & Qt::WindowContextHelpButtonHint);
        auto* list = window->findChild<QListWidget*>();
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(dialog.WindowNames(), (QStringList{QStringLiteral("Reel.tqb"), QStringLiteral("Jig.tqb")}));
        EXPECT_EQ(list->currentRow(), 1);  // the active one
        QStringList buttons;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            buttons << button->text();
        EXPECT_TRUE(buttons.contains(QStringLiteral("&Activate")));
        EXPECT_TRUE(buttons.contains(QStringLiteral("&Save")));
        EXPECT_TRUE(buttons.contains(QStringLiteral("&Close Window(s)")));
        EXPECT_FALSE(buttons.contains(QStringLiteral("&Help")));
        list->setCurrentRow(0);
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("&Activate"))
                button->click();
        return dialog.EndCode();
    });
    ASSERT_TRUE(Command(ID_WINDOW_MANAGER));
    ASSERT_EQ(ui().Dialogs().size(), 1u);
    EXPECT_EQ(ui().Dialogs()[0].answer, IDOK);
    EXPECT_EQ(Doc()->GetPathName(), reel);
    EXPECT_EQ(Hooks::ActiveView(), View());

    // Close Window closes the chosen window; the list keeps the others.
    ui().AnswerDialog([](ModalDialog& modal) {
        auto& dialog = dynamic_cast<CWindowsDlg&>(modal);
        dialog.OnInitDialog();
        dialog.OnCloseWindows({0});
        EXPECT_EQ(dialog.WindowNames(), QStringList{QStringLiteral("Jig.tqb")});
        return IDCANCEL;
    });
    ASSERT_TRUE(Command(ID_WINDOW_MANAGER));
    ASSERT_EQ(frame->Frames().size(), 1u);
    EXPECT_EQ(Doc()->GetPathName(), jig);
}

TEST_F(ShellTest, NewWindowShowsTheSameScoreTwiceAndAnEditShowsInBoth)
{
    EXPECT_FALSE(app->UpdateCommand(ID_WINDOW_NEW).IsEnabled());
    ui().AnswerFileDialog(MakeScore(QStringLiteral("Reel.tqb")));
    ASSERT_TRUE(Command(ID_FILE_OPEN));
    ASSERT_NE(Doc(), nullptr);
    ASSERT_TRUE(Command(ID_INSERT_PAGE));  // the saved score has no page yet
    CChildFrame* first = frame->GetActiveFrame();
    CTalvaskerrProView* firstView = View();
    ASSERT_TRUE(Command(ID_WINDOW_NEW));
    CChildFrame* second = frame->GetActiveFrame();
    ASSERT_NE(second, first);
    EXPECT_EQ(&second->GetDocument(), &first->GetDocument());
    EXPECT_EQ(app->GetDocTemplate()->Documents().size(), 1u);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Reel.tqb:1"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Reel.tqb:2"));
    EXPECT_NE(View(), firstView);
    EXPECT_EQ(Hooks::ActiveView(), View());

    // A music area drawn in the second window shows in the first.
    const QImage before = firstView->viewport()->grab().toImage();
    ASSERT_EQ(Doc()->GetPageCount(), 1);
    const RectF inner = Doc()->GetPages()[0]->GetInnerRect();
    ASSERT_NE(DrawMusicArea(RectF(inner.x + 0.3f, inner.y + 0.5f, 5.0f, 2.0f)), nullptr);
    ASSERT_TRUE(Command(ID_NEXT_PANE));  // F6: the other window
    ASSERT_EQ(frame->GetActiveFrame(), first);
    EXPECT_EQ(Hooks::ActiveView(), firstView);
    EXPECT_NE(firstView->viewport()->grab().toImage(), before);

    // A text area drawn in the second window is typed in place in the first.
    ASSERT_TRUE(Command(ID_NEXT_PANE));
    ASSERT_EQ(frame->GetActiveFrame(), second);
    const RectF band(inner.x + 1.0f, inner.y + 3.0f, 3.0f, 0.6f);
    ASSERT_TRUE(Command(ID_INSERT_TEXT));
    Drag(At(band.x, band.y), At(band.right(), band.bottom()));
    ASSERT_TRUE(Command(ID_NEXT_PANE));
    ASSERT_EQ(frame->GetActiveFrame(), first);
    Click(At(band.x + 0.5f, band.y + 0.3f));
    const auto shownEdits = [](CTalvaskerrProView* view) {
        int shown = 0;
        for (QTextEdit* edit : view->viewport()->findChildren<QTextEdit*>())
            shown += edit->isVisibleTo(view->viewport());
        return shown;
    };
    EXPECT_EQ(shownEdits(firstView), 1);

    // A page added in one window is in reach of the other's scroll bar.
    const int reach = second->GetActiveView()->verticalScrollBar()->maximum();
    ASSERT_TRUE(Command(ID_INSERT_PAGE));
    EXPECT_GT(second->GetActiveView()->verticalScrollBar()->maximum(), reach);

    // Closing one window leaves the score open in the other without asking.
    ASSERT_TRUE(Doc()->IsModified());
    EXPECT_TRUE(first->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ui().MessageBoxes().empty());
    ASSERT_EQ(frame->Frames().size(), 1u);
    EXPECT_EQ(frame->Frames()[0], second);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Reel.tqb"));
    EXPECT_EQ(app->GetDocTemplate()->Documents().size(), 1u);
}

// A text area's editor lives in a window on its own score. Another score's
// window in use gets none when a text area of the score behind is made or
// moved (as an import or a layout of that score does).
TEST_F(ShellTest, AnotherScoresTextAreaKeepsItsEditorInItsOwnWindow)
{
    ui().AnswerFileDialog(MakeScore(QStringLiteral("Jig.tqb")));
    ASSERT_TRUE(Command(ID_FILE_OPEN));
    ASSERT_TRUE(Command(ID_INSERT_PAGE));
    CTalvaskerrProView* jigView = View();
    CTunePage* jigPage = Doc()->GetPages().at(0);
    ui().AnswerFileDialog(MakeScore(QStringLiteral("Reel.tqb")));
    ASSERT_TRUE(Command(ID_FILE_OPEN));
    ASSERT_TRUE(Command(ID_INSERT_PAGE));
    CTalvaskerrProView* reelView = View();
    ASSERT_NE(reelView, jigView);
    // The score in use shown larger, so that its places differ from the Jig's.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(frame->ZoomSlider(), &end);
    Settle();
    ASSERT_FLOAT_EQ(reelView->m_fZoom, 3.0f);
    ASSERT_TRUE(Editors(reelView).isEmpty());
    ASSERT_TRUE(Editors(jigView).isEmpty());

    auto* title = new CTextArea;
    title->m_strText = QStringLiteral("Jig");
    jigPage->AddChild(title, false);
    const RectF inner = jigPage->GetInnerRect();
    title->SetRect(inner.x + 1.0f, inner.y + 0.5f, 3.0f, 0.6f);
    EXPECT_TRUE(Editors(reelView).isEmpty());
    ASSERT_EQ(Editors(jigView).size(), 1);
    QTextEdit* editor = Editors(jigView)[0];
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Jig"));
    EXPECT_EQ(editor->geometry(), InnerOn(jigView, title));

    title->SetRect(inner.x + 2.0f, inner.y + 1.5f, 3.0f, 0.6f);
    EXPECT_TRUE(Editors(reelView).isEmpty());
    EXPECT_EQ(editor->geometry(), InnerOn(jigView, title));
    EXPECT_EQ(View(), reelView);

    // Back on the Jig, the title is typed in where it shows.
    ASSERT_TRUE(Command(ID_NEXT_PANE));
    ASSERT_EQ(View(), jigView);
    Click(At(inner.x + 2.5f, inner.y + 1.8f));
    EXPECT_TRUE(title->IsSelected());
    EXPECT_TRUE(editor->isVisibleTo(jigView->viewport()));
    Key(Qt::Key_End);
    Type(QStringLiteral(" Tune"));
    EXPECT_EQ(title->GetText(), QStringLiteral("Jig Tune"));
}

// With two windows on one score, an editor stays in the window it was made
// in, placed as that window shows its area, while the other window zooms;
// selected in the other window it is made again there.
TEST_F(ShellTest, ATextEditorKeepsItsPlaceInItsWindowWhileAnotherWindowOnTheScoreZooms)
{
    ui().AnswerFileDialog(MakeScore(QStringLiteral("Reel.tqb")));
    ASSERT_TRUE(Command(ID_FILE_OPEN));
    ASSERT_TRUE(Command(ID_INSERT_PAGE));
    CTalvaskerrProView* firstView = View();
    const RectF inner = Doc()->GetPages().at(0)->GetInnerRect();
    CTextArea* title = DrawTitle(RectF(inner.x + 1.0f, inner.y + 0.5f, 3.0f, 0.6f), QStringLiteral("Reel"));
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(Editors(firstView).size(), 1);
    QTextEdit* editor = Editors(firstView)[0];
    ASSERT_EQ(editor->geometry(), InnerOn(firstView, title));

    ASSERT_TRUE(Command(ID_WINDOW_NEW));
    CTalvaskerrProView* secondView = View();
    ASSERT_NE(secondView, firstView);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(frame->ZoomSlider(), &end);
    Settle();
    ASSERT_FLOAT_EQ(secondView->m_fZoom, 3.0f);
    ASSERT_NE(InnerOn(secondView, title), InnerOn(firstView, title));
    EXPECT_TRUE(Editors(secondView).isEmpty());
    EXPECT_EQ(editor->geometry(), InnerOn(firstView, title));

    // Selected in the second window, the title is typed in there.
    Click(At(inner.x + 1.5f, inner.y + 0.8f));
    ASSERT_TRUE(title->IsSelected());
    ASSERT_EQ(Editors(secondView).size(), 1);
    EXPECT_EQ(Editors(secondView)[0]->geometry(), InnerOn(secondView, title));
    Key(Qt::Key_End);
    Type(QStringLiteral(" Tune"));
    EXPECT_EQ(title->GetText(), QStringLiteral("Reel Tune"));
}

TEST_F(ShellTest, F1AndHelpOpenTheUserGuideInTheBrowserOrElseInAWindowOfTheProgram)
{
    QStringList opened;
    bool browser = true;
    frame->m_openInBrowser = [&](const QString& url) {
        opened << url;
        return browser;
    };
    const QString guide = Folders::SharedData() + QStringLiteral("Help/TalvaskerrPro.html");
    QDir(Folders::SharedData() + QStringLiteral("Help")).removeRecursively();
    ASSERT_TRUE(Command(ID_HELP_FILE));
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);  // no guide installed: said so
    EXPECT_TRUE(ui().MessageBoxes()[0].text.contains(QStringLiteral("help file")));

    // The guide as the installer lays it out, with its pictures.
    QDir().mkpath(Folders::SharedData() + QStringLiteral("Help"));
    const QDir shipped(QStringLiteral(TVQ_SOURCE_DIR "/data/help"));
    for (const QString& name : shipped.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), Folders::SharedData() + QStringLiteral("Help/") + name));
    ASSERT_TRUE(Command(ID_HELP_FILE));
    Key(Qt::Key_F1);
    const QString url = QUrl::fromLocalFile(guide).toString();
    EXPECT_EQ(opened, (QStringList{url, url}));
    EXPECT_EQ(frame->GetGuideWindow(), nullptr);

    // No browser on the desktop: the program shows the guide itself.
    browser = false;
    Key(Qt::Key_F1);
    GuideWindow* window = frame->GetGuideWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("TalvaskerrPro user guide"));
    QTextBrowser* page = window->Browser();
    EXPECT_EQ(page->source(), QUrl(url));
    // Its pictures are there to be seen.
    const QStringList pictures = shipped.entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_FALSE(pictures.isEmpty());
    for (const QString& name : pictures) {
        EXPECT_TRUE(page->toHtml().contains(name)) << name.toStdString();
        const QVariant picture = page->document()->resource(QTextDocument::ImageResource, QUrl(name));
        EXPECT_FALSE(picture.value<QImage>().isNull() && picture.value<QPixmap>().isNull()) << name.toStdString();
    }
    TestSupport::SavePicture(window->grab().toImage(), QStringLiteral("app-guide-window"));
    // Asked again, the same window comes forward.
    ASSERT_TRUE(Command(ID_HELP_FILE));
    EXPECT_EQ(frame->GetGuideWindow(), window);
    window->close();
    QDir(Folders::SharedData() + QStringLiteral("Help")).removeRecursively();
}

TEST_F(ShellTest, F1OnTheQuickStartOpensTheUserGuide)
{
    QDir().mkpath(Folders::SharedData() + QStringLiteral("Help"));
    const QDir shipped(QStringLiteral(TVQ_SOURCE_DIR "/data/help"));
    for (const QString& name : shipped.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), Folders::SharedData() + QStringLiteral("Help/") + name));
    const QString url = QUrl::fromLocalFile(Folders::SharedData() + QStringLiteral("Help/TalvaskerrPro.html")).toString();
    QStringList opened;
    bool browser = true;
    frame->m_openInBrowser = [&](const QString& page) {
        opened << page;
        return browser;
    };
    GuideWindow* guide = nullptr;
    ui().AnswerDialog([&](ModalDialog& modal) {
        auto& dialog = dynamic_cast<CQuickStartDlg&>(modal);
        std::unique_ptr<QDialog> window = dialog.CreateWindow();
        window->setWindowModality(Qt::ApplicationModal);  // as it runs
        window->show();
        window->activateWindow();
        Settle();
        // F1 as the keyboard gives it, to the dialog's shortcuts first.
        const auto f1 = [&] { qt_sendShortcutOverrideEvent(window->windowHandle(), 0, Qt::Key_F1, Qt::NoModifier); };
        f1();
        EXPECT_EQ(opened, QStringList{url});
        // Without a browser the guide is a window of the dialog, to be read
        // while the dialog waits.
        browser = false;
        f1();
        guide = frame->GetGuideWindow();
        EXPECT_TRUE(guide && guide->isVisible());
        EXPECT_TRUE(guide && guide->parentWidget() == window.get());
        dialog.OnCancel();
        return dialog.EndCode();
    });
    frame->StartQuickStartTimer();
    frame->OnTimer(CMainFrame::kQuickStartTimer);
    Settle();
    ASSERT_EQ(ui().Dialogs().size(), 1u);
    EXPECT_EQ(frame->GetGuideWindow(), nullptr);  // gone with the dialog
    QDir(Folders::SharedData() + QStringLiteral("Help")).removeRecursively();
}

TEST_F(ShellTest, TheWebsiteLinkStaysClickableUnderThePointer)
{
    QStringList opened;
    frame->m_openUrl = [&](const QString& url) { opened << url; };
    QLabel* link = frame->WebsiteLink();
    ASSERT_TRUE(link->isVisible());
    // Over the link's text, as the pointer comes to it and clicks.
    const QPoint at = link->mapTo(frame->Window(), link->contentsRect().center() -
                                                       QPoint(link->contentsRect().width() / 2 - 20, 0));
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(frame->Window()->mapToGlobal(at)), button, held,
                          Qt::NoModifier);
        QGuiApplication::sendEvent(Window(), &event);
        Settle();
    };
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(link->isVisible());
    EXPECT_TRUE(frame->StatusBar()->currentMessage().isEmpty());
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(opened, QStringList{CMainFrame::kWebsite});
}

TEST_F(ShellTest, TheWindowTitleLetsGoOfTheLastScoreClosed)
{
    const QString reel = MakeScore(QStringLiteral("Reel.tqb"));
    const QString jig = MakeScore(QStringLiteral("Jig.tqb"));
    ASSERT_NE(app->OpenDocumentFile(reel), nullptr);
    ASSERT_NE(app->OpenDocumentFile(jig), nullptr);
    ASSERT_EQ(frame->Window()->windowTitle(), QStringLiteral("Jig.tqb - TalvaskerrPro"));
    ASSERT_TRUE(Command(ID_FILE_CLOSE));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Settle();
    EXPECT_EQ(frame->Window()->windowTitle(), QStringLiteral("Reel.tqb - TalvaskerrPro"));
    ASSERT_TRUE(Command(ID_FILE_CLOSE));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Settle();
    ASSERT_EQ(Doc(), nullptr);
    EXPECT_EQ(frame->Window()->windowTitle(), QStringLiteral("TalvaskerrPro"));
}

TEST_F(ShellTest, AnUntouchedNewScoreClosesWithoutAsking)
{
    InstallTemplates();
    // A blank page and a template from the quick start, and a blank score
    // from New: nobody changed them, so nothing asks to save them.
    const auto closeWithoutAsking = [this] {
        ASSERT_NE(Doc(), nullptr);
        EXPECT_FALSE(Doc()->IsModified());
        ASSERT_TRUE(Command(ID_FILE_CLOSE));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settle();
        EXPECT_EQ(Doc(), nullptr);
        EXPECT_TRUE(ui().MessageBoxes().empty());
    };
    ChooseInQuickStart(CQuickStartDlg::IDC_BLANK_PORTRAIT);
    closeWithoutAsking();
    ChooseInQuickStart(CQuickStartDlg::IDC_LANDSCAPE_4);
    closeWithoutAsking();
    app->m_nPaperPreference = 1;
    ASSERT_TRUE(Command(ID_FILE_NEW));
    app->m_nPaperPreference = 0;
    closeWithoutAsking();

    // Once a page is added, ending the program asks; an untouched template
    // lets it end.
    ChooseInQuickStart(CQuickStartDlg::IDC_PORTRAIT_2);
    ASSERT_TRUE(Command(ID_INSERT_PAGE));
    ui().AnswerMessageBox(IDCANCEL);
    ASSERT_TRUE(Command(ID_APP_EXIT));
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);
    EXPECT_TRUE(frame->Window()->isVisible());
    ui().AnswerMessageBox(IDNO);
    ASSERT_TRUE(Command(ID_FILE_CLOSE));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ChooseInQuickStart(CQuickStartDlg::IDC_PORTRAIT_2);
    ASSERT_TRUE(Command(ID_APP_EXIT));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui().MessageBoxes().size(), 2u);
    EXPECT_FALSE(frame->Window()->isVisible());
    EXPECT_TRUE(app->GetDocTemplate()->Documents().empty());
}

TEST_F(ShellTest, FileDialogsProposeWhatTheScoreAndItsFilesAreCalled)
{
    // The BWW import asks for Bagpipe Music Writer files by that name.
    ui().CancelFileDialog();
    ASSERT_TRUE(Command(ID_IMPORT_BWW));
    ASSERT_EQ(ui().FileDialogs().size(), 1u);
    EXPECT_EQ(ui().FileDialogs()[0].request.filter,
              QStringLiteral("Bagpipe Music Writer files (*.bww;*.bmw)|*.bww;*.bmw||"));

    // Printing to a file proposes the score's name beside it.
    CTalvaskerrProDoc reel;
    reel.AddPage(0);
    OpenWritten(reel, QStringLiteral("Reel.tqb"));
    QString proposed, docName;
    ui().AnswerDialog([&](ModalDialog& modal) {
        auto& dialog = dynamic_cast<PrintDialog&>(modal);
        proposed = dialog.GetPrinter()->outputFileName();
        docName = dialog.GetPrinter()->docName();
        return IDCANCEL;
    });
    ASSERT_TRUE(Command(ID_FILE_PRINT));
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        EXPECT_EQ(proposed, scoreDir.filePath(QStringLiteral("Reel.pdf")));
    }
    EXPECT_EQ(docName, QStringLiteral("Reel.tqb"));
}

TEST_F(ShellTest, SaveAsProposesTheScoresOwnNameAndFolderOrANewScoresTitle)
{
    InstallTemplates();
    CTextArea* title = TypeTemplateTitle(QStringLiteral("Quigley Jig"));
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->GetText(), QStringLiteral("Quigley Jig"));

    // A new score is proposed under its title, in the scores folder.
    const QString scores = app->GetSettingsFolder(SettingNames::kUserTQB);
    const QString saved = scoreDir.filePath(QStringLiteral("Quigley Jig.tqb"));
    ui().AnswerFileDialog(saved);
    ASSERT_TRUE(Command(ID_FILE_SAVE_AS));
    ASSERT_EQ(ui().FileDialogs().size(), 1u);
    EXPECT_EQ(ui().FileDialogs()[0].request.fileName, QStringLiteral("Quigley Jig.tqb"));
    EXPECT_EQ(ui().FileDialogs()[0].request.initialFolder, scores);

    // Another score opened from another folder moves the last folder on;
    // the first score is still proposed under its own name in its own.
    QDir(scoreDir.path()).mkdir(QStringLiteral("other"));
    CTalvaskerrProDoc reel;
    reel.AddPage(0);
    OpenWritten(reel, QStringLiteral("other/Reel.tqb"));
    ASSERT_TRUE(app->GetSettingsFolder(SettingNames::kUserTQB).endsWith(QStringLiteral("other/")));
    ASSERT_NE(app->OpenDocumentFile(saved), nullptr);  // in front again
    ui().CancelFileDialog();
    ASSERT_TRUE(Command(ID_FILE_SAVE_AS));
    ASSERT_EQ(ui().FileDialogs().size(), 3u);
    EXPECT_EQ(ui().FileDialogs()[2].request.fileName, QStringLiteral("Quigley Jig.tqb"));
    EXPECT_EQ(ui().FileDialogs()[2].request.initialFolder, scoreDir.path() + QLatin1Char('/'));
}

TEST_F(ShellTest, LoadTunesZoomedToPageWidthAlsoForScoresFromTheCommandLineOrHandedOver)
{
    CTalvaskerrProDoc written;
    written.AddPage(0);
    const QString reel = scoreDir.filePath(QStringLiteral("Reel.tqb"));
    const QString jig = scoreDir.filePath(QStringLiteral("Jig.tqb"));
    ASSERT_TRUE(written.OnSaveDocument(reel));
    ASSERT_TRUE(QFile::copy(reel, jig));
    const auto fitted = [this] {
        return std::clamp(float(View()->viewport()->width()) / (View()->GetDpiX() * Doc()->m_fPaperWidth),
                          CTalvaskerrProView::kMinZoom, CTalvaskerrProView::kMaxZoom);
    };

    // The program started again with a score on its command line, as a
    // double-click on the file starts it.
    app.reset();
    frame = nullptr;
    SettingsKey().SetDword(QStringLiteral("Autozoom"), 1);
    app = MakeAppWithMainFrame(frame);
    ASSERT_TRUE(app->InitInstance({reel}));
    Settle();
    ASSERT_TRUE(frame->m_bAutoZoom);
    ASSERT_NE(View(), nullptr);
    EXPECT_NEAR(View()->m_fZoom, fitted(), 0.01f);
    EXPECT_EQ(frame->ZoomPane()->text(), QStringLiteral("%1%").arg(int(View()->m_fZoom * 100.0f)));

    // A double-click on another score while the program runs hands it over.
    app->OnOpenRequested(jig);
    ASSERT_TRUE(WaitFor([&] { return Doc() && Doc()->GetPathName() == jig; }));
    Settle();
    EXPECT_NEAR(View()->m_fZoom, fitted(), 0.01f);
}

TEST_F(ShellTest, ScoreDroppedOnTheWindowOpensAndTheWindowHasTheProgramsIcon)
{
    EXPECT_FALSE(frame->Window()->windowIcon().isNull());
    const QString reel = MakeScore(QStringLiteral("Reel.tqb"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(reel)});
    const QPointF centre = QRectF(frame->Window()->rect()).center();
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(Window(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(Window(), &move);
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(Window(), &drop);
    Settle();
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(Doc()->GetPathName(), reel);
    EXPECT_EQ(Title(), QStringLiteral("Reel.tqb"));
}

// Whatever no score file can be reaches the program by other roads than the
// file dialog too: dropped on the window, handed over by a second copy, and
// through the dialogs of Open and the two imports. A pipe (which another
// program would feed), a folder and a file far larger than any score are
// each refused at once with the damaged file's message, and the program
// goes on with the scores it has.
TEST_F(ShellTest, WhatIsNoScoreFileIsRefusedWithAWordOnEveryRoad)
{
    const QString reel = MakeScore(QStringLiteral("Reel.tqb"));
    QFile reelFile(reel);
    ASSERT_TRUE(reelFile.open(QIODevice::ReadOnly));
    TestSupport::FedPipe pipe(scoreDir.filePath(QStringLiteral("pipe.tqb")), reelFile.readAll());
    ASSERT_TRUE(pipe.IsValid());
    const QString huge = scoreDir.filePath(QStringLiteral("huge.tqb"));
    ASSERT_TRUE(TestSupport::MakeSparseFile(huge, 3LL << 30));
    const QString folder = scoreDir.filePath(QStringLiteral("folder.bww"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString tooLarge = QStringLiteral("it is larger than 64 MB, far larger than any file of its kind");

    auto drop = [&](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPointF centre = QRectF(frame->Window()->rect()).center();
        QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QGuiApplication::sendEvent(Window(), &enter);
        QDropEvent event(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QGuiApplication::sendEvent(Window(), &event);
    };
    const struct {
        const char* road;
        std::function<void()> take;
        QString path, reason;
    } roads[] = {
        {"dropped", [&] { drop(pipe.Path()); }, pipe.Path(), QStringLiteral("it is a pipe, not a file")},
        {"handed over", [&] { app->OnOpenRequested(huge); }, huge, tooLarge},
        {"opened",
         [&] {
             ui().AnswerFileDialog(huge);
             Command(ID_FILE_OPEN);
         },
         huge, tooLarge},
        {"imported as a version-2 score",
         [&] {
             ui().AnswerFileDialog(pipe.Path());
             Command(ID_IMPORT_VERSION2);
             View()->viewport()->grab();  // the first paint reads the file
         },
         pipe.Path(), QStringLiteral("it is a pipe, not a file")},
        {"imported from BWW",
         [&] {
             ui().AnswerFileDialog(folder);
             Command(ID_IMPORT_BWW);
             View()->viewport()->grab();
         },
         folder, QStringLiteral("it is a folder, not a file")},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        ui().Clear();
        road.take();
        Settle();
        ASSERT_EQ(ui().MessageBoxes().size(), 1u);
        EXPECT_EQ(ui().MessageBoxes()[0].text, Document::DamagedFileText(road.path, road.reason));
        CloseAll();
    }
    // The program goes on: the good score still opens.
    ui().Clear();
    app->OnOpenRequested(reel);
    Settle();
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(Doc()->GetPathName(), reel);
    EXPECT_TRUE(ui().MessageBoxes().empty());
}

}  // namespace
