#pragma once
// A ribbon gallery: a large button showing its own image that drops down a
// grid of item pictures, in groups with optional captions, a fixed number of
// items per row. Items are numbered across the groups from 0; clicking one
// selects it and runs the gallery's command, whose handler reads the
// selected item.

#include "app/RibbonButton.h"

#include <QPointer>
#include <QStringList>

class ToolbarImages;

class RibbonGallery : public RibbonButton {
public:
    RibbonGallery(int id, const QString& label, int smallImage, int largeImage);
    ~RibbonGallery() override;

    // Adds the images as one group, under the caption when it has one.
    void AddGroup(const QString& caption, const ToolbarImages& images);
    void AddGroup(const QString& caption, const std::vector<QImage>& images);
    int GetGroupCount() const { return int(m_groups.size()); }
    QString GetGroupName(int group) const { return m_groups[size_t(group)].caption; }
    int GetGroupItemCount(int group) const { return int(m_groups[size_t(group)].images.size()); }
    int GetCount() const;
    QImage GetItemImage(int item) const;

    void SetItemToolTip(int item, const QString& tip);
    QString GetItemToolTip(int item) const;

    // -1: none selected. An item outside the gallery selects none.
    void SelectItem(int item);
    int GetSelectedItem() const { return m_nSelected; }
    void SetIconsInRow(int count) { m_nIconsInRow = count; }
    int GetIconsInRow() const { return m_nIconsInRow; }

    // The gallery's own picture: an image of the category's large images.
    void SetButtonImage(int largeImage) { SetImageIndex(largeImage, true); }

    // Opens the grid (its first widget is the grid of the first group).
    QWidget* ShowPopup();

protected:
    void OnClicked() override;

private:
    struct Group {
        QString caption;
        std::vector<QImage> images;
    };
    void OnItemClicked(int item);

    std::vector<Group> m_groups;
    QStringList m_itemTips;
    int m_nSelected = -1;
    int m_nIconsInRow = 4;
    QPointer<QWidget> m_pPopup;
};
