#pragma once
// What the fuzz targets share: a headless application (unless one already
// runs, as in the test suite), a private temporary folder, the movement
// definitions in a store of their own, and an active view the conversions
// report to.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace FuzzEnvironment {

// Once per process; later calls do nothing.
void Init();
// A path in the private temporary folder.
QString TempPath(const QString& name);
// The bytes written to TempPath(name); answers the path.
QString WriteTemp(const QString& name, const uint8_t* data, size_t size);
QByteArray Bytes(const uint8_t* data, size_t size);

}  // namespace FuzzEnvironment
