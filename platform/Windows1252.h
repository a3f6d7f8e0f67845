#pragma once
// Narrow text as older Windows programs wrote it.

#include <QByteArray>
#include <QString>

// Windows-1252 bytes as text: 0x80-0x9F by the code page (its undefined bytes
// become the control characters of the same value), every other byte as Latin-1.
QString DecodeWindows1252(const QByteArray& bytes);
