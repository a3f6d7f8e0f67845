#pragma once
// End-to-end tests on the real application object and the real main frame,
// offscreen: the shipped movement definitions in an in-memory store (so the
// palettes are the ones a piper gets), a scripted ui, the manual sound driver,
// and helpers that drive the program only as a user does: commands (run only
// while their update handler enables them, as the ribbon does), gallery
// items, keys and pointer events. Pointer events go to the main window and
// reach whatever widget lies under the pointer, as real ones do; a hover is
// a move with no button held.

#include "AppFixture.h"

#include "app/ChildFrame.h"
#include "app/ContextMenuManager.h"
#include "app/MainFrame.h"
#include "app/RibbonGallery.h"
#include "document/CommandIds.h"
#include "model/BarEx.h"
#include "model/MovementDefinitions.h"
#include "model/NoteEx.h"
#include "model/StaveArea.h"
#include "model/TunePage.h"
#include "platform/Folders.h"
#include "view/TalvaskerrProView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

// Qt's GUI library offers this for key input that does not come from the
// window system: the window's shortcuts see the key first, as they see a
// keyboard's. True when a shortcut took it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

class RealAppTest : public AppTest {
protected:
    // A popup menu the program showed: its name and where.
    struct Popup {
        QString name;
        QPoint screen;
    };

    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(TestSupport::RegisterBuildFonts());
        MovementDefinitions definitions;
        ASSERT_TRUE(definitions.Load(QStringLiteral(TVQ_SOURCE_DIR "/data/movements.json")))
            << definitions.Error().toStdString();
        ASSERT_GT(definitions.ImportInto(registry), 0);
        CContextMenuManager::SetChooser([this](QMenu& menu, QPoint screen) {
            popups.push_back({menu.title(), screen});
            return 0;
        });
        app = MakeAppWithMainFrame(frame);
        ASSERT_TRUE(app->InitInstance({}));
        ASSERT_NE(frame, nullptr);
        frame->Window()->showNormal();  // room for a page at 200 per cent
        frame->Window()->resize(1800, 1200);
        Settle();
    }
    void TearDown() override
    {
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        app.reset();
        CContextMenuManager::SetChooser(nullptr);
        g_nAppLook = CMainFrame::kDefaultAppLook;
        g_bTuneLocked = false;
        AppTest::TearDown();
    }

    // How far a picture's ink stands out from its ground (the colour at its
    // top-left corner), in lightness from 0 to 255.
    static int InkContrast(const QImage& picture)
    {
        const int ground = picture.pixelColor(1, 1).lightness();
        int contrast = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                contrast = std::max(contrast, std::abs(picture.pixelColor(x, y).lightness() - ground));
        return contrast;
    }

    // ---- Scores written for a test ----
    // A new page of the score with a music area over a rectangle, laid out
    // as a new area is.
    static CStaveArea* AddMusicArea(CTalvaskerrProDoc& written, const RectF& r)
    {
        CTunePage* page = written.AddPage(written.GetPageCount());
        auto* music = new CStaveArea;
        page->AddChild(music, false);
        music->SetRect(r);
        music->InitLayout();
        return music;
    }
    // A crotchet put into a bar, x inches right of the bar's left edge, on
    // the row of a pitch.
    static CNoteEx* AddCrotchet(CBarEx* bar, float x, int pitch)
    {
        auto* note = new CNoteEx(CNoteEx::Crotchet);
        const RectF r = bar->GetRect();
        note->SetRect(RectF(r.x + x, r.y, 0.156f, r.height));
        bar->AddChild(note, false);
        bar->PlaceNote(note, r.x + x, r.y);
        note->m_nStavePosition = pitch;
        return note;
    }
    // The single notes of a bar, in the bar's order.
    static std::vector<CNoteEx*> NotesOf(const CBarEx* bar)
    {
        std::vector<CNoteEx*> notes;
        for (CTVQObj* child : bar->GetChildren())
            if (auto* note = dynamic_cast<CNoteEx*>(child))
                notes.push_back(note);
        return notes;
    }
    // Saves a score written in code and opens it with the Open command.
    void OpenWritten(CTalvaskerrProDoc& written, const QString& name)
    {
        const QString path = scoreDir.filePath(name);
        ASSERT_TRUE(written.OnSaveDocument(path));
        ui().AnswerFileDialog(path);
        ASSERT_TRUE(Command(ID_FILE_OPEN));
        ASSERT_TRUE(WaitFor([this] { return View() != nullptr && Doc()->GetPageCount() > 0; }));
        Settle();
    }

    // ---- Commands ----
    // Runs a command as the ribbon does: only while it is enabled. False when
    // it is disabled or nothing handles it.
    bool Command(int id)
    {
        if (!app->UpdateCommand(id).IsEnabled())
            return false;
        const bool handled = app->RouteCommand(id);
        Settle();
        return handled;
    }
    // Picks an item from a palette gallery's drop-down as a user clicks it.
    bool ChooseGalleryItem(RibbonGallery* gallery, int item)
    {
        QWidget* popup = gallery ? gallery->ShowPopup() : nullptr;
        if (!popup)
            return false;
        const QList<QAbstractButton*> buttons = popup->findChildren<QAbstractButton*>();
        if (item < 0 || item >= buttons.size() || !buttons[item]->isEnabled())
            return false;
        buttons[item]->click();
        Settle();
        return true;
    }
    // The combined palette index of a movement by its palette and name; -1 for none.
    int PaletteIndex(const QString& name, int palette) const
    {
        const int first[] = {0, frame->m_nNotesCount, frame->m_nNotesCount + frame->m_nDoublingsCount,
                             frame->m_nNotesCount + frame->m_nDoublingsCount + frame->m_nEmbellishmentsCount,
                             int(frame->m_pPalettes->m_buttons.size())};
        for (int i = first[palette]; i < first[palette + 1]; ++i)
            if (frame->m_pPalettes->m_buttons[size_t(i)].m_strName == name)
                return i - first[palette];
        return -1;
    }

    // ---- The active score ----
    CTalvaskerrProView* View() const { return frame->GetActiveView(); }
    CTalvaskerrProDoc* Doc() const { return frame->GetActiveScoreDocument(); }
    // A page point (inches) in client pixels of the active view.
    QPoint At(PointF page) const { return View()->PageToDevice(page); }
    QPoint At(float x, float y) const { return At(PointF(x, y)); }

    // Where the screen last showed a note's head.
    QPoint HeadOf(const CNoteEx* note) const
    {
        const RectF head = note->m_headRect;
        return At(head.x + head.width / 2.0f, head.y + head.height / 2.0f);
    }

    // ---- Pointer and keys ----
    // Client points are the active view's; the events go to the main window.
    void Hover(QPoint client) { Mouse(QEvent::MouseMove, client, Qt::NoButton); }
    void Press(QPoint client, Qt::MouseButton button = Qt::LeftButton) { Mouse(QEvent::MouseButtonPress, client, button); }
    void Release(QPoint client, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonRelease, client, button);
    }
    void Click(QPoint client, Qt::MouseButton button = Qt::LeftButton)
    {
        Press(client, button);
        Release(client, button);
    }
    // Press, move with the button held in a few steps, release.
    void Drag(QPoint from, QPoint to)
    {
        Hover(from);
        Press(from);
        for (int step = 1; step <= 4; ++step)
            Mouse(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton);
        Release(to);
    }
    // A click on a point of any widget of the main window (a tab, a button),
    // sent to the window as the pointer's press and release.
    void ClickOn(QWidget* widget, QPoint at)
    {
        const QPointF local = QPointF(widget->mapTo(frame->Window(), at));
        const QPointF global = QPointF(widget->mapToGlobal(at));
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
            QGuiApplication::sendEvent(Window(), &event);
        }
        Settle();
    }
    // A click in the bar's empty right-hand part, on its middle line.
    void ClickBar(const CBarEx* bar)
    {
        const RectF inner = bar->GetInnerRect();
        Click(At(inner.right() - 0.15f, inner.y + inner.height / 2.0f));
    }
    // A key as the keyboard sends it: the window's shortcuts (the main
    // frame's accelerators) see it first, else it goes to the widget with
    // the focus.
    void Key(int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        if (!qt_sendShortcutOverrideEvent(Window(), 0, key, mods, text)) {
            QKeyEvent press(QEvent::KeyPress, key, mods, text);
            QGuiApplication::sendEvent(Window(), &press);
        }
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QGuiApplication::sendEvent(Window(), &release);
        Settle();
    }
    // Letters, and other characters by their own key (Qt's key codes of
    // printable ASCII characters are their codes).
    void Type(const QString& text)
    {
        for (QChar c : text)
            Key(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : int(c.unicode()), QString(c));
    }
    // The pointer's shape over the active view.
    Qt::CursorShape Cursor() const { return View()->viewport()->cursor().shape(); }

    QWindow* Window() const { return frame->Window()->windowHandle(); }
    // Events waiting are handled and the ribbon shows the commands' states,
    // as it does whenever the program is idle.
    void Settle()
    {
        QApplication::processEvents();
        // Windows closed go, as they do once the event loop has them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame->m_wndRibbonBar.UpdateCommandUI();
    }
    // Lets the event loop run until the condition holds or the time is up
    // (by default a bound only a fault reaches, also on a loaded machine).
    bool WaitFor(const std::function<bool()>& condition, int ms = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        Settle();
        while (!condition() && timer.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            Settle();
        }
        return condition();
    }

    std::unique_ptr<CTalvaskerrProApp> app;
    CMainFrame* frame = nullptr;
    std::vector<Popup> popups;
    Qt::MouseButtons held;

private:
    void Mouse(QEvent::Type type, QPoint client, Qt::MouseButton button)
    {
        if (type == QEvent::MouseButtonPress)
            held |= button;
        else if (type == QEvent::MouseButtonRelease)
            held &= ~Qt::MouseButtons(button);
        QWidget* viewport = View()->viewport();
        EXPECT_TRUE(viewport->rect().contains(client)) << "off the view: " << client.x() << ", " << client.y();
        const QPointF local = QPointF(viewport->mapTo(frame->Window(), client));
        const QPointF global = QPointF(viewport->mapToGlobal(client));
        QMouseEvent event(type, local, local, global, button, held, Qt::NoModifier);
        QGuiApplication::sendEvent(Window(), &event);
        Settle();
    }
};

// Every test of the program has the built samples in the shared data folder
// (AppTest puts them there), so tunes can be played.
using RealAppWithSamplesTest = RealAppTest;
