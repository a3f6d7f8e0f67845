#pragma once
// A handle to one key of a Registry store, named by its path of segments.
// It stays usable as long as the store lives; when the key is deleted the
// handle's reads find nothing and its writes fail until the key is created
// again. Names compare ignoring case and keep the case they were made with.

#include "platform/RegValue.h"

#include <QStringList>

#include <optional>

class Registry;

class RegKey {
public:
    RegKey() = default;  // refers to no store; every operation fails

    bool Exists() const;
    explicit operator bool() const { return Exists(); }
    const QStringList& Path() const { return m_path; }
    QString Name() const { return m_path.isEmpty() ? QString() : m_path.back(); }

    // A subkey name is one segment: "Endari/Dre/Edri" names a single key.
    RegKey OpenSubKey(const QString& name) const;    // no key when missing
    RegKey CreateSubKey(const QString& name) const;  // made when missing
    bool DeleteSubKey(const QString& name) const;    // with everything below it

    // Subkeys in name order ignoring case; values in the order first written.
    QStringList SubKeyNames() const;
    QStringList ValueNames() const;

    std::optional<RegValue> QueryValue(const QString& name) const;
    // Writes a value, replacing one of the same name whatever its type. False
    // when the key is gone or the name is not allowed, and also when the store
    // could not be saved (the value is then kept in memory and saved with the
    // next write that succeeds).
    bool SetValue(const QString& name, const RegValue& value) const;
    bool SetString(const QString& name, const QString& text) const;
    bool SetDword(const QString& name, uint32_t number) const;
    bool DeleteValue(const QString& name) const;

    // Reads with a default that is written when the value is missing. A string
    // is read up to its first null character. A value of the other type is
    // left alone and the default answered.
    QString ReadString(const QString& name, const QString& defaultText) const;
    uint32_t ReadDword(const QString& name, uint32_t defaultNumber) const;

private:
    friend class Registry;
    RegKey(Registry* registry, QStringList path) : m_registry(registry), m_path(std::move(path)) {}

    Registry* m_registry = nullptr;
    QStringList m_path;
};
