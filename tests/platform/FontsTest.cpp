/*
 * Tests font lookup by exact face name, ignoring case, and registering font files from a folder.
 * Generation changes when a registration adds a face and stays the same when it adds none.
 */
#include "platform/Fonts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QString FixtureFont(const QString& name)
{
    // TVQ_TEST_DATA_DIR must expand to a string literal, since it is joined to "/fonts/" by
    // adjacent-literal concatenation.
    return QStringLiteral(TVQ_TEST_DATA_DIR "/fonts/") + name;
}
}  // namespace

TEST(Fonts, LooksFamiliesUpByFaceNameWithoutSubstitution)
{
    struct Case {
        const char* name;
        bool installed;
    };
    const Case cases[] = {
        {"DejaVu Sans", true},
        {"dejavu sans", true},  // face names ignore case
        {"DejaVu", false},      // no prefix matching
        {"DejaVu Sans Extra", false},
        {"Brevand_NoSuchFace", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fonts::IsInstalled(QString::fromUtf8(c.name)), c.installed) << c.name;
    // InstalledName answers the installed spelling of the family, and an empty string when no face
    // matches.
    EXPECT_EQ(Fonts::InstalledName(QStringLiteral("dejavu sans")), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(Fonts::InstalledName(QStringLiteral("Brevand_NoSuchFace")).isEmpty());
    EXPECT_TRUE(Fonts::IsInstalled(Fonts::GenericSansSerif()));
}

TEST(Fonts, RegisterFolderInstallsEveryFontFileOnce)
{
    const QString family = QStringLiteral("Tvq Folder Face");
    ASSERT_FALSE(Fonts::IsInstalled(family));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Copying under an upper-case ".TTF" shows the extension is matched without regard to case.
    // The broken file, the text file and the folder named sub.ttf add nothing, so the count below
    // is 1.
    ASSERT_TRUE(QFile::copy(FixtureFont(QStringLiteral("FolderFace.ttf")), dir.filePath("FolderFace.TTF")));
    QFile broken(dir.filePath("broken.ttf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font at all");
    broken.close();
    QFile notes(dir.filePath("readme.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    QDir(dir.path()).mkdir("sub.ttf");  // a folder is not a font file

    const unsigned before = Fonts::Generation();
    EXPECT_EQ(Fonts::RegisterFolder(dir.path()), 1);
    EXPECT_TRUE(Fonts::IsInstalled(family));
    EXPECT_NE(Fonts::Generation(), before);

    // Registering the same folder again adds nothing.
    const unsigned after = Fonts::Generation();
    // A second pass over the same folder returns 0 and leaves Generation unchanged.
    EXPECT_EQ(Fonts::RegisterFolder(dir.path()), 0);
    EXPECT_EQ(Fonts::Generation(), after);
}

TEST(Fonts, MissingFoldersAndFilesRegisterNothing)
{
    EXPECT_EQ(Fonts::RegisterFolder(QString()), 0);
    EXPECT_EQ(Fonts::RegisterFolder(QStringLiteral("/nonexistent/tvq/fonts")), 0);
    EXPECT_FALSE(Fonts::RegisterFile(QStringLiteral("/nonexistent/tvq/font.ttf")));
}
