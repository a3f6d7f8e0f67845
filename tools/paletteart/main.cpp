// Draws the stored button strips of the movement palettes from the shipped
// definitions: for each palette whose button count has a stored strip, its
// templates' pictures in slot order, saved as <output>/<strip number>.png.
//
// Usage: tvq_paletteart <definitions.json> <fonts folder> <output folder>
// Exit status: 0 every strip drawn, 1 a strip could not be made, 2 wrong usage.

#include "model/MovementDefinitions.h"
#include "model/PaletteButtons.h"
#include "platform/Fonts.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <map>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4) {
        err << "usage: tvq_paletteart <definitions.json> <fonts folder> <output folder>\n";
        return 2;
    }
    MovementDefinitions definitions;
    if (!definitions.Load(arguments[1])) {
        err << "tvq_paletteart: " << definitions.Error() << "\n";
        return 1;
    }
    // Without the music font every picture would come out empty.
    Fonts::RegisterFolder(arguments[2]);
    if (!Fonts::IsInstalled(QStringLiteral("Brevand_TalvaskerrPro4"))) {
        err << "tvq_paletteart: no music font in " << arguments[2] << "\n";
        return 1;
    }
    if (!QDir().mkpath(arguments[3])) {
        err << "tvq_paletteart: cannot make " << arguments[3] << "\n";
        return 1;
    }

    std::map<int, QString> drawn;  // strip number -> palette
    for (const auto& palette : definitions.Palettes()) {
        const int strip = PaletteButtons::StoredStripFor(int(palette.movements.size()));
        if (strip == 0)
            continue;
        if (drawn.count(strip)) {
            err << "tvq_paletteart: palettes " << drawn[strip] << " and " << palette.name
                << " both have " << palette.movements.size() << " buttons\n";
            return 1;
        }
        auto movements = palette.movements;
        std::sort(movements.begin(), movements.end(),
                  [](const auto& a, const auto& b) { return a.toolbarIndex < b.toolbarIndex; });
        std::vector<std::unique_ptr<CNoteBase>> templates;
        std::vector<CNoteBase*> pointers;
        for (const auto& movement : movements) {
            templates.push_back(PaletteButtons::MakeTemplate(movement.name, movement.chars, movement.relativeNotePositions));
            pointers.push_back(templates.back().get());
        }
        const QString path = QDir(arguments[3]).filePath(QStringLiteral("%1.png").arg(strip));
        if (!PaletteButtons::DrawStrip(pointers).save(path, "PNG")) {
            err << "tvq_paletteart: cannot write " << path << "\n";
            return 1;
        }
        drawn[strip] = palette.name;
    }
    for (int strip : {359, 361, 362, 363})
        if (!drawn.count(strip)) {
            err << "tvq_paletteart: no palette has the button count of strip " << strip << "\n";
            return 1;
        }
    return 0;
}
