#pragma once
// The gracenote movement definitions the program ships (data/movements.json)
// and their place in the registry store, where the palettes and the
// conversion of older scores read them:
//
//   ...\ZAZ Movements\<palette>\<movement>
//
// A palette key holds "ToolbarIndex" and "MenuButtonIndex"; a movement key
// "Chars" (one music-font glyph per note), "RelativeNotePositions" (one digit
// per gracenote: its stave position minus 3, empty for a single note),
// "DrawStave", "FixedStavePosition" (0 or more: usable by the conversion) and
// "ToolbarIndex" (its button slot in the palette).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

class Registry;

class MovementDefinitions {
public:
    static constexpr int kMaxNameLength = 254;  // a key name, and a string value's characters

    struct Movement {
        QString name;
        QString chars;
        QString relativeNotePositions;
        uint32_t drawStave = 1;
        int32_t fixedStavePosition = 0;
        uint32_t toolbarIndex = 0;
        // What earlier releases shipped as "Chars" and "RelativeNotePositions".
        std::vector<std::pair<QString, QString>> shippedBefore;
    };
    struct Palette {
        QString name;
        uint32_t toolbarIndex = 0;
        uint32_t menuButtonIndex = 0;
        std::vector<Movement> movements;  // in the order of the file
    };

    // "HKEY_CURRENT_USER\Software\Brevand Software Ltd\TalvaskerrPro4\ZAZ Movements\" as segments.
    static QStringList RootPath();
    // The four palettes in the order the main frame loads them.
    static QStringList PaletteNames();

    // Reads a definitions file. The file is checked as a whole: on any fault
    // nothing is kept and Error() says what is wrong and where.
    bool Load(const QString& path);
    bool Parse(const QByteArray& json);
    QString Error() const { return m_error; }
    const std::vector<Palette>& Palettes() const { return m_palettes; }
    const Movement* Find(const QString& palette, const QString& movement) const;

    // Writes the definitions into the store without touching what the user
    // made: missing keys and values are added, so a user's changed values
    // stay and a second import changes nothing. A movement key holding
    // nothing but what a failed conversion lookup leaves behind (empty
    // "Chars" and "RelativeNotePositions", "FixedStavePosition" -1, no
    // "ToolbarIndex") is no one's definition and is filled in; so is one
    // whose "Chars" and "RelativeNotePositions" together still equal what an
    // earlier release shipped, which corrects it. Answers the number of
    // values written, or -1 when the store could not be saved.
    int ImportInto(Registry& registry) const;

private:
    bool Fail(const QString& message);

    std::vector<Palette> m_palettes;
    QString m_error;
};
