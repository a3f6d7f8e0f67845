/*
 * Builds a top-level window around a QTextBrowser that loads the guide file. Contents is wired to
 * the browser's home and Back to its history. The window deletes itself when closed and sizes
 * itself from the screen it opens on.
 */
#include "app/GuideWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

GuideWindow::GuideWindow(const QString& guidePath, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Guide"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* contents = new QToolButton(this);
    contents->setText(QStringLiteral("Contents"));
    m_pBack = new QToolButton(this);
    m_pBack->setText(QStringLiteral("Back"));
    // Starts disabled; backwardAvailable enables it once a link has been followed and disables it
    // again at the start of the history.
    m_pBack->setEnabled(false);
    buttons->addWidget(contents);
    buttons->addWidget(m_pBack);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_pBrowser = new QTextBrowser(this);
    m_pBrowser->setOpenExternalLinks(true);
    layout->addWidget(m_pBrowser, 1);
    connect(contents, &QToolButton::clicked, m_pBrowser, &QTextBrowser::home);
    connect(m_pBack, &QToolButton::clicked, m_pBrowser, &QTextBrowser::backward);
    connect(m_pBrowser, &QTextBrowser::backwardAvailable, m_pBack, &QToolButton::setEnabled);
    m_pBrowser->setSource(QUrl::fromLocalFile(guidePath));
    const QString title = m_pBrowser->documentTitle();
    // documentTitle is read right after setSource, so the window takes the page's own title when
    // the page has one.
    setWindowTitle(title.isEmpty() ? QStringLiteral("TalvaskerrPro user guide") : title);

    // A page's width of text, as tall as the screen allows.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    // Example: an available area of 1920x1040 gives a 1000x900 window, and one of 1280x720 gives
    // 1000x720.
    resize(std::min(room.width(), 1000), std::min(room.height(), 900));
}
