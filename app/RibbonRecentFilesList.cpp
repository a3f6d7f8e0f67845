/*
 * Shows the recent files as numbered buttons under a bold caption and a line. Each Refresh
 * rebuilds the buttons from the supplied provider.
 */
#include "app/RibbonRecentFilesList.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

RibbonRecentFilesList::RibbonRecentFilesList(const QString& caption, int width)
    : RibbonElement(Kind::RecentFiles, 0, caption), m_nWidth(width)
{
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* title = new QLabel(GetText(), this);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-weight: bold"));
    layout->addWidget(title);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    m_pEntries = new QVBoxLayout;
    layout->addLayout(m_pEntries);
    layout->addStretch(1);
}

void RibbonRecentFilesList::SetSource(std::function<QStringList()> files, std::function<void(const QString&)> open)
{
    m_files = std::move(files);
    m_open = std::move(open);
    Refresh();
}

void RibbonRecentFilesList::Refresh()
{
    while (QLayoutItem* item = m_pEntries->takeAt(0)) {
        // Each old entry's button is deleted together with its layout item.
        delete item->widget();
        delete item;
    }
    m_shown = m_files ? m_files() : QStringList();
    int number = 1;
    for (const QString& path : m_shown) {
        auto* entry = new QToolButton(this);
        entry->setAutoRaise(true);
        entry->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Numbers the entries from 1 as mnemonics and doubles any ampersand in the file name so it
        // shows literally. The third file, R&B.txt, reads &3 R&&B.txt.
        entry->setText(QStringLiteral("&%1 %2").arg(number++).arg(QFileInfo(path).fileName().replace(
            QLatin1Char('&'), QLatin1String("&&"))));
        entry->setToolTip(path);
        entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(entry, &QToolButton::clicked, this, [this, path] {
            // When the list sits in a popup window such as the main panel, that window closes
            // before the file is opened.
            if (QWidget* popup = window(); popup && popup->windowType() == Qt::Popup)
                popup->close();
            if (m_open)
                m_open(path);
        });
        m_pEntries->addWidget(entry);
    }
}
