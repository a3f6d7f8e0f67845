#pragma once
// The application's list of recently used files, as a document reaches it
// when it takes a path. The application installs itself; tests install
// fakes. Until then nothing is added.

#include <QString>

class RecentFilesHook {
public:
    virtual ~RecentFilesHook() = default;
    virtual void AddToRecentFileList(const QString& /*path*/) {}
};

namespace Hooks {
RecentFilesHook& RecentFiles();
void SetRecentFiles(RecentFilesHook* files);  // null restores the default
}  // namespace Hooks
