#pragma once
// Reads of one value of an open registry key with a default that is written
// into the key when the value is missing. They answer 0 when the value was
// there, ERROR_FILE_NOT_FOUND when the default was used, and
// ERROR_INVALID_PARAMETER (touching nothing) for a null key or target.
// A value of the other type is left alone and read as the default.

#include "platform/RegKey.h"

#include <QString>

#include <cstdint>

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_INVALID_PARAMETER = 87;

long RegReadDword(const RegKey* key, const QString& name, uint32_t* value, uint32_t defaultValue);
long RegReadString(const RegKey* key, const QString& name, QString* value, const QString& defaultValue);
