// Brings the shipped gracenote movement definitions into the user's registry
// store: missing keys and values are added, and a definition still as an
// earlier release shipped it is corrected; what the user changed stays.
//
// Usage: tvq_import_movements <definitions.json>
// Exit status: 0 done (also when there was nothing to add), 1 the file or the
// store failed, 2 wrong usage.

#include "model/MovementDefinitions.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        err << "usage: tvq_import_movements <definitions.json>\n";
        return 2;
    }

    MovementDefinitions definitions;
    if (!definitions.Load(arguments[1])) {
        err << "tvq_import_movements: " << definitions.Error() << "\n";
        return 1;
    }
    Registry registry(Registry::DefaultFilePath());
    const Registry::LoadResult loaded = registry.Load();
    if (loaded == Registry::LoadResult::Unreadable) {
        err << "tvq_import_movements: the settings store " << registry.FilePath() << " cannot be read; left alone\n";
        return 1;
    }
    if (loaded == Registry::LoadResult::Damaged)
        err << "tvq_import_movements: the damaged settings store was kept as " << registry.SetAsidePath() << "\n";
    if (definitions.ImportInto(registry) < 0) {
        err << "tvq_import_movements: the settings store " << registry.FilePath() << " could not be written\n";
        return 1;
    }
    return 0;
}
