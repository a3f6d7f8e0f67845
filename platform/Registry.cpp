/*
 * Keeps registry-style keys and typed values as an in-memory tree and stores the whole tree as one
 * JSON file. Load replaces the tree from the file and moves a damaged file aside. Every successful
 * change made through the key and value operations calls Changed, which rewrites the file at once
 * unless a Batch is open; in that case the end of the outermost Batch saves once. Names compare
 * ignoring case; subkeys stay sorted by name and values stay in the order first written, and
 * FromJson checks both of these when loading.
 */
#include "platform/Registry.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/InputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

const QString kFormat = QStringLiteral("TalvaskerrPro registry");
constexpr int kVersion = 1;
// Load and Save both refuse a store larger than this.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
constexpr qsizetype kMaxKeyName = 255;
constexpr qsizetype kMaxValueName = 16383;

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The order subkeys are kept and listed in: by name, ignoring case.
bool NameBefore(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

bool ValidKeyName(const QString& name)
{
    // Key names must be non-empty and free of backslashes, which SplitPath treats as segment
    // separators; value names may be empty.
    return !name.isEmpty() && name.size() <= kMaxKeyName && !name.contains(QLatin1Char('\\'));
}

bool ValidValueName(const QString& name)
{
    return name.size() <= kMaxValueName;
}

QString TypeName(RegType type)
{
    switch (type) {
    case RegType::Dword: return QStringLiteral("REG_DWORD");
    case RegType::ExpandString: return QStringLiteral("REG_EXPAND_SZ");
    // String falls through to REG_SZ after the switch, so every enum value gets a name.
    case RegType::String: break;
    }
    return QStringLiteral("REG_SZ");
}

}  // namespace

struct Registry::Node {
    QString name;
    std::vector<std::unique_ptr<Node>> keys;           // in name order ignoring case
    std::vector<std::pair<QString, RegValue>> values;  // in the order first written

    // A linear search ignoring case; the first match wins.
    Node* Child(const QString& childName)
    {
        for (auto& key : keys)
            if (SameName(key->name, childName))
                return key.get();
        return nullptr;
    }

    // Inserts before the first key that sorts after the new name, which keeps name order: adding
    // "B" to "a" and "C" places it between them. It does not check for an existing child, so
    // callers look with Child first.
    Node* AddChild(const QString& childName)
    {
        auto at = std::find_if(keys.begin(), keys.end(),
                               [&](const auto& key) { return NameBefore(childName, key->name); });
        auto node = std::make_unique<Node>();
        node->name = childName;
        return keys.insert(at, std::move(node))->get();
    }

    bool RemoveChild(const QString& childName)
    {
        auto at = std::find_if(keys.begin(), keys.end(),
                               [&](const auto& key) { return SameName(key->name, childName); });
        if (at == keys.end())
            return false;
        // Erasing the owning pointer frees the whole subtree below the key.
        keys.erase(at);
        return true;
    }

    // The returned pointer points into values and stays valid only until the next value is added.
    std::pair<QString, RegValue>* FindValue(const QString& valueName)
    {
        for (auto& value : values)
            if (SameName(value.first, valueName))
                return &value;
        return nullptr;
    }
};

namespace {

using Node = Registry::Node;

QJsonObject ToJson(const Node& node)
{
    QJsonArray values;
    for (const auto& [name, value] : node.values) {
        QJsonObject v;
        v[QStringLiteral("name")] = name;
        v[QStringLiteral("type")] = TypeName(value.type);
        if (value.type == RegType::Dword)
            v[QStringLiteral("data")] = double(value.dword);
        else
            v[QStringLiteral("data")] = value.string;
        values.append(v);
    }
    QJsonArray keys;
    for (const auto& key : node.keys) {
        // The parent's loop writes each key's name, so the root object carries none.
        QJsonObject k = ToJson(*key);
        k[QStringLiteral("name")] = key->name;
        keys.append(k);
    }
    QJsonObject object;
    object[QStringLiteral("values")] = values;
    object[QStringLiteral("keys")] = keys;
    return object;
}

std::optional<RegValue> ValueFromJson(const QJsonObject& object)
{
    const QJsonValue type = object.value(QStringLiteral("type"));
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (type == QLatin1String("REG_SZ") && data.isString())
        return RegValue::String(data.toString());
    if (type == QLatin1String("REG_EXPAND_SZ") && data.isString())
        return RegValue::ExpandString(data.toString());
    if (type == QLatin1String("REG_DWORD") && data.isDouble()) {
        const double number = data.toDouble();
        // Only whole numbers in the 32-bit range are accepted; 3.5, -1 and 4294967296 are refused.
        if (number >= 0 && number <= 4294967295.0 && std::floor(number) == number)
            return RegValue::Dword(uint32_t(number));
    }
    return std::nullopt;
}

// Sorts the items by name ignoring case; answers whether two of them have
// the same name ignoring case.
template <class T, class NameOf> bool HasSameNames(std::vector<T>& items, NameOf nameOf)
{
    // Sorting places names that are equal ignoring case next to each other, so one adjacent pass
    // finds them in n log n time instead of comparing every pair. stable_sort keeps equal names in
    // their input order.
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return NameBefore(nameOf(a), nameOf(b)); });
    return std::adjacent_find(items.begin(), items.end(),
                              [&](const T& a, const T& b) { return SameName(nameOf(a), nameOf(b)); })
        != items.end();
}

// Fills a node from its JSON form; false on anything a saved store never
// holds. Names are sorted once rather than looked up one by one, so that a
// key with many values or subkeys loads without comparing each with all.
bool FromJson(const QJsonObject& object, Node& node)
{
    const QJsonValue values = object.value(QStringLiteral("values"));
    const QJsonValue keys = object.value(QStringLiteral("keys"));
    if (!values.isArray() || !keys.isArray())
        return false;
    const QJsonArray valueArray = values.toArray();
    node.values.reserve(size_t(valueArray.size()));
    for (const QJsonValue& item : valueArray) {
        const QJsonValue name = item.toObject().value(QStringLiteral("name"));
        // Any bad value or key fails the whole node, and a false from FromJson rejects the whole
        // store.
        if (!item.isObject() || !name.isString() || !ValidValueName(name.toString()))
            return false;
        std::optional<RegValue> value = ValueFromJson(item.toObject());
        if (!value)
            return false;
        node.values.emplace_back(name.toString(), *value);
    }
    // The values keep the order they were written in; only names are sorted.
    std::vector<const QString*> valueNames;
    // The pointers are taken after all values are in, so the vector no longer reallocates under
    // them.
    valueNames.reserve(node.values.size());
    for (const auto& value : node.values)
        valueNames.push_back(&value.first);
    if (HasSameNames(valueNames, [](const QString* name) -> const QString& { return *name; }))
        return false;

    const QJsonArray keyArray = keys.toArray();
    node.keys.reserve(size_t(keyArray.size()));
    for (const QJsonValue& item : keyArray) {
        const QJsonValue name = item.toObject().value(QStringLiteral("name"));
        if (!item.isObject() || !name.isString() || !ValidKeyName(name.toString()))
            return false;
        auto child = std::make_unique<Node>();
        child->name = name.toString();
        // Subkeys load depth first; a failure at any depth returns false up through every level.
        if (!FromJson(item.toObject(), *child))
            return false;
        node.keys.push_back(std::move(child));
    }
    // Subkeys are kept in name order.
    return !HasSameNames(node.keys, [](const std::unique_ptr<Node>& key) -> const QString& { return key->name; });
}

std::unique_ptr<Node> ParseStore(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return nullptr;
    const QJsonObject object = document.object();
    // A file of another format or version is treated as damaged, as is one whose tree fails
    // FromJson.
    if (object.value(QStringLiteral("format")) != kFormat || object.value(QStringLiteral("version")) != kVersion)
        return nullptr;
    auto root = std::make_unique<Node>();
    if (!FromJson(object, *root))
        return nullptr;
    return root;
}

// Moves a damaged file out of the way under a name not yet taken.
QString SetAside(const QString& path)
{
    // Tries "<path>.damaged", then "<path>.damaged-2", and so on up to "-100"; an empty result
    // means none of these names could be used.
    for (int n = 1; n <= 100; ++n) {
        const QString target = path + QStringLiteral(".damaged") + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        if (!QFileInfo::exists(target) && QFile::rename(path, target))
            return target;
    }
    return QString();
}

}  // namespace

// The root starts empty, so a store works before Load, and with an empty path it works without any
// file.
Registry::Registry(const QString& filePath) : m_filePath(filePath), m_root(std::make_unique<Node>()) {}

Registry::~Registry() = default;

QString Registry::DefaultFilePath()
{
    return Folders::UserConfig() + QStringLiteral("registry.json");
}

QStringList Registry::SplitPath(const QString& backslashPath)
{
    return backslashPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

Registry::LoadResult Registry::Load()
{
    std::lock_guard lock(m_mutex);
    // State is reset first, so every failed outcome leaves an empty tree.
    m_root = std::make_unique<Node>();
    m_dirty = false;
    m_saveRefused = false;
    m_setAsidePath.clear();
    m_lastLoad = LoadResult::Missing;
    // No path or no file counts as Missing; the first save then creates the file.
    if (m_filePath.isEmpty() || !QFileInfo::exists(m_filePath))
        return m_lastLoad;

    const InputFile file = InputFile::Read(m_filePath, kMaxFileSize);
    // A read error other than TooLarge leaves the file in place and blocks saving until the next
    // Load, so the unread file is not overwritten.
    if (!file && file.GetStatus() != InputFile::Status::TooLarge) {
        m_saveRefused = true;
        return m_lastLoad = LoadResult::Unreadable;
    }
    // A store far larger than any the program writes is damaged.
    std::unique_ptr<Node> root = file ? ParseStore(file.Bytes()) : nullptr;
    if (root) {
        m_root = std::move(root);
        return m_lastLoad = LoadResult::Loaded;
    }
    // Moving the damaged file aside keeps its bytes and lets the next save write a fresh store; if
    // it cannot be moved, saving is blocked as it is for an unreadable file.
    m_setAsidePath = SetAside(m_filePath);
    if (m_setAsidePath.isEmpty()) {
        m_saveRefused = true;
        return m_lastLoad = LoadResult::Unreadable;
    }
    return m_lastLoad = LoadResult::Damaged;
}

bool Registry::Save()
{
    std::lock_guard lock(m_mutex);
    // Without a path the store lives only in memory, and every save succeeds.
    if (m_filePath.isEmpty()) {
        m_dirty = false;
        return true;
    }
    if (m_saveRefused)
        return false;
    QJsonObject object = ToJson(*m_root);
    object[QStringLiteral("format")] = kFormat;
    object[QStringLiteral("version")] = kVersion;
    // Compact: the indented form of a store that loads can be four times
    // its size. A store the reader would set aside is not written at all.
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (bytes.size() > kMaxFileSize)
        return false;
    // The folder is created on the first save; on any failure m_dirty stays set.
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath()) || !AtomicFile::Write(m_filePath, bytes))
        return false;
    m_dirty = false;
    return true;
}

bool Registry::Changed()
{
    m_dirty = true;
    // Inside a Batch the change is only marked and counts as a success; Save runs when the
    // outermost Batch ends.
    return m_batchDepth > 0 || Save();
}

Registry::Node* Registry::Find(const QStringList& path)
{
    // An empty path finds the root.
    Node* node = m_root.get();
    for (const QString& segment : path)
        if (!(node = node->Child(segment)))
            return nullptr;
    return node;
}

RegKey Registry::OpenKey(const QStringList& path)
{
    std::lock_guard lock(m_mutex);
    // The handle keeps the path as given, in the caller's case; Find matches it ignoring case on
    // each use.
    return Find(path) ? RegKey(this, path) : RegKey();
}

RegKey Registry::CreateKey(const QStringList& path)
{
    std::lock_guard lock(m_mutex);
    // All segments are checked before anything is created, so a bad segment creates no part of the
    // path.
    if (!std::all_of(path.begin(), path.end(), ValidKeyName))
        return RegKey();
    Node* node = m_root.get();
    bool created = false;
    for (const QString& segment : path) {
        Node* child = node->Child(segment);
        if (!child) {
            child = node->AddChild(segment);
            created = true;
        }
        node = child;
    }
    if (created)
        Changed();  // a failed save keeps the key in memory for the next one
    // An existing key returns a handle without saving.
    return RegKey(this, path);
}

bool Registry::DeleteKey(const QStringList& path)
{
    std::lock_guard lock(m_mutex);
    // The root itself cannot be deleted.
    if (path.isEmpty())
        return false;
    Node* parent = Find(path.mid(0, path.size() - 1));
    if (!parent || !parent->RemoveChild(path.back()))
        return false;
    return Changed();
}

bool Registry::KeyExists(const QStringList& path)
{
    std::lock_guard lock(m_mutex);
    return Find(path) != nullptr;
}

QStringList Registry::SubKeyNames(const QStringList& path)
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    if (Node* node = Find(path))
        for (const auto& key : node->keys)
            names << key->name;
    return names;
}

QStringList Registry::ValueNames(const QStringList& path)
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    if (Node* node = Find(path))
        for (const auto& value : node->values)
            names << value.first;
    return names;
}

std::optional<RegValue> Registry::QueryValue(const QStringList& path, const QString& name)
{
    std::lock_guard lock(m_mutex);
    Node* node = Find(path);
    if (!node)
        return std::nullopt;
    // The value is returned as a copy, so later writes to the store do not change it.
    if (auto* value = node->FindValue(name))
        return value->second;
    return std::nullopt;
}

bool Registry::SetValue(const QStringList& path, const QString& name, const RegValue& value)
{
    std::lock_guard lock(m_mutex);
    Node* node = Find(path);
    if (!node || !ValidValueName(name))
        return false;
    // Replacing keeps the value's place and the case of its first name; a new name goes at the
    // end.
    if (auto* existing = node->FindValue(name))
        existing->second = value;
    else
        node->values.emplace_back(name, value);
    return Changed();
}

bool Registry::DeleteValue(const QStringList& path, const QString& name)
{
    std::lock_guard lock(m_mutex);
    Node* node = Find(path);
    if (!node)
        return false;
    auto at = std::find_if(node->values.begin(), node->values.end(),
                           [&](const auto& value) { return SameName(value.first, name); });
    // A missing value returns false and saves nothing.
    if (at == node->values.end())
        return false;
    node->values.erase(at);
    return Changed();
}

Registry::Batch::Batch(Registry& registry) : m_registry(registry)
{
    std::lock_guard lock(m_registry.m_mutex);
    ++m_registry.m_batchDepth;
}

Registry::Batch::~Batch()
{
    std::lock_guard lock(m_registry.m_mutex);
    // Batches nest: only the outermost end saves, and only when something changed.
    if (--m_registry.m_batchDepth == 0 && m_registry.m_dirty)
        m_registry.Save();
}

Registry& Registry::Get()
{
    if (Registry* set = Current())
        return *set;
    // When Current gives no store, a function-local store on the default path is used; the static
    // flag's initializer loads it once, on first use.
    static Registry store(DefaultFilePath());
    static const bool loaded = (store.Load(), true);
    (void)loaded;
    return store;
}
