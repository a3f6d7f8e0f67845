#pragma once
// The bits per pixel a picture file stores, read from its header. A loaded
// picture cannot tell: pictures load as 32-bit pixels whether the file held
// 24 or 32 bits, and 16-bit ones load widened.

#include <QString>

// The depth that a BMP, PNG or JPEG file's header gives (a PNG's sample
// depth times its channels, a JPEG's precision times its components); 0 for
// any other file, or one whose header cannot be read.
int PictureFileDepth(const QString& path);
