#pragma once
// A typed key/value store shaped like the Windows registry, kept as JSON in
// the user's settings folder.
//
// - A key path is a list of segments, e.g. {"HKEY_CURRENT_USER", "Software",
//   "Brevand Software Ltd", "TalvaskerrPro4 Book", "Settings"}; SplitPath makes
//   one from the backslash form. A segment may contain "/".
// - Key and value names compare ignoring case and keep the case they were
//   made with. Subkeys enumerate in name order ignoring case, values in the
//   order they were first written; both orders survive saving and loading.
// - Every change is saved at once (atomically, through AtomicFile: a write that
//   fails leaves the previous file as it was) unless a Batch holds saving back.
// - A damaged file is never overwritten: Load moves it aside to
//   "<file>.damaged" (or "<file>.damaged-2", ...) and starts empty. When it
//   cannot be moved, or the file exists but cannot be read, the store starts
//   empty and refuses to save for this session, leaving the file alone.
//
// The store belongs to one process at a time (the program runs single
// instance): each save writes the whole tree.

#include "platform/ProcessWide.h"
#include "platform/RegKey.h"
#include "platform/RegValue.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

class Registry : public ProcessWide<Registry> {
public:
    enum class LoadResult {
        Loaded,      // the file was read
        Missing,     // no file yet (or a store in memory): the store is empty
        Damaged,     // not a store file: set aside, the store is empty
        Unreadable,  // exists but cannot be read or set aside: empty, saving refused
    };

    // A store on that file, empty until Load. An empty path keeps the store in
    // memory only (saving then always succeeds).
    explicit Registry(const QString& filePath = QString());
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Folders::UserConfig() + "registry.json".
    static QString DefaultFilePath();
    // "HKEY_CURRENT_USER\\Software\\Brevand Software Ltd\\" -> its segments;
    // empty segments (doubled or trailing backslashes) are dropped.
    static QStringList SplitPath(const QString& backslashPath);

    LoadResult Load();  // replaces the whole tree with the file's
    LoadResult LastLoadResult() const { return m_lastLoad; }
    QString FilePath() const { return m_filePath; }
    QString SetAsidePath() const { return m_setAsidePath; }  // where a damaged file went

    // Writes the whole tree now, compactly; false leaves the previous file
    // intact, also for a tree larger than Load takes, which is not written.
    bool Save();

    RegKey OpenKey(const QStringList& path);    // no key when any segment is missing
    RegKey CreateKey(const QStringList& path);  // makes the missing segments
    bool DeleteKey(const QStringList& path);    // with everything below it
    bool KeyExists(const QStringList& path);

    // Holds saving back while it lives (for many writes in a row), then saves
    // once when the outermost batch ends and something changed.
    class Batch {
    public:
        explicit Batch(Registry& registry);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Registry& m_registry;
    };

    // The process-wide store: made on first use on DefaultFilePath() and
    // loaded, unless another was set (Set, null returning to the default
    // store, or Scoped).
    static Registry& Get();

    struct Node;  // the tree, opaque outside Registry.cpp

private:
    friend class RegKey;

    Node* Find(const QStringList& path);
    bool Changed();  // saves unless a batch is open; answers whether the change is stored

    // The operations behind RegKey.
    QStringList SubKeyNames(const QStringList& path);
    QStringList ValueNames(const QStringList& path);
    std::optional<RegValue> QueryValue(const QStringList& path, const QString& name);
    bool SetValue(const QStringList& path, const QString& name, const RegValue& value);
    bool DeleteValue(const QStringList& path, const QString& name);

    QString m_filePath;
    std::unique_ptr<Node> m_root;
    std::recursive_mutex m_mutex;
    LoadResult m_lastLoad = LoadResult::Missing;
    QString m_setAsidePath;
    bool m_saveRefused = false;
    bool m_dirty = false;
    int m_batchDepth = 0;
};
