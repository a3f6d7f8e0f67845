/*
 * Forwards each operation to its Registry along with the handle's path; a subkey's path is that
 * path plus one segment. A handle without a store answers false, empty or no key. The store looks
 * the path up again on every call, which is how a handle outlives the deletion of its key.
 */
#include "platform/RegKey.h"

#include "platform/Registry.h"

bool RegKey::Exists() const
{
    return m_registry && m_registry->KeyExists(m_path);
}

RegKey RegKey::OpenSubKey(const QString& name) const
{
    // The name is appended as a single segment, so a backslash in it is not split here.
    return m_registry ? m_registry->OpenKey(m_path + QStringList{name}) : RegKey();
}

RegKey RegKey::CreateSubKey(const QString& name) const
{
    // Only below a key that still exists, as a deleted key's handle makes nothing.
    return Exists() ? m_registry->CreateKey(m_path + QStringList{name}) : RegKey();
}

bool RegKey::DeleteSubKey(const QString& name) const
{
    return m_registry && m_registry->DeleteKey(m_path + QStringList{name});
}

QStringList RegKey::SubKeyNames() const
{
    return m_registry ? m_registry->SubKeyNames(m_path) : QStringList();
}

QStringList RegKey::ValueNames() const
{
    return m_registry ? m_registry->ValueNames(m_path) : QStringList();
}

std::optional<RegValue> RegKey::QueryValue(const QString& name) const
{
    return m_registry ? m_registry->QueryValue(m_path, name) : std::nullopt;
}

bool RegKey::SetValue(const QString& name, const RegValue& value) const
{
    return m_registry && m_registry->SetValue(m_path, name, value);
}

bool RegKey::SetString(const QString& name, const QString& text) const
{
    return SetValue(name, RegValue::String(text));
}

bool RegKey::SetDword(const QString& name, uint32_t number) const
{
    return SetValue(name, RegValue::Dword(number));
}

bool RegKey::DeleteValue(const QString& name) const
{
    return m_registry && m_registry->DeleteValue(m_path, name);
}

QString RegKey::ReadString(const QString& name, const QString& defaultText) const
{
    const std::optional<RegValue> value = QueryValue(name);
    if (!value) {
        // The default is written so that the value appears in the store; the write's result is not
        // checked, and the default is answered either way.
        SetString(name, defaultText);
        return defaultText;
    }
    if (value->type != RegType::String)
        return defaultText;
    // Text stored as "ab", a null, then "cd" reads as "ab".
    const qsizetype end = value->string.indexOf(QChar(0));
    return end < 0 ? value->string : value->string.left(end);
}

uint32_t RegKey::ReadDword(const QString& name, uint32_t defaultNumber) const
{
    const std::optional<RegValue> value = QueryValue(name);
    if (!value) {
        SetDword(name, defaultNumber);
        return defaultNumber;
    }
    return value->type == RegType::Dword ? value->dword : defaultNumber;
}
