#pragma once
// The list of recently used documents in the main panel, under its caption.
// The frame supplies the files (newest first) and what opening one does; the
// list is read each time the main panel opens.

#include "app/RibbonElement.h"

#include <QStringList>

#include <functional>

class QVBoxLayout;

class RibbonRecentFilesList : public RibbonElement {
public:
    RibbonRecentFilesList(const QString& caption, int width);

    void SetSource(std::function<QStringList()> files, std::function<void(const QString&)> open);
    int GetWidth() const { return m_nWidth; }
    // Shows the files as they are now.
    void Refresh();
    QStringList GetShownFiles() const { return m_shown; }
    bool IsLarge() const override { return false; }

private:
    int m_nWidth;
    std::function<QStringList()> m_files;
    std::function<void(const QString&)> m_open;
    QStringList m_shown;
    QVBoxLayout* m_pEntries;
};
