#pragma once
// The fonts the program draws with: looking a family up among the installed
// fonts by its face name, and registering the font files the program ships.
//
// A lookup never substitutes: a family that is not installed is reported as
// missing, so the caller can draw nothing (music glyphs) or choose its own
// fallback (text areas use GenericSansSerif()).

#include <QString>
#include <QStringList>

class Fonts {
public:
    // Whether a family of this face name is installed (system fonts and the
    // files registered below). Face names compare without regard to case.
    static bool IsInstalled(const QString& family);
    // The installed family's own spelling of the face name, or an empty
    // string when it is not installed.
    static QString InstalledName(const QString& family);

    // Registers every font file (*.otf, *.ttf) of a folder, in name order,
    // for this process. Files registered before and files that are not
    // fonts are skipped. Answers the number of files newly registered.
    static int RegisterFolder(const QString& folder);
    // Registers one font file; false when it cannot be read as a font.
    static bool RegisterFile(const QString& path);

    // Counts the registrations; caches of font data compare it to notice
    // that the set of installed fonts has changed, so fonts must be
    // registered through this class, never with QFontDatabase directly.
    static unsigned Generation();

    // The family used where a generic sans-serif face is asked for.
    static QString GenericSansSerif();
};
