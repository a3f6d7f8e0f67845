// Builds the quick-start templates into a folder.
//
// Usage: tvq_templategen <fonts folder> <output folder>
// Exit status: 0 every template written, 1 one could not be written, 2 wrong usage.

#include "TemplateBuilder.h"

#include "document/TalvaskerrProDoc.h"
#include "model/TVQChar.h"
#include "platform/Fonts.h"
#include "platform/ScriptedUi.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 3) {
        err << "usage: tvq_templategen <fonts folder> <output folder>\n";
        return 2;
    }
    // Bars are laid out from the widths of the music font's glyphs: built
    // without it, a template would be laid out again, and its bytes change,
    // the first time the program opens and saves it.
    Fonts::RegisterFolder(app.arguments()[1]);
    if (!Fonts::IsInstalled(QLatin1String(CTVQChar::kFaceName))) {
        err << "tvq_templategen: no music font in " << app.arguments()[1] << "\n";
        return 1;
    }
    const QDir out(app.arguments()[2]);
    if (!QDir().mkpath(out.path())) {
        err << "tvq_templategen: cannot make " << out.path() << "\n";
        return 1;
    }
    // A failed save is reported here, never in a window.
    ScriptedUi ui;
    Ui::Scoped scope(ui);
    for (const TemplateRecipe& recipe : TemplateBuilder::Recipes()) {
        CTalvaskerrProDoc document;
        TemplateBuilder::Build(recipe, document);
        const QString path = out.filePath(recipe.fileName);
        if (!document.OnSaveDocument(path)) {
            err << "tvq_templategen: cannot write " << path;
            for (const auto& box : ui.MessageBoxes())
                err << ": " << box.text;
            err << "\n";
            return 1;
        }
    }
    return 0;
}
