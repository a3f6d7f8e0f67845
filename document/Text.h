#pragma once
// A header text of the version-2 model (title, type or composer): its box,
// its font settings and its text. Stored inline in the file, without a class tag.

#include "platform/LogFont.h"

#include <QString>

class Archive;

class CText {
public:
    enum Style { Bold = 1, Italic = 2, Underline = 4 };

    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    double pointSize = 8.0;
    int word1 = 0;
    int word2 = 0;
    QString faceName = QStringLiteral("Arial");
    QString text = QStringLiteral("Text");
    int alignment = 3;
    int word3 = 0;
    int style = 0;  // Style bits
    int word4 = 0;
    double scale = 1.0;
    LogFont font;

    // Stores the face and rebuilds the font at the text's size and scale.
    void CreateFont(const QString& face);

    // Reads the record and derives the font; version-2 files are never written.
    void Serialize(Archive& ar);
};
