#pragma once
// The file dialog's one addition: when the user picks another file type, the
// extension of the typed file name follows it.

#include <QString>

class CTVQFileDialog {
public:
    // The name to show after switching to the file type filterIndex (counted
    // from 1) of a "Desc|pattern|Desc|pattern||" filter; empty when the typed
    // name has no title or the type has no pattern (the name is left alone).
    static QString NameForType(const QString& typedName, const QString& filter, int filterIndex);
};
