#pragma once
// Helpers shared by the test executables.

#include <QImage>
#include <QString>

namespace TestSupport {
// Folder for pictures that tests write for people to look at.
QString PictureDir();
// Saves an image as <PictureDir>/<name>.png and answers the path.
QString SavePicture(const QImage& image, const QString& name);
// The build tree's generated music fonts, registered once (no-op when absent).
bool RegisterBuildFonts();
}  // namespace TestSupport
