/*
 * Tests how CTVQToolbar turns movement keys in an in-memory registry into toolbar buttons and
 * palette pictures, and how ToolbarImages cuts a picture strip into cells. The fixture writes
 * palette and movement keys. LoadAll then loads the four palettes in PaletteNames order into one
 * toolbar, which gives one m_buttons list across all palettes, and counts the buttons each palette
 * adds. The tests cover templates built from glyph strings and position digits, which registry
 * values read as empty, exact palette names, slot placement and running numbers, and the stored
 * strips. The last test does the same checks against the shipped definitions file.
 */
#include "app/TVQToolbar.h"
#include "app/ToolbarImages.h"
#include "model/FixedNoteGroup.h"
#include "model/MovementDefinitions.h"
#include "model/NoteEx.h"
#include "model/PaletteButtons.h"
#include "platform/Registry.h"

#include "common/TestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

namespace {

class TVQToolbarTest : public ::testing::Test {
protected:
    Registry registry;  // in memory
    // Members are built in declaration order and destroyed in reverse, so this scope starts after
    // the registry exists and ends before the registry goes away.
    Registry::Scoped useIt{registry};

    RegKey Palette(const QString& palette)
    {
        return registry.CreateKey(MovementDefinitions::RootPath() << palette);
    }
    // A movement key; no slot leaves "ToolbarIndex" out.
    RegKey Movement(const QString& palette, const QString& name, const QString& chars, const QString& positions,
                    std::optional<uint32_t> slot)
    {
        // Palette creates the palette key on demand, so the first movement of a palette also
        // creates its palette key.
        const RegKey key = Palette(palette).CreateSubKey(name);
        key.SetString(QStringLiteral("Chars"), chars);
        key.SetString(QStringLiteral("RelativeNotePositions"), positions);
        key.SetDword(QStringLiteral("DrawStave"), 1);
        key.SetDword(QStringLiteral("FixedStavePosition"), 0);
        if (slot)
            key.SetDword(QStringLiteral("ToolbarIndex"), *slot);
        return key;
    }
    // n movements named <prefix><slot>, one gracenote each (a single note in Notes).
    void Movements(const QString& palette, const QString& prefix, int n)
    {
        // The match is exact, so the lowercase "notes" palette gets the movement glyph "!!" with
        // positions "14" rather than a single note glyph.
        const bool notes = palette == QLatin1String("Notes");
        for (int i = 0; i < n; ++i)
            Movement(palette, prefix + QString::number(i), notes ? QStringLiteral("&") : QStringLiteral("!!"),
                     notes ? QString() : QStringLiteral("14"), uint32_t(i));
    }

    // Loads the four palettes as the main frame does, each into fresh images.
    struct Loaded {
        std::vector<int> counts;
        // Holds one default-built image set per palette, indexed in the same order as
        // PaletteNames.
        std::vector<ToolbarImages> images = std::vector<ToolbarImages>(4);
    };
    Loaded LoadAll(CTVQToolbar& toolbar)
    {
        Loaded loaded;
        const QStringList names = MovementDefinitions::PaletteNames();
        for (int i = 0; i < 4; ++i) {
            // m_buttons accumulates across palettes, so each palette's count is the size
            // difference around its LoadPalette call.
            const size_t before = toolbar.m_buttons.size();
            // The image size is set before loading so that each strip is cut into 32 by 32 cells.
            loaded.images[size_t(i)].SetImageSize(QSize(32, 32));
            toolbar.LoadPalette(nullptr, names[i], &loaded.images[size_t(i)]);
            loaded.counts.push_back(int(toolbar.m_buttons.size() - before));
        }
        return loaded;
    }
};

CNoteEx* Note(CNoteBase* object)
{
    // This yields null for anything that is not a CNoteEx, and the tests dereference the result
    // directly.
    return dynamic_cast<CNoteEx*>(object);
}

std::vector<int> Positions(CNoteBase* object)
{
    // The result stays empty for a template that is not a CFixedNoteGroup, such as a single note.
    std::vector<int> positions;
    if (auto* movement = dynamic_cast<CFixedNoteGroup*>(object))
        for (int i = 0; i < movement->GetNoteCount(); ++i)
            positions.push_back(movement->GetNote(i)->m_nStavePosition);
    return positions;
}

TEST_F(TVQToolbarTest, ANoteWithoutPositionsIsTheGlyphsNoteAndAMovementIsBuiltFromItsDigits)
{
    Movement("Notes", "Semibreve", "$", "", 0);
    Movement("Notes", "Nothing", "", "", 1);
    Movement("Notes", "Expandable", "%", "", 2);
    Movement("Embellishments", "Short", "!!!", "27", 0);
    Movement("Embellishments", "Clamped", "!!!", "279", 1);
    // This replaces the plain string that Movement wrote with an expandable-string value holding
    // the same text.
    Palette("Notes").CreateSubKey("Expandable").SetValue("Chars", RegValue::ExpandString("%"));

    CTVQToolbar toolbar;
    LoadAll(toolbar);
    // There are three Notes buttons and two Embellishments buttons. "Nothing" gets a button even
    // though its Chars is empty.
    ASSERT_EQ(toolbar.m_buttons.size(), 5u);
    EXPECT_EQ(Note(toolbar.m_buttons[0].m_pTemplate.get())->m_nType, CNoteEx::Semibreve);
    EXPECT_EQ(Note(toolbar.m_buttons[1].m_pTemplate.get())->m_nType, CNoteEx::Crotchet);  // the zero character
    EXPECT_EQ(Note(toolbar.m_buttons[2].m_pTemplate.get())->m_nType, CNoteEx::Minim);     // "%" not expanded
    // Three glyph characters give three notes. With two digits, all three notes sit at 3. With
    // three digits, the notes sit at 5, 10 and 11.
    EXPECT_EQ(Positions(toolbar.m_buttons[3].m_pTemplate.get()), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(Positions(toolbar.m_buttons[4].m_pTemplate.get()), (std::vector<int>{5, 10, 11}));
    auto* movement = dynamic_cast<CFixedNoteGroup*>(toolbar.m_buttons[4].m_pTemplate.get());
    ASSERT_TRUE(movement);
    EXPECT_EQ(movement->GetName(), QStringLiteral("Clamped"));
}

TEST_F(TVQToolbarTest, StringValuesOutsideTheRulesReadAsEmpty)
{
    struct Case {
        const char* what;
        RegValue chars;
        int type;
    };
    // A 254-character string is still read as "$", so it gives a Semibreve. At 255 characters, or
    // with a DWORD value, Chars reads as empty and the result falls back to Crotchet. An embedded
    // zero ends the string, so the read yields just "(".
    const Case cases[] = {
        {"254 characters", RegValue::String(QStringLiteral("$") + QString(253, QLatin1Char('x'))), CNoteEx::Semibreve},
        {"255 characters", RegValue::String(QStringLiteral("$") + QString(254, QLatin1Char('x'))), CNoteEx::Crotchet},
        {"a number", RegValue::Dword(36), CNoteEx::Crotchet},
        {"up to a zero character", RegValue::String(QStringLiteral("(") + QChar(0) + QStringLiteral("$")),
         CNoteEx::Semiquaver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Deleting the root on each pass leaves exactly one movement for that case.
        registry.DeleteKey(MovementDefinitions::RootPath());
        Movement("Notes", "N", "", "", 0).SetValue("Chars", c.chars);
        CTVQToolbar toolbar;
        LoadAll(toolbar);
        ASSERT_EQ(toolbar.m_buttons.size(), 1u);
        EXPECT_EQ(Note(toolbar.m_buttons[0].m_pTemplate.get())->m_nType, c.type);
    }
}

TEST_F(TVQToolbarTest, PaletteNamesMatchExactly)
{
    Movements("notes", "n", 3);
    Movements("Doublings", "d", 2);
    Palette("unknown").SetString("Chars", "");  // what the conversion may leave beside the palettes
    CTVQToolbar toolbar;
    const Loaded loaded = LoadAll(toolbar);
    // Only "Doublings" matches a palette name. The other three counts stay 0, and the stray
    // "unknown" key adds nothing.
    EXPECT_EQ(loaded.counts, (std::vector<int>{0, 2, 0, 0}));
    EXPECT_EQ(loaded.images[0].GetCount(), 0);
}

TEST_F(TVQToolbarTest, RunningNumbersCountOnAcrossPalettesAndButtonsFollowTheirSlots)
{
    Movements("Notes", "n", 10);
    // Opened in name order, placed by slot: "a" is opened first but sits last.
    Movement("Doublings", "a", "!!", "14", 23);
    for (int i = 0; i < 23; ++i)
        Movement("Doublings", QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')), "!!", "14", uint32_t(i));
    Movements("Embellishments", "e", 3);

    CTVQToolbar toolbar;
    const Loaded loaded = LoadAll(toolbar);
    // Doublings holds 24 buttons: "a" plus d00 to d22.
    EXPECT_EQ(loaded.counts, (std::vector<int>{10, 24, 3, 0}));
    EXPECT_EQ(toolbar.m_buttons[10].m_strName, QStringLiteral("d00"));  // Doublings slot 0
    EXPECT_EQ(toolbar.m_buttons[33].m_strName, QStringLiteral("a"));
    // Numbering continues after the Notes buttons, which take 0 to 9. "a" is opened first in
    // Doublings, so it takes 10 even though it is placed at slot 23.
    EXPECT_EQ(toolbar.m_buttons[33].m_nRunningNumber, 10u);
    EXPECT_EQ(toolbar.m_buttons[34].m_strName, QStringLiteral("e0"));  // the first Embellishments button

    // The running number belongs to each toolbar instance and is not shared between toolbars.
    CTVQToolbar second;  // a new holder counts from 0 again
    LoadAll(second);
    EXPECT_EQ(second.m_buttons[0].m_nRunningNumber, 0u);
}

TEST_F(TVQToolbarTest, MovementsWithoutAUsableSlotOrDefinitionGetNoButton)
{
    Movement("Doublings", "Slot 0", "!!", "14", 0);
    Movement("Doublings", "Slot 0 again", "!!", "14", 0);       // a slot taken first by "Slot 0"
    Movement("Doublings", "No slot", "!!", "14", std::nullopt);  // as a failed conversion lookup leaves it
    Movement("Doublings", "No notes", "", "14", 1);
    Movement("Doublings", "Far slot", "!!", "14", 7);
    Palette("Doublings").CreateSubKey("Text slot").SetString("ToolbarIndex", "2");

    CTVQToolbar toolbar;
    const Loaded loaded = LoadAll(toolbar);
    // Only "Slot 0" and "Far slot" survive. The repeated slot, the missing index, the empty Chars
    // and the text-typed index each cost a button. Slot 7 leaves a gap but still lands right after
    // slot 0.
    ASSERT_EQ(loaded.counts[1], 2);
    EXPECT_EQ(toolbar.m_buttons[0].m_strName, QStringLiteral("Slot 0"));
    EXPECT_EQ(toolbar.m_buttons[1].m_strName, QStringLiteral("Far slot"));
    // No button is kept without a template.
    for (const auto& button : toolbar.m_buttons)
        EXPECT_TRUE(button.m_pTemplate);
}

TEST_F(TVQToolbarTest, NothingLoadsWithoutTheMovementRoot)
{
    CTVQToolbar toolbar;
    const Loaded loaded = LoadAll(toolbar);
    EXPECT_TRUE(toolbar.m_buttons.empty());
    EXPECT_EQ(loaded.images[1].GetCount(), 0);
}

TEST_F(TVQToolbarTest, APaletteShowsTheStoredStripOfItsButtonCount)
{
    Movements("Doublings", "d", 24);
    Movements("Embellishments", "e", 25);
    CTVQToolbar toolbar;
    const Loaded loaded = LoadAll(toolbar);
    const QImage strip(CTVQToolbar::ButtonBitmapFor(24));
    // 24 cells of 32 pixels give a width of 768.
    ASSERT_EQ(strip.size(), QSize(768, 32));
    ASSERT_EQ(loaded.images[1].GetCount(), 24);
    // Image 5 starts at x = 5 × 32 = 160. The strip is converted to the format the images are
    // stored in before comparing.
    EXPECT_EQ(loaded.images[1].GetImage(5),
              strip.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy(160, 0, 32, 32));
    // No picture strip is used for a count of 25, so this palette shows no images even though it
    // has buttons.
    EXPECT_EQ(loaded.images[2].GetCount(), 0);
}

TEST(ToolbarImagesTest, AStripIsCutIntoImagesOfTheImageSize)
{
    QImage strip(100, 20, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    strip.setPixel(40, 3, 0xFF000000);  // black stays: nothing is keyed out
    ToolbarImages images;
    images.SetImageSize(QSize(32, 32));
    // 100 / 32 gives 3 cells, with 4 pixels left over.
    EXPECT_EQ(images.Load(strip), 3);  // the last 4 pixels make no image
    EXPECT_EQ(images.GetImage(1).size(), QSize(32, 32));
    // Pixel x = 40 falls in cell 1 at 40 − 32 = 8.
    EXPECT_EQ(images.GetImage(1).pixel(8, 3), 0xFF000000u);
    // The strip is only 20 pixels high, so rows 20 to 31 of each cell stay transparent.
    EXPECT_EQ(qAlpha(images.GetImage(1).pixel(8, 25)), 0);  // below the strip
    EXPECT_TRUE(images.GetImage(3).isNull());
    EXPECT_EQ(images.Load(QImage()), 0);
}

// The shipped definitions, as install-data brings them into the store.
class ShippedPalettesTest : public TVQToolbarTest {
protected:
    void SetUp() override
    {
        // The fonts must be registered before anything is drawn. ImportInto must report at least
        // one imported definition.
        ASSERT_TRUE(TestSupport::RegisterBuildFonts());
        MovementDefinitions definitions;
        ASSERT_TRUE(definitions.Load(QStringLiteral(TVQ_SOURCE_DIR "/data/movements.json")));
        ASSERT_GT(definitions.ImportInto(registry), 0);
    }
};

bool HasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// A picture of a palette's images for people to look at: four times the
// size, on white, one row of at most 12 buttons.
QImage Sheet(const ToolbarImages& images)
{
    const int perRow = 12, scale = 4, n = images.GetCount();
    // The row count is rounded up. For example, 40 images give 4 rows, which is 4 × 128 = 512
    // pixels high on a 1536-pixel-wide sheet.
    QImage sheet(perRow * 32 * scale, ((n + perRow - 1) / perRow) * 32 * scale, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < n; ++i)
        painter.drawImage(QRect((i % perRow) * 32 * scale, (i / perRow) * 32 * scale, 32 * scale, 32 * scale),
                          images.GetImage(i));
    return sheet;
}

TEST_F(ShippedPalettesTest, LoadAsTheRibbonExpectsWithPicturesThatMatchTheirButtons)
{
    CTVQToolbar toolbar;
    const Loaded loaded = LoadAll(toolbar);
    // The counts are for Notes, Doublings, Embellishments and the fourth palette, in PaletteNames
    // order.
    EXPECT_EQ(loaded.counts, (std::vector<int>{7, 24, 40, 36}));
    EXPECT_EQ(toolbar.m_buttons[2].m_strName, QStringLiteral("Crotchet"));
    // Doublings buttons start after the 7 Notes buttons, so 7 + 12 is Doublings button 12.
    EXPECT_EQ(toolbar.m_buttons[7 + 12].m_strName, QStringLiteral("D"));
    EXPECT_EQ(Positions(toolbar.m_buttons[7 + 12].m_pTemplate.get()), (std::vector<int>{4, 7, 6}));

    // Every image is the picture of its own button: the stored strips were
    // drawn from the same definitions, and Notes is drawn now.
    size_t first = 0;
    // first holds the offset of the current palette's buttons in the shared m_buttons list.
    for (int p = 0; p < 4; ++p) {
        const ToolbarImages& images = loaded.images[size_t(p)];
        ASSERT_EQ(images.GetCount(), loaded.counts[size_t(p)]);
        TestSupport::SavePicture(Sheet(images), QStringLiteral("palette-") + MovementDefinitions::PaletteNames()[p]);
        std::vector<CNoteBase*> templates;
        for (int i = 0; i < loaded.counts[size_t(p)]; ++i)
            templates.push_back(toolbar.m_buttons[first + size_t(i)].m_pTemplate.get());
        // The templates are redrawn in button order. Cell i of the drawn strip starts at x = 32 ×
        // i.
        const QImage drawn = PaletteButtons::DrawStrip(templates);
        for (int i = 0; i < images.GetCount(); ++i) {
            const QImage cell = drawn.copy(32 * i, 0, 32, 32);
            EXPECT_EQ(images.GetImage(i), cell) << qPrintable(toolbar.m_buttons[first + size_t(i)].m_strName);
            // Cells with any pixel of nonzero alpha count as drawn.
            EXPECT_TRUE(HasInk(cell)) << "an empty picture";
        }
        first += size_t(loaded.counts[size_t(p)]);
    }
    // The Notes palette also has a stored strip: the same pictures.
    ToolbarImages stored;
    stored.SetImageSize(QSize(32, 32));
    // The stored strip for a count of 7 is cut the same way as the strips LoadPalette uses.
    stored.Load(QImage(CTVQToolbar::ButtonBitmapFor(7)));
    ASSERT_EQ(stored.GetCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(stored.GetImage(i), loaded.images[0].GetImage(i));
}

}  // namespace
