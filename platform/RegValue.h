#pragma once
// One typed value of the registry store: a string (REG_SZ), an expandable
// string (REG_EXPAND_SZ, kept and read as the text it holds: nothing here
// expands it) or a 32-bit number (REG_DWORD). The type numbers are the
// classic ones.

#include <QByteArray>
#include <QString>

#include <cstdint>

enum class RegType : uint32_t { String = 1, ExpandString = 2, Dword = 4 };

struct RegValue {
    RegType type = RegType::String;
    QString string;      // the text of a REG_SZ or REG_EXPAND_SZ value
    uint32_t dword = 0;  // the number of a REG_DWORD value

    static RegValue String(const QString& text) { return RegValue{RegType::String, text, 0}; }
    static RegValue ExpandString(const QString& text) { return RegValue{RegType::ExpandString, text, 0}; }
    static RegValue Dword(uint32_t number) { return RegValue{RegType::Dword, QString(), number}; }

    // The value's bytes as a reader of the registry gets them: UTF-16LE text
    // with its terminating null character, or four little-endian bytes.
    QByteArray Bytes() const;

    bool operator==(const RegValue& other) const;
};
