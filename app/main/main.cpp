#include "platform/Folders.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TalvaskerrPro"));
    // The music font is looked up by face name; ours ship in the data folder.
    Fonts::RegisterFolder(Folders::Fonts());
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("TalvaskerrPro"));
    frame.showMaximized();
    return app.exec();
}
