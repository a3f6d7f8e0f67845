#pragma once
// The symbols of a Bagpipe Music Writer file that the import leaves out, by
// kind, told to the user once the file is read.

#include <QByteArray>
#include <QMap>

class BwwLeftOut {
public:
    void Add(const QByteArray& kind, int count = 1) { counts[kind] += count; }
    // Tells the user what was left out, the kinds most often met first;
    // nothing when nothing was.
    void Report() const;

private:
    QMap<QByteArray, int> counts;
};
