// The music area, image area and page setup dialogs driven through their
// controls as a user would: what each applies to the model, its limits and
// its checks; and the time-signature list they share.

#include "common/ImageLibraryScope.h"
#include "common/TestSupport.h"
#include "document/AppSettingsHook.h"
#include "model/ScoreTestSupport.h"

#include "document/TalvaskerrProDoc.h"
#include "model/BarConfig.h"
#include "model/Clef.h"
#include "model/ImageArea.h"
#include "model/TunePage.h"
#include "platform/ColourButton.h"
#include "platform/UpDownControl.h"
#include "view/ImageAreaProperties.h"
#include "view/PageSetup.h"
#include "view/StaveAreaProperties.h"
#include "view/TimeSigCombo.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using ScoreTest::MusicArea;

// Create must come first so the window exists to be grabbed. It is called after RunScript has
// ended, so the picture shows the dialog's final state.
void SavePictureOf(Dialog& dialog, const QString& name)
{
    dialog.Create();
    const QImage picture = dialog.GetWindow()->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    TestSupport::SavePicture(picture, name);
}

// Gives an empty string for a cell with no item, so a missing cell fails the comparison instead of
// dereferencing null.
QString Cell(QTableWidget* list, int row, int column)
{
    return list->item(row, column) ? list->item(row, column)->text() : QString();
}

// ---- Time-signature list ----------------------------------------------------

TEST(TimeSigComboTest, ListsTheEighteenTypesWithTheirPicturesAndTheTypeAsData)
{
    // The build's fonts are registered before the combo draws its pictures.
    TestSupport::RegisterBuildFonts();
    CTimeSig sig;
    sig.SetCustomNumerator(7);
    sig.SetCustomDenominator(8);
    // A custom 7/8 is handed to Fill, so the Custom entry's picture can show these numbers.
    sig.SetType(CTimeSig::Custom);
    CTimeSigCombo combo;
    combo.Fill(&sig);
    ASSERT_EQ(combo.count(), 18);
    EXPECT_EQ(combo.itemText(0), "None");
    EXPECT_EQ(combo.itemText(8), "Four Four");
    EXPECT_EQ(combo.itemText(17), "Custom");
    // The item data equals the index, so an index is the CTimeSig type value. Other tests rely on
    // this when they call setCurrentIndex(CTimeSig::Custom).
    for (int i = 0; i < combo.count(); ++i)
        EXPECT_EQ(combo.itemData(i).toInt(), i);
    EXPECT_EQ(combo.iconSize(), QSize(32, 32));

    // Cell 0 ("None") is blank; the "Custom" cell shows the given numbers,
    // so it differs from the one drawn for other numbers.
    const QImage seven = CTimeSigCombo::RenderStrip(7, 8);
    const QImage three = CTimeSigCombo::RenderStrip(3, 4);
    ASSERT_EQ(seven.size(), QSize(576, 32));
    // Counts the dark pixels (grey below 128) in one cell.
    const auto inked = [](const QImage& strip, int cell) {
        int n = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                n += qGray(strip.pixel(32 * cell + x, y)) < 128;
        return n;
    };
    EXPECT_EQ(inked(seven, CTimeSig::None), 0);
    EXPECT_GT(inked(seven, CTimeSig::FourFour), 0);
    // Only the Custom cell (17) depends on the numbers passed in. The Four Four cell (8) is the
    // same for 7/8 and 3/4.
    EXPECT_NE(seven.copy(32 * 17, 0, 32, 32), three.copy(32 * 17, 0, 32, 32));
    EXPECT_EQ(seven.copy(32 * 8, 0, 32, 32), three.copy(32 * 8, 0, 32, 32));
    TestSupport::SavePicture(seven, "timesig-combo-strip");
}

// ---- Page setup ----------------------------------------------------------------

TEST(PageSetupTest, LandscapeSwapsTheSizesOnceAndPortraitSwapsThemBack)
{
    CPageSetup dialog;
    dialog.RunScript([&] {
        // The default sizes open the dialog in portrait with a top margin of 0.4.
        EXPECT_TRUE(dialog.m_bPortrait);
        EXPECT_TRUE(dialog.Item<QPushButton>(CPageSetup::IDC_PORTRAIT)->isChecked());
        EXPECT_EQ(dialog.Item<QLineEdit>(CPageSetup::IDC_TOP)->text(), "0.4");
        // Landscape swaps 8.267 × 11.692 into 11.692 × 8.267. A second click on landscape leaves
        // the sizes alone, so a swap happens only when the orientation changes.
        dialog.ClickButton(CPageSetup::IDC_LANDSCAPE);
        EXPECT_FLOAT_EQ(dialog.m_fPageWidth, 11.692f);
        EXPECT_FLOAT_EQ(dialog.m_fPageHeight, 8.267f);
        EXPECT_FALSE(dialog.Item<QPushButton>(CPageSetup::IDC_PORTRAIT)->isChecked());
        dialog.ClickButton(CPageSetup::IDC_LANDSCAPE);
        EXPECT_FLOAT_EQ(dialog.m_fPageWidth, 11.692f);
        dialog.ClickButton(CPageSetup::IDC_PORTRAIT);
        EXPECT_FLOAT_EQ(dialog.m_fPageWidth, 8.267f);
        EXPECT_FLOAT_EQ(dialog.m_fPageHeight, 11.692f);
        dialog.ClickButton(IDCANCEL);
    });
    // The pictures: a tick on the chosen orientation only.
    EXPECT_NE(CPageSetup::OrientationPicture(false, true).toImage(),
              CPageSetup::OrientationPicture(false, false).toImage());
    SavePictureOf(dialog, "dialog-page-setup");
}

TEST(PageSetupTest, AMarginOutsideItsRangeKeepsTheDialogOpenWithTheMarginsAsTheyWere)
{
    ScriptedUi& ui = TestSupport::DefaultUi();
    CPageSetup dialog;
    // Width greater than height, so the dialog opens in landscape.
    dialog.m_fPageWidth = 11.0f;
    dialog.m_fPageHeight = 8.5f;
    const int result = dialog.RunScript([&] {
        EXPECT_FALSE(dialog.m_bPortrait);
        // The top margin of 1.5 is valid but the bottom of 12.5 is above 12.0. After OK,
        // m_fMarginTop is still 0.4, so a rejected OK applies none of the margins.
        dialog.Item<QLineEdit>(CPageSetup::IDC_TOP)->setText("1.5");
        dialog.Item<QLineEdit>(CPageSetup::IDC_BOTTOM)->setText("12.5");
        dialog.ClickButton(IDOK);
        EXPECT_FALSE(dialog.IsEnded());
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, "Enter a number between 0.1 and 12.0.");
        EXPECT_FLOAT_EQ(dialog.m_fMarginTop, 0.4f);
        // 0.1 is the lowest accepted bottom margin. "x" is not a number, so OK fails again and
        // shows the second of the two message boxes counted below.
        dialog.Item<QLineEdit>(CPageSetup::IDC_BOTTOM)->setText("0.1");
        dialog.Item<QLineEdit>(CPageSetup::IDC_LEFT)->setText("x");
        dialog.ClickButton(IDOK);
        EXPECT_FALSE(dialog.IsEnded());
        // 12 is the top of the range and is accepted, so OK ends the dialog and all the margins
        // are applied together.
        dialog.Item<QLineEdit>(CPageSetup::IDC_LEFT)->setText("12");
        dialog.ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_FLOAT_EQ(dialog.m_fMarginTop, 1.5f);
    EXPECT_FLOAT_EQ(dialog.m_fMarginLeft, 12.0f);
    // The right margin was never typed and keeps its default.
    EXPECT_FLOAT_EQ(dialog.m_fMarginRight, 0.4f);
    EXPECT_FLOAT_EQ(dialog.m_fMarginBottom, 0.1f);
}

class PreferenceApp : public AppSettingsHook {
public:
    // Answers 0 for the paper preference that the document reads through the app settings hook.
    int GetPaperPreference() const override { return 0; }
};

TEST(PageSetupTest, TheDocumentsPageSetupRunsTheRealDialog)
{
    PreferenceApp app;
    Hooks::SetAppSettings(&app);
    // The end of the test clears PageSetupDialog's factory and the app settings hook, so later
    // tests do not inherit them.
    CPageSetup::Install();
    CTalvaskerrProDoc doc;
    doc.m_fPaperWidth = 8.267f;
    doc.m_fPaperHeight = 11.692f;
    ScriptedUi& ui = TestSupport::DefaultUi();
    // Answers are queued in order: IDCANCEL is queued before AddPage, and the scripted page setup
    // is queued before OnPageSetup. UnscriptedCount() == 0 then shows that no dialog went without
    // a queued answer.
    ui.AnswerDialog(IDCANCEL);
    doc.AddPage(0);
    ui.AnswerDialog([](ModalDialog& d) {
        // The cast holds because the dialog shown is the real CPageSetup.
        auto& dialog = static_cast<CPageSetup&>(d);
        return dialog.RunScript([&] {
            dialog.ClickButton(CPageSetup::IDC_LANDSCAPE);
            dialog.Item<QLineEdit>(CPageSetup::IDC_LEFT)->setText("0.75");
            dialog.ClickButton(IDOK);
        });
    });
    doc.OnPageSetup();
    PageSetupDialog::SetFactory(nullptr);
    Hooks::SetAppSettings(nullptr);
    EXPECT_EQ(ui.UnscriptedCount(), 0);
    // The landscape swap reaches the document's paper size, and the left margin reaches its single
    // page.
    EXPECT_FLOAT_EQ(doc.m_fPaperWidth, 11.692f);
    EXPECT_FLOAT_EQ(doc.m_fPaperHeight, 8.267f);
    ASSERT_EQ(doc.GetPageCount(), 1);
    EXPECT_FLOAT_EQ(doc.GetPages()[0]->m_fMarginLeft, 0.75f);
}

// ---- Music Properties ----------------------------------------------------------

class StaveAreaDialogTest : public testing::Test {
protected:
    void SetUp() override { TestSupport::RegisterBuildFonts(); }

    // Runs the dialog on the area with the steps; answers its result.
    int Run(CStaveArea* area, const std::function<void(CStaveAreaProperties&)>& steps)
    {
        dialog = std::make_unique<CStaveAreaProperties>(nullptr, area);
        return dialog->RunScript([&] { steps(*dialog); });
    }
    ScriptedUi& ui = TestSupport::DefaultUi();
    std::unique_ptr<CStaveAreaProperties> dialog;
};

TEST_F(StaveAreaDialogTest, OpensWithTheAreasLinesPartsAndSettings)
{
    auto area = MusicArea(2, 2, 3);
    area->GetStaveGroup(0)->InsertBar(0);
    area->SetClefType(1, CClef::Bass);
    // The background text shows the low three bytes, 0x10, 0x20 and 0x30, as "16 : 32 : 48". The
    // colour button opens with no chosen colour, and that colour as its automatic one.
    area->m_crBackground = 0x64102030;
    area->m_bShowKeySig = true;
    area->m_bMidStaveBarLines = false;
    area->GetTimeSig().SetType(CTimeSig::SixEight);
    area->m_nSpacing = 42;
    Run(area.get(), [](CStaveAreaProperties& d) {
        QTableWidget* lines = d.LineList();
        ASSERT_EQ(lines->rowCount(), 2);
        EXPECT_EQ(Cell(lines, 0, 0), "1");
        EXPECT_EQ(Cell(lines, 0, 1), "4");
        EXPECT_EQ(Cell(lines, 1, 1), "3");
        QTableWidget* parts = d.PartList();
        ASSERT_EQ(parts->rowCount(), 2);
        EXPECT_EQ(Cell(parts, 0, 1), "Treble");
        EXPECT_EQ(Cell(parts, 0, 2), "Pipes");
        EXPECT_EQ(Cell(parts, 1, 1), "Bass");
        EXPECT_EQ(Cell(parts, 1, 2), "Drums");
        EXPECT_EQ(d.Item<QLineEdit>(CStaveAreaProperties::IDC_SPACING)->text(), "42");
        EXPECT_EQ(d.Item<QComboBox>(CStaveAreaProperties::IDC_TIMESIG)->currentIndex(), CTimeSig::SixEight);
        EXPECT_EQ(d.Item<QLineEdit>(CStaveAreaProperties::IDC_CUSTOM_NUMERATOR)->text(), "6");
        EXPECT_EQ(d.Item<QLineEdit>(CStaveAreaProperties::IDC_CUSTOM_DENOMINATOR)->text(), "8");
        // Six Eight is not Custom, so the numerator field is filled with 6 but disabled.
        EXPECT_FALSE(d.GetDlgItem(CStaveAreaProperties::IDC_CUSTOM_NUMERATOR)->isEnabled());
        EXPECT_TRUE(d.Item<QCheckBox>(CStaveAreaProperties::IDC_SHOW_KEYSIG)->isChecked());
        EXPECT_TRUE(d.Item<QCheckBox>(CStaveAreaProperties::IDC_SHOW_TIMESIG)->isChecked());
        EXPECT_FALSE(d.Item<QCheckBox>(CStaveAreaProperties::IDC_MIDSTAVE_BARLINES)->isChecked());
        EXPECT_EQ(d.Item<QLabel>(CStaveAreaProperties::IDC_BACKGROUND_TEXT)->text(), "Stave background:\n16 : 32 : 48");
        EXPECT_FALSE(d.BackgroundButton()->GetColour().isValid());
        EXPECT_EQ(d.BackgroundButton()->GetAutomaticColour(), QColor(16, 32, 48));
        EXPECT_TRUE(d.GetDlgItem(CStaveAreaProperties::IDC_REMOVE_LINE)->isEnabled());
        EXPECT_TRUE(d.GetDlgItem(CStaveAreaProperties::IDC_INSERT_PART)->isEnabled());
        // isVisibleTo is used because the window itself is not necessarily shown. The bars spin is
        // visible and the clef combo is hidden.
        EXPECT_TRUE(d.GetDlgItem(CStaveAreaProperties::IDC_BARS_SPIN)->isVisibleTo(d.GetWindow()));
        EXPECT_FALSE(d.GetDlgItem(CStaveAreaProperties::IDC_CLEF_COMBO)->isVisibleTo(d.GetWindow()));
        d.ClickButton(IDCANCEL);
    });
    // Taken after Cancel has ended the script.
    SavePictureOf(*dialog, "dialog-music-properties");
    // Cancel left the area alone.
    EXPECT_EQ(area->m_crBackground, 0x64102030u);
    EXPECT_EQ(area->GetSpacing(), 42);
}

TEST_F(StaveAreaDialogTest, ButtonsFollowTheLimitsOfLinesAndParts)
{
    struct Case {
        int lines, parts;
        bool insertLine, removeLine, insertPart, removePart;
    };
    // Together the cases show the limits are 1 to 20 lines and 1 to 4 parts. Remove is disabled at
    // the minimum, insert at the maximum, and both are enabled just below the maximum.
    const Case cases[] = {
        {1, 1, true, false, true, false},
        {20, 4, false, true, false, true},
        {19, 3, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, " << c.parts << " parts");
        auto area = MusicArea(c.lines, c.parts, 1);
        Run(area.get(), [&](CStaveAreaProperties& d) {
            EXPECT_EQ(d.GetDlgItem(CStaveAreaProperties::IDC_INSERT_LINE)->isEnabled(), c.insertLine);
            EXPECT_EQ(d.GetDlgItem(CStaveAreaProperties::IDC_REMOVE_LINE)->isEnabled(), c.removeLine);
            EXPECT_EQ(d.GetDlgItem(CStaveAreaProperties::IDC_INSERT_PART)->isEnabled(), c.insertPart);
            EXPECT_EQ(d.GetDlgItem(CStaveAreaProperties::IDC_REMOVE_PART)->isEnabled(), c.removePart);
            d.ClickButton(IDCANCEL);
        });
    }
}

TEST_F(StaveAreaDialogTest, TheBarsUpDownKeepsALineWithinOneToNineBarsAndOkAppliesIt)
{
    // Two lines of two bars each, with row 0 selected at first.
    auto area = MusicArea(2, 1, 2);
    Run(area.get(), [](CStaveAreaProperties& d) {
        UpDownControl* spin = d.BarsSpin();
        // 2 steps down to 1 and then stays at 1. Ten steps up stop at 9. Row 1 then goes from 2
        // down to 1.
        spin->StepDown();
        EXPECT_EQ(Cell(d.LineList(), 0, 1), "1");
        spin->StepDown();
        EXPECT_EQ(Cell(d.LineList(), 0, 1), "1");
        for (int i = 0; i < 10; ++i)
            spin->StepUp();
        EXPECT_EQ(Cell(d.LineList(), 0, 1), "9");
        d.LineList()->selectRow(1);
        spin->StepDown();
        EXPECT_EQ(Cell(d.LineList(), 1, 1), "1");
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(area->GetStaveGroup(0)->GetColumnCount(), 9);
    EXPECT_EQ(area->GetStaveGroup(0)->GetStave(0)->GetBarCount(), 9);
    EXPECT_EQ(area->GetStaveGroup(1)->GetColumnCount(), 1);
    // The bars still fill the stave after the deletion.
    const CStave* stave = area->GetStaveGroup(1)->GetStave(0);
    // The remaining bar is widened to the stave's inner width, within 0.01.
    EXPECT_NEAR(stave->GetBar(0)->m_rect.width, stave->GetInnerRect().width, 0.01f);
}

TEST_F(StaveAreaDialogTest, InsertingALineAfterTheSelectedOneActsAtOnceWithFourBars)
{
    auto area = MusicArea(2, 2, 3);
    CStaveGroup* second = area->GetStaveGroup(1);
    // The first confirmation is cancelled, so the first insert click leaves the count at 2. The
    // second is confirmed.
    ui.AnswerMessageBox(IDCANCEL);
    ui.AnswerMessageBox(IDOK);
    Run(area.get(), [&](CStaveAreaProperties& d) {
        d.ClickButton(CStaveAreaProperties::IDC_INSERT_LINE);
        EXPECT_EQ(area->GetStaveGroupCount(), 2);
        d.ClickButton(CStaveAreaProperties::IDC_INSERT_LINE);
        ASSERT_EQ(d.LineList()->rowCount(), 3);
        EXPECT_EQ(Cell(d.LineList(), 1, 0), "2");
        EXPECT_EQ(Cell(d.LineList(), 1, 1), "4");
        EXPECT_EQ(Cell(d.LineList(), 2, 0), "3");
        d.ClickButton(IDCANCEL);
    });
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Are you sure? Inserting staves cannot be cancelled.");
    EXPECT_EQ(ui.MessageBoxes()[0].type, MB_OKCANCEL | MB_ICONEXCLAMATION);
    ASSERT_EQ(area->GetStaveGroupCount(), 3);
    CStaveGroup* added = area->GetStaveGroup(1);
    EXPECT_EQ(area->GetStaveGroup(2), second);
    EXPECT_EQ(added->GetStaveCount(), 2);
    EXPECT_EQ(added->GetColumnCount(), 4);
    EXPECT_EQ(added->GetStave(1)->GetBarCount(), 4);
    EXPECT_GT(added->GetStave(0)->GetBar(3)->m_rect.width, 0.1f);
    // 3 lines × 2 parts × 0.5 = 3.0.
    EXPECT_FLOAT_EQ(area->m_fMinHeight, 3 * 2 * 0.5f);
}

TEST_F(StaveAreaDialogTest, InsertingAPartAfterPartOnePutsTheNewStaveSecondSharingTheColumns)
{
    auto area = MusicArea(2, 3, 3);
    area->GetStaveGroup(0)->GetBarConfig(1)->m_bStartRepeat = true;
    const CStave* oldSecond = area->GetStaveGroup(0)->GetStave(1);
    ui.AnswerMessageBox(IDOK);
    Run(area.get(), [&](CStaveAreaProperties& d) {
        d.PartList()->selectRow(0);
        d.ClickButton(CStaveAreaProperties::IDC_INSERT_PART);
        // The new part, at row 1, copies part 1's Treble clef and Pipes instrument, and the rows
        // after it are renumbered.
        ASSERT_EQ(d.PartList()->rowCount(), 4);
        EXPECT_EQ(Cell(d.PartList(), 1, 0), "2");
        EXPECT_EQ(Cell(d.PartList(), 1, 1), "Treble");
        EXPECT_EQ(Cell(d.PartList(), 1, 2), "Pipes");
        EXPECT_EQ(Cell(d.PartList(), 3, 0), "4");
        // Four parts: no more can be inserted.
        d.PartList()->selectRow(1);
        EXPECT_FALSE(d.GetDlgItem(CStaveAreaProperties::IDC_INSERT_PART)->isEnabled());
        d.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Are you sure? Inserting parts cannot be cancelled.");
    EXPECT_EQ(area->GetStavesPerGroup(), 4);
    for (int line = 0; line < 2; ++line) {
        const CStaveGroup* group = area->GetStaveGroup(line);
        ASSERT_EQ(group->GetStaveCount(), 4);
        const CStave* added = group->GetStave(1);
        ASSERT_EQ(added->GetBarCount(), 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(added->GetBar(k)->GetConfig(), group->GetBarConfig(k));
        EXPECT_EQ(added->m_clef.m_nClefType, CClef::Treble);
    }
    EXPECT_EQ(area->GetStaveGroup(0)->GetStave(2), oldSecond);
    EXPECT_TRUE(area->GetStaveGroup(0)->GetStave(1)->GetBar(1)->GetConfig()->m_bStartRepeat);
    // 2 lines × 4 parts × 0.5 = 4.0.
    EXPECT_FLOAT_EQ(area->m_fMinHeight, 2 * 4 * 0.5f);
}

TEST_F(StaveAreaDialogTest, RemovingALineOrAPartActsAtOnceAndSelectsItsNeighbour)
{
    // Three lines, two parts, two bars each.
    auto area = MusicArea(3, 2, 2);
    const CStaveGroup* first = area->GetStaveGroup(0);
    const CStaveGroup* third = area->GetStaveGroup(2);
    ui.AnswerMessageBox(IDOK);
    ui.AnswerMessageBox(IDOK);
    Run(area.get(), [&](CStaveAreaProperties& d) {
        d.LineList()->selectRow(1);
        // After the removal, row 1 holds the old third line, now numbered "2", and stays selected.
        d.ClickButton(CStaveAreaProperties::IDC_REMOVE_LINE);
        ASSERT_EQ(d.LineList()->rowCount(), 2);
        EXPECT_EQ(Cell(d.LineList(), 1, 0), "2");
        EXPECT_EQ(d.LineList()->currentRow(), 1);
        d.PartList()->selectRow(1);
        d.ClickButton(CStaveAreaProperties::IDC_REMOVE_PART);
        ASSERT_EQ(d.PartList()->rowCount(), 1);
        // With one part left, remove is disabled.
        EXPECT_FALSE(d.GetDlgItem(CStaveAreaProperties::IDC_REMOVE_PART)->isEnabled());
        d.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Are you sure? Deleting staves cannot be cancelled.");
    EXPECT_EQ(ui.MessageBoxes()[1].text, "Are you sure? Deleting parts cannot be cancelled.");
    ASSERT_EQ(area->GetStaveGroupCount(), 2);
    // The remaining groups are the same objects as before, with no new ones built in their place.
    EXPECT_EQ(area->GetStaveGroup(0), first);
    EXPECT_EQ(area->GetStaveGroup(1), third);
    EXPECT_EQ(first->GetStaveCount(), 1);
    EXPECT_EQ(third->GetStaveCount(), 1);
    EXPECT_EQ(area->GetStavesPerGroup(), 1);
}

TEST_F(StaveAreaDialogTest, SpacingIsClampedAsItIsTypedAndOkAppliesItToEveryLine)
{
    auto area = MusicArea(2, 1, 1);
    Run(area.get(), [](CStaveAreaProperties& d) {
        auto* spacing = d.Item<QLineEdit>(CStaveAreaProperties::IDC_SPACING);
        // Clamping happens as text is typed: 150 becomes 100 and "abc" becomes 0. The spin then
        // steps 60 up to 61.
        spacing->setText("150");
        EXPECT_EQ(spacing->text(), "100");
        spacing->setText("abc");
        EXPECT_EQ(spacing->text(), "0");
        spacing->setText("60");
        static_cast<UpDownControl*>(d.GetDlgItem(CStaveAreaProperties::IDC_SPACING_SPIN))->StepUp();
        EXPECT_EQ(spacing->text(), "61");
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(area->GetSpacing(), 61);
    // OK writes the spacing to the area and to each of its groups.
    EXPECT_EQ(area->GetStaveGroup(0)->m_nSpacing, 61);
    EXPECT_EQ(area->GetStaveGroup(1)->m_nSpacing, 61);
}

TEST_F(StaveAreaDialogTest, OkAppliesColourDisplayOptionsAndTimeSignature)
{
    auto area = MusicArea(1, 2, 2);
    area->SetClefType(1, CClef::Bass);
    const int result = Run(area.get(), [](CStaveAreaProperties& d) {
        d.BackgroundButton()->ChooseColour(QColor(10, 20, 30));
        EXPECT_EQ(d.Item<QLabel>(CStaveAreaProperties::IDC_BACKGROUND_TEXT)->text(), "Stave background:\n10 : 20 : 30");
        d.Item<QCheckBox>(CStaveAreaProperties::IDC_SHOW_TIMESIG)->setChecked(false);
        d.Item<QCheckBox>(CStaveAreaProperties::IDC_SHOW_KEYSIG)->setChecked(true);
        auto* combo = d.Item<QComboBox>(CStaveAreaProperties::IDC_TIMESIG);
        // Index 17 is Custom, which enables the numerator field and its label.
        combo->setCurrentIndex(CTimeSig::Custom);
        EXPECT_TRUE(d.GetDlgItem(CStaveAreaProperties::IDC_CUSTOM_NUMERATOR)->isEnabled());
        EXPECT_TRUE(d.GetDlgItem(CStaveAreaProperties::IDC_CUSTOM_LABEL)->isEnabled());
        d.Item<QLineEdit>(CStaveAreaProperties::IDC_CUSTOM_NUMERATOR)->setText("5");
        d.Item<QLineEdit>(CStaveAreaProperties::IDC_CUSTOM_DENOMINATOR)->setText("16");
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // The low bytes 0x0A, 0x14 and 0x1E are the chosen 10, 20 and 30.
    EXPECT_EQ(area->m_crBackground, 0x640A141Eu);
    EXPECT_FALSE(area->m_bShowTimeSig);
    EXPECT_TRUE(area->m_bShowKeySig);
    EXPECT_EQ(area->GetTimeSig().GetType(), CTimeSig::Custom);
    EXPECT_EQ(area->GetTimeSig().GetBeatsPerBar(), 5);
    EXPECT_EQ(area->GetTimeSig().GetBeatUnit(), 16);
    // The clefs keep what the list shows.
    EXPECT_EQ(area->GetStaveGroup(0)->GetStave(1)->m_clef.m_nClefType, CClef::Bass);

    // Choosing Automatic goes back to the area's colour when the dialog opened.
    Run(area.get(), [](CStaveAreaProperties& d) {
        d.BackgroundButton()->ChooseColour(QColor(200, 0, 0));
        d.BackgroundButton()->ChooseAutomatic();
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(area->m_crBackground, 0x640A141Eu);
}

TEST_F(StaveAreaDialogTest, ACustomNumberOutOfRangeKeepsTheDialogOpenAndAppliesNothing)
{
    auto area = MusicArea(1, 1, 1);
    const int spacing = area->GetSpacing();
    // 33 is above the 1 to 32 range, so OK shows the message and leaves both spacing and time
    // signature unapplied while the dialog stays open. 0 is rejected as well, and 32 is accepted.
    Run(area.get(), [&](CStaveAreaProperties& d) {
        d.Item<QComboBox>(CStaveAreaProperties::IDC_TIMESIG)->setCurrentIndex(CTimeSig::Custom);
        d.Item<QLineEdit>(CStaveAreaProperties::IDC_CUSTOM_NUMERATOR)->setText("33");
        d.Item<QLineEdit>(CStaveAreaProperties::IDC_SPACING)->setText("50");
        d.ClickButton(IDOK);
        EXPECT_FALSE(d.IsEnded());
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, "Enter an integer between 1 and 32.");
        EXPECT_EQ(area->GetSpacing(), spacing);
        EXPECT_NE(area->GetTimeSig().GetType(), CTimeSig::Custom);
        d.Item<QLineEdit>(CStaveAreaProperties::IDC_CUSTOM_NUMERATOR)->setText("0");
        d.ClickButton(IDOK);
        EXPECT_FALSE(d.IsEnded());
        d.Item<QLineEdit>(CStaveAreaProperties::IDC_CUSTOM_NUMERATOR)->setText("32");
        d.ClickButton(IDOK);
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_EQ(area->GetTimeSig().GetBeatsPerBar(), 32);
    // The denominator field was left as it opened and gives 4.
    EXPECT_EQ(area->GetTimeSig().GetBeatUnit(), 4);
    EXPECT_EQ(area->GetSpacing(), 50);
}

TEST_F(StaveAreaDialogTest, AnAreaWithoutTimeSignatureCanBeConfirmed)
{
    auto area = MusicArea(1, 1, 1);
    area->GetTimeSig().SetType(CTimeSig::None);
    // With no Custom type, OK raises no range message.
    const int result = Run(area.get(), [](CStaveAreaProperties& d) { d.ClickButton(IDOK); });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ui.MessageBoxes().size(), 0u);
    EXPECT_EQ(area->GetTimeSig().GetType(), CTimeSig::None);
}

// ---- Image Properties ---------------------------------------------------------

class ImageAreaDialogTest : public testing::Test {
protected:
    // Supplies a library folder and an outside folder for the pictures.
    ImageLibraryScope library;
    ScriptedUi& ui = TestSupport::DefaultUi();
    CImageArea area;
};

TEST_F(ImageAreaDialogTest, APictureFromOutsideTheLibraryIsCopiedIntoItAndLinkedFromThere)
{
    // A 4×3 picture outside the library. The queued file dialog answer returns its path.
    const QString outside = ImageLibraryScope::WritePicture(library.Outside() + "crest.png", 4, 3, qRgb(200, 0, 0));
    ui.AnswerFileDialog(outside);
    CImageAreaProperties dialog(&area);
    const int result = dialog.RunScript([&] {
        EXPECT_EQ(dialog.Item<QLabel>(CImageAreaProperties::IDC_CURRENT_IMAGE)->text(), "<No image currently exists>");
        dialog.ClickButton(CImageAreaProperties::IDC_BROWSE);
        dialog.ClickButton(IDCANCEL);
    });
    // Browse acts on the area at once, so Cancel leaves the copied picture linked.
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    const FileDialogRequest& request = ui.FileDialogs()[0].request;
    // The filter uses | separators, and the file dialog opens in the library.
    EXPECT_EQ(request.filter, "Image files (*.bmp;*.gif;*.ico;*.jpg;*.png)|*.bmp;*.gif;*.ico;*.jpg;*.png||");
    EXPECT_EQ(request.initialFolder, library.Library());
    const QString copy = library.Library() + "crest.png";
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_EQ(area.m_strPath, copy);
    EXPECT_EQ(area.m_nState, CImageArea::kPictureSet);
    EXPECT_EQ(area.m_image.size(), QSize(4, 3));
    EXPECT_EQ(dialog.Item<QLabel>(CImageAreaProperties::IDC_NEW_IMAGE)->text(), copy);
    EXPECT_EQ(dialog.Item<QLabel>(CImageAreaProperties::IDC_CURRENT_IMAGE)->text(), area.GetImageInfoText());
    SavePictureOf(dialog, "dialog-image-properties");
}

TEST_F(ImageAreaDialogTest, APictureInsideTheLibraryIsLinkedInPlace)
{
    // A picture already in the library is linked where it lies, so the library still holds a
    // single file.
    const QString inside = ImageLibraryScope::WritePicture(library.Library() + "badge.png", 2, 2, qRgb(0, 0, 200));
    ui.AnswerFileDialog(inside);
    CImageAreaProperties dialog(&area);
    dialog.RunScript([&] { dialog.ClickButton(CImageAreaProperties::IDC_BROWSE); });
    EXPECT_EQ(area.m_strPath, inside);
    EXPECT_EQ(QDir(library.Library()).entryList(QDir::Files).size(), 1);
}

TEST_F(ImageAreaDialogTest, AFileThatIsNoPictureIsReportedAndLeavesTheAreaAsItWas)
{
    // The area starts with old.png. Two browse answers are queued: a file that is not a picture,
    // and a folder.
    const QString old = ImageLibraryScope::WritePicture(library.Library() + "old.png", 2, 2, qRgb(0, 0, 200));
    area.SetImage(old, nullptr);
    QFile bad(library.Outside() + "notes.png");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    ui.AnswerFileDialog(bad.fileName());
    ui.AnswerFileDialog(library.Outside());  // a folder
    CImageAreaProperties dialog(&area);
    dialog.RunScript([&] {
        EXPECT_TRUE(dialog.Item<QLabel>(CImageAreaProperties::IDC_CURRENT_IMAGE)->text().startsWith(old));
        dialog.ClickButton(CImageAreaProperties::IDC_BROWSE);
        dialog.ClickButton(CImageAreaProperties::IDC_BROWSE);
    });
    // Both answers are refused, each with a message box. The area keeps old.png.
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Error loading the file");
    EXPECT_EQ(ui.MessageBoxes()[0].type, MB_OKCANCEL);
    EXPECT_EQ(area.m_strPath, old);
    // The file from outside was read where it lies and never copied in.
    EXPECT_EQ(QDir(library.Library()).entryList(QDir::Files), QStringList{"old.png"});
}

}  // namespace
