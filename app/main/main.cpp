#include "app/AppMainFrame.h"
#include "app/TalvaskerrProApp.h"
#include "platform/Folders.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>

#include <memory>

namespace {

// The window the application shows until the main frame with its ribbon,
// status bar and document tabs takes its place: a plain top-level window that
// saves the settings as it closes.
class PlainMainFrame : public AppMainFrame {
public:
    explicit PlainMainFrame(CTalvaskerrProApp& app) : m_app(app) {}

    bool LoadFrame() override
    {
        m_window = std::make_unique<Window>(m_app);
        m_window->setWindowTitle(QStringLiteral("TalvaskerrPro"));
        return true;
    }
    void ShowMaximized() override { m_window->showMaximized(); }

private:
    class Window : public QMainWindow {
    public:
        explicit Window(CTalvaskerrProApp& app) : m_app(app) {}

    protected:
        void closeEvent(QCloseEvent* event) override
        {
            m_app.SaveCustomState();
            QMainWindow::closeEvent(event);
        }

    private:
        CTalvaskerrProApp& m_app;
    };

    CTalvaskerrProApp& m_app;
    std::unique_ptr<Window> m_window;
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TalvaskerrPro"));
    // The music font is looked up by face name; ours ship in the data folder.
    Fonts::RegisterFolder(Folders::Fonts());

    CTalvaskerrProApp theApp;
    theApp.SetMainFrameFactory([&theApp] { return std::make_unique<PlainMainFrame>(theApp); });
    int result = 0;
    if (theApp.InitInstance(QApplication::arguments().mid(1)))
        result = QApplication::exec();
    theApp.ExitInstance();
    return result;
}
