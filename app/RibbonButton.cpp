/*
 * Builds a ribbon button around one auto-raised tool button and keeps its picture, size, text and
 * drop-down in step with the element's images, label and sub-items. Both constructors run Setup,
 * which creates the tool button and then RefreshImages; SetIcon, SetCompact and SetTextBeside each
 * store their value and refresh again. A drop-down menu is created on the first refresh that finds
 * sub-items, and is cleared and refilled from them each time it is about to show, after the bar's
 * update pass. Clicks on the face and on menu entries both end in the bar's ExecuteCommand.
 */
#include "app/RibbonButton.h"

#include "app/PopupPlacement.h"
#include "app/RibbonBar.h"
#include "app/RibbonCategory.h"
#include "platform/CmdUI.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

RibbonButton::RibbonButton(int id, const QString& label, int smallImage, int largeImage,
                           bool alwaysShowDescription)
    : RibbonElement(Kind::Button, id, label, smallImage, largeImage)
{
    // Stored before Setup; it matters when this button is a sub-item, since FillMenu reads it to
    // show the description beside the entry.
    SetAlwaysShowDescription(alwaysShowDescription);
    Setup();
}

// For derived kinds, which pass their own Kind and take no description flag.
RibbonButton::RibbonButton(Kind kind, int id, const QString& label, int smallImage, int largeImage)
    : RibbonElement(kind, id, label, smallImage, largeImage)
{
    Setup();
}

void RibbonButton::Setup()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Must exist before RefreshImages runs, which every setter and Setup reach.
    m_pButton = new QToolButton(this);
    m_pButton->setAutoRaise(true);
    layout->addWidget(m_pButton);
    connect(m_pButton, &QToolButton::clicked, this, [this] { OnClicked(); });
    // No category is attached yet here, so Image returns null and the face has no picture until
    // Attach refreshes it.
    RefreshImages();
}

void RibbonButton::SetIcon(const QImage& icon)
{
    m_icon = icon;
    RefreshImages();
}

void RibbonButton::SetCompact(bool on)
{
    m_bCompact = on;
    RefreshImages();
}

void RibbonButton::SetTextBeside(bool on)
{
    m_bTextBeside = on;
    RefreshImages();
}

bool RibbonButton::IsLarge() const
{
    // Compact forces the small form even when a large image index is set; with large index 3 and
    // not compact the button is large.
    return !m_bCompact && GetImageIndex(true) >= 0;
}

void RibbonButton::RefreshImages()
{
    const bool large = IsLarge();
    // An own icon wins over the category's images in both sizes.
    QImage image = m_icon.isNull() ? Image(large) : m_icon;
    if (image.isNull() && !large)
        image = Image(false);
    m_pButton->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    // The icon size follows the large flag even when there is no picture.
    const int side = large ? 32 : 16;
    m_pButton->setIconSize(QSize(side, side));
    // A label's '&' marks a menu key, which the ribbon does not underline.
    const QString text = DisplayText(GetText());
    m_pButton->setText(text);
    if (text.isEmpty())
        m_pButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    else
        m_pButton->setToolButtonStyle(large && !m_bTextBeside ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    // Text beside stretches across the row at a fixed height; a large button fills its column's
    // height; a small one keeps its default policy.
    if (m_bTextBeside)
        m_pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else if (large)
        m_pButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    if (!GetSubItems().empty())
        m_pButton->setPopupMode(GetID() > 0 ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
    // The menu is made once; sub-items added later still appear because it is rebuilt before every
    // showing. The filter lets eventFilter move it when right-aligned.
    if (!GetSubItems().empty() && !m_pButton->menu()) {
        auto* menu = new QMenu(m_pButton);
        menu->installEventFilter(this);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            // The states of the menu's commands as they are now.
            if (GetBar())
                GetBar()->UpdateCommandUI();
            // Old entries are dropped so the menu never shows stale items or states.
            menu->clear();
            FillMenu(menu);
        });
        m_pButton->setMenu(menu);
    }
}

bool RibbonButton::eventFilter(QObject* watched, QEvent* event)
{
    // A right-aligned drop-down ends under the button's right edge.
    if (m_bRightAligned && event->type() == QEvent::Show && watched == m_pButton->menu()) {
        QMenu* menu = m_pButton->menu();
        const QPoint corner = m_pButton->mapToGlobal(QPoint(m_pButton->width(), m_pButton->height()));
        menu->move(
            PopupPlacement::OnScreen(m_pButton, QPoint(corner.x() - menu->width(), corner.y()), menu->size()));
    }
    return RibbonElement::eventFilter(watched, event);
}

void RibbonButton::ApplyCmdUI(const CmdUI& cmdUI)
{
    RibbonElement::ApplyCmdUI(cmdUI);
    // Indeterminate (2) counts as checked here, like 1.
    const bool checked = cmdUI.GetCheck() != 0;
    // Unchanged state: nothing to set or repaint.
    if (m_pButton->isCheckable() == checked && m_pButton->isChecked() == checked)
        return;
    // The button is checkable only while checked, so an unchecked one behaves as a plain button.
    m_pButton->setCheckable(checked);
    m_pButton->setChecked(checked);
    // Making the button uncheckable clears its mark without drawing it again.
    m_pButton->update();
}

void RibbonButton::OnClicked()
{
    // The state stays as the update pass set it, whatever the click toggled.
    m_pButton->setChecked(GetCheck() != 0);
    // An id of 0 or below with a menu opens it; with no menu the click does nothing.
    if (GetID() > 0)
        Fire();
    else if (m_pButton->menu())
        m_pButton->showMenu();
}

void RibbonButton::FillMenu(QMenu* menu)
{
    // Separators become menu separators, labels become disabled bold headings, every other kind a
    // command entry.
    for (RibbonElement* item : GetSubItems()) {
        const QString text = item->GetText();
        if (item->GetKind() == Kind::Separator) {
            menu->addSeparator();
        } else if (item->GetKind() == Kind::Label) {
            auto* heading = new QWidgetAction(menu);
            auto* label = new QLabel(QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped()));
            label->setContentsMargins(6, 4, 6, 4);
            heading->setDefaultWidget(label);
            heading->setEnabled(false);
            menu->addAction(heading);
        } else {
            QString shown = text;
            // Text after a tab is drawn in the menu's shortcut column, at the right.
            if (item->IsAlwaysShowDescription() && !item->GetDescription().isEmpty())
                shown += QLatin1Char('\t') + item->GetDescription();
            QAction* action = menu->addAction(shown);
            // The entry's picture is the small image of the item's own category; no category means
            // no picture.
            const QImage image = item->GetCategory()
                                     ? item->GetCategory()->GetImages(false).GetImage(item->GetImageIndex(false))
                                     : QImage();
            if (!image.isNull())
                action->setIcon(QIcon(QPixmap::fromImage(image)));
            action->setToolTip(item->GetDescription());
            action->setStatusTip(item->GetDescription());
            action->setEnabled(item->isEnabled());
            // A radio entry is checkable even when unchecked, so its empty mark still shows.
            action->setCheckable(item->GetCheck() != 0 || item->IsRadio());
            action->setChecked(item->GetCheck() != 0);
            action->setData(item->GetID());
            RibbonBar* bar = GetBar();
            const int id = item->GetID();
            // The menu is the connection's context, so the connection ends with the menu; an id of
            // 0 or below runs nothing.
            connect(action, &QAction::triggered, menu, [bar, id] {
                if (bar && id > 0)
                    bar->ExecuteCommand(id);
            });
        }
    }
}
