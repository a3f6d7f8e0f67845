#pragma once
// The most recently used files, newest first, without repeats, kept in a
// registry key as "File1" ... "FileN".

#include "platform/RegKey.h"

#include <QStringList>

class RecentFileList {
public:
    explicit RecentFileList(int size) : m_size(size) {}

    // Puts the file first (moving it up when listed); the oldest falls off.
    void Add(const QString& path);
    void Remove(const QString& path);
    const QStringList& Files() const { return m_files; }
    int Size() const { return m_size; }

    // Values that are missing, empty or not text are skipped.
    void ReadList(const RegKey& key);
    void WriteList(const RegKey& key) const;

private:
    int m_size;
    QStringList m_files;
};
