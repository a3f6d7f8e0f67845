/*
 * Holds what every ribbon element shares: the label split into text and key tip, the image
 * indexes, tooltip strings, last update state and owned sub-items. Attach gives an element and all
 * its sub-items the bar and category; images come from that category and commands fire through
 * that bar.
 */
#include "app/RibbonElement.h"

#include "app/RibbonBar.h"
#include "app/RibbonCategory.h"
#include "platform/CmdUI.h"

RibbonElement::RibbonElement(Kind kind, int id, const QString& label, int smallImage, int largeImage)
    : m_kind(kind), m_nID(id), m_nSmallImage(smallImage), m_nLargeImage(largeImage)
{
    std::tie(m_strText, m_strKeys) = SplitLabel(label);
}

std::pair<QString, QString> RibbonElement::SplitLabel(const QString& label)
{
    const qsizetype lineFeed = label.indexOf(QLatin1Char('\n'));
    // Only the first line feed splits: "Paste" gives ("Paste", ""), "a\nb\nc" gives ("a", "b\nc").
    if (lineFeed < 0)
        return {label, QString()};
    return {label.left(lineFeed), label.mid(lineFeed + 1)};
}

QString RibbonElement::DisplayText(const QString& label)
{
    QString shown;
    for (qsizetype i = 0; i < label.size(); ++i) {
        // A lone '&' is dropped and "&&" stays doubled, which a Qt widget shows as one '&': "Save
        // &As" becomes "Save As", "R&&D" shows "R&D"; a trailing '&' vanishes.
        if (label[i] != QLatin1Char('&'))
            shown += label[i];
        else if (i + 1 < label.size() && label[i + 1] == QLatin1Char('&'))
            shown += QLatin1String("&&"), ++i;
    }
    return shown;
}

void RibbonElement::SetText(const QString& label)
{
    std::tie(m_strText, m_strKeys) = SplitLabel(label);
}

void RibbonElement::SetImageIndex(int index, bool large)
{
    (large ? m_nLargeImage : m_nSmallImage) = index;
    RefreshImages();
}

void RibbonElement::SetPrompt(const QString& prompt)
{
    // The description comes first, the tooltip title after the line feed.
    std::tie(m_strDescription, m_strToolTip) = SplitLabel(prompt);
    ApplyToolTip();
}

void RibbonElement::ApplyToolTip()
{
    // The title in bold over the description, as a ribbon shows them.
    QString title = m_strToolTip.isEmpty() ? QString(m_strText).remove(QLatin1Char('&')) : m_strToolTip;
    QString tip = title.trimmed().toHtmlEscaped();
    if (!tip.isEmpty())
        tip = QStringLiteral("<b>%1</b>").arg(tip);
    if (!m_strDescription.isEmpty())
        tip += (tip.isEmpty() ? QString() : QStringLiteral("<br>")) + m_strDescription.toHtmlEscaped();
    setToolTip(tip);
}

void RibbonElement::AddSubItem(RibbonElement* item)
{
    // The parent widget owns the item; it stays hidden since it is shown through its parent's
    // menu, and takes the parent's bar and category.
    item->setParent(this);
    item->hide();
    item->Attach(m_pBar, m_pCategory);
    m_subItems.push_back(item);
    // Refreshed so a button with its first sub-item gains its drop-down.
    RefreshImages();
}

void RibbonElement::Attach(RibbonBar* bar, RibbonCategory* category)
{
    m_pBar = bar;
    m_pCategory = category;
    // Recursive, so nested sub-items get the same bar and category.
    for (RibbonElement* item : m_subItems)
        item->Attach(bar, category);
    RefreshImages();
}

void RibbonElement::ApplyCmdUI(const CmdUI& cmdUI)
{
    setEnabled(cmdUI.IsEnabled());
    // Kept for menus built later and for resetting a click's toggle.
    m_nCheck = cmdUI.GetCheck();
    m_bRadio = cmdUI.IsRadio();
}

void RibbonElement::Fire()
{
    // Without a bar, or with id 0, nothing runs.
    if (m_pBar && m_nID != 0)
        m_pBar->ExecuteCommand(m_nID);
}

QImage RibbonElement::Image(bool large) const
{
    const int index = GetImageIndex(large);
    // No category or a negative index gives a null image.
    if (!m_pCategory || index < 0)
        return QImage();
    return m_pCategory->GetImages(large).GetImage(index);
}
