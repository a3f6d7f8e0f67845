/*
 * Reads one value of a registry key with a default, answering whether the value existed before the
 * read.
 */
#include "app/RegRead.h"

namespace {
long PresenceCode(const RegKey& key, const QString& name)
{
    return key.QueryValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}
}  // namespace

long RegReadDword(const RegKey* key, const QString& name, uint32_t* value, uint32_t defaultValue)
{
    if (!key || !value)
        return ERROR_INVALID_PARAMETER;
    // Presence is checked before the read, since the read may store the default and would then
    // hide that it was missing.
    const long code = PresenceCode(*key, name);
    *value = key->ReadDword(name, defaultValue);
    return code;
}

long RegReadString(const RegKey* key, const QString& name, QString* value, const QString& defaultValue)
{
    if (!key || !value)
        return ERROR_INVALID_PARAMETER;
    const long code = PresenceCode(*key, name);
    *value = key->ReadString(name, defaultValue);
    return code;
}
