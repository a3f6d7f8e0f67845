#pragma once
// The characters of a Bagpipe Music Writer file, one at a time with one
// character of pushback, and the line of the file being read.

#include <QByteArray>

class QIODevice;

class BwwCharReader {
public:
    static constexpr int kEnd = -1;  // the end of the file

    // file: open for reading, not owned; null reads as an empty file.
    explicit BwwCharReader(QIODevice* file) : file(file) {}

    // The next character (0 to 255), or kEnd.
    int GetChar();
    // Gives back the character just read; the next GetChar answers it.
    void UngetChar(int c);
    // The line of the file being read, from 1.
    int FileLine() const { return fileLine; }

private:
    QIODevice* file = nullptr;
    QByteArray inBuffer;
    qsizetype inPos = 0;
    bool atEnd = false;
    int pushedBack = -2;  // -2: none
    int fileLine = 1;
};
