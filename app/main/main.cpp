#include "app/MainFrame.h"
#include "app/TalvaskerrProApp.h"
#include "platform/Folders.h"
#include "platform/Fonts.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TalvaskerrPro"));
    // The music font is looked up by face name; ours ship in the data folder.
    Fonts::RegisterFolder(Folders::Fonts());

    CTalvaskerrProApp theApp;
    theApp.SetMainFrameFactory([&theApp] { return std::make_unique<CMainFrame>(theApp); });
    int result = 0;
    if (theApp.InitInstance(QApplication::arguments().mid(1)))
        result = QApplication::exec();
    theApp.ExitInstance();
    return result;
}
