#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TalvaskerrPro"));
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("TalvaskerrPro"));
    frame.showMaximized();
    return app.exec();
}
