/*
 * Holds a gallery's pictures as captioned groups and, each time the face is clicked, builds a
 * fresh drop-down grid of checkable buttons from them. Items are numbered across the groups in the
 * order they were added. GetItemImage, the tooltip list, the selection and the popup's buttons all
 * use that same numbering. Choosing a button closes the popup, records its item as selected and
 * then fires the gallery's command.
 */
#include "app/RibbonGallery.h"

#include "app/PopupPlacement.h"
#include "app/ToolbarImages.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

RibbonGallery::RibbonGallery(int id, const QString& label, int smallImage, int largeImage)
    : RibbonButton(Kind::Gallery, id, label, smallImage, largeImage)
{
    GetToolButton()->setPopupMode(QToolButton::InstantPopup);
    GetToolButton()->setArrowType(Qt::NoArrow);
}

RibbonGallery::~RibbonGallery()
{
    // The popup is a top-level window with no parent, so it is not deleted with the gallery. The
    // QPointer turns null once a closed popup has deleted itself, and the delete then does
    // nothing.
    delete m_pPopup.data();
}

void RibbonGallery::AddGroup(const QString& caption, const ToolbarImages& images)
{
    std::vector<QImage> copies;
    for (int i = 0; i < images.GetCount(); ++i)
        copies.push_back(images.GetImage(i));
    AddGroup(caption, copies);
}

void RibbonGallery::AddGroup(const QString& caption, const std::vector<QImage>& images)
{
    m_groups.push_back({caption, images});
}

int RibbonGallery::GetCount() const
{
    int count = 0;
    for (const Group& group : m_groups)
        count += int(group.images.size());
    return count;
}

QImage RibbonGallery::GetItemImage(int item) const
{
    for (const Group& group : m_groups) {
        // Walks the groups, taking away each group's size. With groups of 3 and 4 images, item 5
        // becomes index 2 of the second group. Negative or too large numbers fall through to a
        // null image.
        if (item >= 0 && item < int(group.images.size()))
            return group.images[size_t(item)];
        item -= int(group.images.size());
    }
    return QImage();
}

void RibbonGallery::SetItemToolTip(int item, const QString& tip)
{
    if (item < 0)
        return;
    // Pads the list with empty tips so any index can be set, whether or not its item exists yet.
    // Setting item 5 on an empty list appends six entries and then fills the last.
    while (m_itemTips.size() <= item)
        m_itemTips.append(QString());
    m_itemTips[item] = tip;
}

QString RibbonGallery::GetItemToolTip(int item) const
{
    return item >= 0 && item < m_itemTips.size() ? m_itemTips[item] : QString();
}

void RibbonGallery::SelectItem(int item)
{
    m_nSelected = item >= 0 && item < GetCount() ? item : -1;
}

void RibbonGallery::OnClicked()
{
    ShowPopup();
}

QWidget* RibbonGallery::ShowPopup()
{
    delete m_pPopup.data();
    auto* popup = new QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    m_pPopup = popup;
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(4, 4, 4, 4);
    int item = 0;
    for (const Group& group : m_groups) {
        if (!group.caption.isEmpty()) {
            auto* caption = new QLabel(group.caption, popup);
            caption->setStyleSheet(QStringLiteral("font-weight: bold"));
            layout->addWidget(caption);
        }
        auto* grid = new QGridLayout;
        grid->setSpacing(1);
        // At least one per row, so the division and remainder below never use zero. With 4 per
        // row, the sixth image of a group (i 5) lands at row 1, column 1.
        const int inRow = std::max(1, m_nIconsInRow);
        for (size_t i = 0; i < group.images.size(); ++i, ++item) {
            auto* button = new QToolButton(popup);
            button->setAutoRaise(true);
            button->setCheckable(true);
            button->setChecked(item == m_nSelected);
            button->setIconSize(group.images[i].size());
            button->setIcon(QIcon(QPixmap::fromImage(group.images[i])));
            button->setToolTip(GetItemToolTip(item));
            button->setEnabled(isEnabled());
            const int clicked = item;
            // The popup closes before the selection changes and the command runs.
            connect(button, &QToolButton::clicked, popup, [this, popup, clicked] {
                popup->close();
                OnItemClicked(clicked);
            });
            grid->addWidget(button, int(i) / inRow, int(i) % inRow);
        }
        layout->addLayout(grid);
    }
    QToolButton* face = GetToolButton();
    PopupPlacement::Place(popup, face, face->mapToGlobal(QPoint(0, face->height())));
    popup->show();
    return popup;
}

void RibbonGallery::OnItemClicked(int item)
{
    SelectItem(item);
    Fire();
}
