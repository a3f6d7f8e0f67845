/*
 * Keeps a capped, newest-first list of paths in memory and copies it to and from numbered registry
 * values.
 */
#include "platform/RecentFileList.h"

namespace {
QString ValueName(int index)
{
    // Index 0 maps to "File1".
    return QStringLiteral("File%1").arg(index + 1);
}
}  // namespace

void RecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    // Removing the path first means a path already listed moves to the front instead of appearing
    // twice.
    m_files.removeAll(path);
    m_files.prepend(path);
    while (m_files.size() > m_size)
        m_files.removeLast();
}

void RecentFileList::Remove(const QString& path)
{
    m_files.removeAll(path);
}

void RecentFileList::ReadList(const RegKey& key)
{
    m_files.clear();
    for (int i = 0; i < m_size; ++i) {
        const std::optional<RegValue> value = key.QueryValue(ValueName(i));
        if (value && value->type == RegType::String && !value->string.isEmpty() && !m_files.contains(value->string))
            m_files.append(value->string);
    }
}

void RecentFileList::WriteList(const RegKey& key) const
{
    for (int i = 0; i < m_size; ++i) {
        // Slots past the end of the list are deleted, so entries left from an older, longer list
        // are not read back.
        if (i < m_files.size())
            key.SetString(ValueName(i), m_files[i]);
        else
            key.DeleteValue(ValueName(i));
    }
}
