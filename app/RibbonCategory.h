#pragma once
// A ribbon category: one tab of the ribbon with its name (and key tip), its
// small (16 x 16) and large (32 x 32) images and its panels side by side.

#include "app/ToolbarImages.h"

#include <QString>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class RibbonBar;
class RibbonPanel;

class RibbonCategory : public QWidget {
public:
    // The image strips: images side by side; null for none.
    RibbonCategory(RibbonBar* bar, const QString& name, const QImage& smallStrip, const QImage& largeStrip);

    QString GetName() const { return m_strName; }
    QString GetKeys() const { return m_strKeys; }
    RibbonBar* GetBar() const { return m_pBar; }

    ToolbarImages& GetImages(bool large) { return large ? m_largeImages : m_smallImages; }
    const ToolbarImages& GetImages(bool large) const { return large ? m_largeImages : m_smallImages; }

    RibbonPanel* AddPanel(const QString& name, const QImage& icon = QImage());
    const std::vector<RibbonPanel*>& GetPanels() const { return m_panels; }
    RibbonPanel* FindPanel(const QString& name) const;

    // The elements show the images as they are now.
    void RefreshImages();

private:
    RibbonBar* m_pBar;
    QString m_strName;
    QString m_strKeys;
    ToolbarImages m_smallImages;
    ToolbarImages m_largeImages;
    std::vector<RibbonPanel*> m_panels;
    QHBoxLayout* m_pLayout;
};
