#pragma once
// The user guide in a window of the program, for a desktop without a web
// browser: the guide's page with its pictures and links between its
// sections, a Back button and a Contents button that goes to its top.
// Links to other sites go to whatever the desktop opens them with.

#include <QWidget>

class QTextBrowser;
class QToolButton;

class GuideWindow : public QWidget {
public:
    // A window of its own, kept above the parent and closed with it.
    GuideWindow(const QString& guidePath, QWidget* parent);

    QTextBrowser* Browser() const { return m_pBrowser; }

private:
    QTextBrowser* m_pBrowser;
    QToolButton* m_pBack;
};
