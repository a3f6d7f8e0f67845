/*
 * Checks that CTVQFileDialog::NameForType puts the extension of the chosen type on a typed name,
 * replacing any old one and dropping any folder.
 */
#include "platform/TVQFileDialog.h"

#include <gtest/gtest.h>

namespace {

TEST(TVQFileDialogTest, TypedNameTakesTheExtensionOfTheChosenType)
{
    // Description and pattern pairs are separated by bars, and index 1 picks the first pattern, so
    // indices 0 and 3 fall outside.
    const QString filter = QStringLiteral("Scores (*.tqb)|*.tqb|Play only (*.tqp)|*.tqp||");
    struct Case {
        const char* typed;
        int index;
        const char* expected;
    } cases[] = {
        {"Tune.tqb", 2, "Tune.tqp"},
        {"Tune", 2, "Tune.tqp"},
        {"/pipes/Tune.tqb", 1, "Tune.tqb"},
        {"", 2, ""},          // nothing typed: nothing filled in
        {"Tune.tqb", 3, ""},  // no such type
        {"Tune.tqb", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTVQFileDialog::NameForType(QLatin1String(c.typed), filter, c.index), QLatin1String(c.expected))
            << c.typed << " " << c.index;
}

}  // namespace
