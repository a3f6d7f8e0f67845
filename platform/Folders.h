#pragma once
// Where the program finds its shared data and keeps the user's settings.
// Every folder is answered with "/" between its pieces and a trailing "/", so
// a file name can be appended directly. The environment is read on each call.
// The program never creates the data folders: installation lays them out.

#include <QString>

class Folders {
public:
    // $TVQ_COMMON_APPDATA when set, else $XDG_DATA_HOME when set to an
    // absolute path, else ~/.local/share.
    static QString CommonAppData();
    // CommonAppData() + "BrevandLtd/TalvaskerrPro4/".
    static QString SharedData();
    // Below the shared data folder.
    static QString MusicScores();        // "Music Scores/"
    static QString InstrumentSamples();  // "Instrument Samples/"
    static QString Templates();          // "Templates/"
    static QString ImageLibrary();       // "Image Library/"
    static QString Fonts();              // "Fonts/"
    static QString LogFile();            // "talvkpro.log"

    // The user's settings folder: ($XDG_CONFIG_HOME when set to an absolute
    // path, else ~/.config) + "TalvaskerrPro/".
    static QString UserConfig();
};
