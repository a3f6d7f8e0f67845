// The bar, note, repeat-marker and tie-value dialogs driven through their
// controls: what each writes into the score, what Cancel gives back, and
// how the note dialog hands ticks from one note to the next.

#include "common/AbbreviationMapScope.h"
#include "common/TestSupport.h"
#include "model/ScoreTestSupport.h"

#include "model/AbbreviationArea.h"
#include "model/BarConfig.h"
#include "model/NoteGroupEx.h"
#include "model/RepeatTiming.h"
#include "view/BarProperties.h"
#include "view/EditRepeatMarker.h"
#include "view/EditTieValue.h"
#include "view/NoteProperties.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <climits>

namespace {

using ScoreTest::AddNote;
using ScoreTest::Bar;
using ScoreTest::MusicArea;

void SavePictureOf(Dialog& dialog, const QString& name)
{
    // Create builds the dialog's window so it can be grabbed after RunScript has ended; an empty
    // picture fails the test before anything is saved.
    dialog.Create();
    const QImage picture = dialog.GetWindow()->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    TestSupport::SavePicture(picture, name);
}

void Choose(QComboBox* combo, int index)
{
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // it is emitted here to run the handlers a real choice would run.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// ---- Bar Properties -----------------------------------------------------------

class BarDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestSupport::RegisterBuildFonts();
        // The area and its bars are owned by the fixture; bar is found by Bar with indices 0, 0
        // and 1, and config is its shared bar settings, which tests write before opening a dialog.
        area = MusicArea(1, 2, 2);
        bar = Bar(*area, 0, 0, 1);
        config = bar->GetConfig();
    }
    std::unique_ptr<CStaveArea> area;
    CBarEx* bar = nullptr;
    CBarConfig* config = nullptr;
    // The default scripted UI records message boxes, which the range test reads.
    ScriptedUi& ui = TestSupport::DefaultUi();
};

TEST_F(BarDialogTest, AColumnWithoutTimeChangeOpensWithNoneAndOkStoresFourFour)
{
    // Start repeat and end double line are set before the dialog opens, so their radio buttons
    // must be checked when it appears.
    config->m_bStartRepeat = true;
    config->m_bEndDoubleLine = true;
    CBarProperties dialog(nullptr, bar);
    // RunScript runs the lambda while the dialog is open and returns the id of the button that
    // ended it.
    const int result = dialog.RunScript([&] {
        EXPECT_TRUE(dialog.Item<QRadioButton>(CBarProperties::IDC_START_REPEAT)->isChecked());
        EXPECT_TRUE(dialog.Item<QRadioButton>(CBarProperties::IDC_END_DOUBLE)->isChecked());
        auto* combo = dialog.Item<QComboBox>(CBarProperties::IDC_TIMESIG);
        EXPECT_EQ(combo->currentText(), "None");
        EXPECT_EQ(dialog.Item<QLineEdit>(CBarProperties::IDC_CUSTOM_NUMERATOR)->text(), "4");
        EXPECT_EQ(dialog.Item<QLineEdit>(CBarProperties::IDC_CUSTOM_DENOMINATOR)->text(), "4");
        // With the time signature set to None, the custom label and both number fields are
        // disabled, even though they show 4 and 4.
        for (int id : {CBarProperties::IDC_CUSTOM_LABEL, CBarProperties::IDC_CUSTOM_NUMERATOR,
                       CBarProperties::IDC_CUSTOM_DENOMINATOR})
            EXPECT_FALSE(dialog.GetDlgItem(id)->isEnabled());
        dialog.ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // OK stores the type as None together with custom numbers of 4 and 4, and leaves the two line
    // flags as they were.
    EXPECT_EQ(config->m_timeSig.GetType(), CTimeSig::None);
    EXPECT_EQ(config->m_timeSig.GetCustomNumerator(), 4);
    EXPECT_EQ(config->m_timeSig.GetCustomDenominator(), 4);
    EXPECT_TRUE(config->m_bStartRepeat);
    EXPECT_TRUE(config->m_bEndDoubleLine);
    SavePictureOf(dialog, "dialog-bar-properties");
}

TEST_F(BarDialogTest, EachRadioGroupSetsOneLineAndClearsTheOther)
{
    config->m_bStartDoubleLine = true;
    config->m_bEndRepeat = true;
    CBarProperties dialog(nullptr, bar);
    dialog.RunScript([&] {
        // Within each group the radio buttons are exclusive: choosing start repeat clears the
        // start double line, and choosing end double clears the end repeat.
        dialog.ClickButton(CBarProperties::IDC_START_REPEAT);
        dialog.ClickButton(CBarProperties::IDC_END_DOUBLE);
        dialog.ClickButton(IDOK);
    });
    EXPECT_TRUE(config->m_bStartRepeat);
    EXPECT_FALSE(config->m_bStartDoubleLine);
    EXPECT_TRUE(config->m_bEndDoubleLine);
    EXPECT_FALSE(config->m_bEndRepeat);
    // The column's bar of the other part shares the settings.
    EXPECT_EQ(Bar(*area, 0, 1, 1)->GetConfig(), config);

    // A second dialog on the same bar chooses None in both groups, which clears all four flags.
    CBarProperties again(nullptr, bar);
    again.RunScript([&] {
        again.ClickButton(CBarProperties::IDC_START_NONE);
        again.ClickButton(CBarProperties::IDC_END_NONE);
        again.ClickButton(IDOK);
    });
    EXPECT_FALSE(config->m_bStartRepeat || config->m_bStartDoubleLine || config->m_bEndRepeat
                 || config->m_bEndDoubleLine);
}

TEST_F(BarDialogTest, ACustomNumberOutOfRangeIsRefusedWithNothingWritten)
{
    CBarProperties dialog(nullptr, bar);
    dialog.RunScript([&] {
        // Choosing Custom enables the number fields; the start repeat click is there to show that
        // nothing is written when the dialog is cancelled.
        dialog.Item<QComboBox>(CBarProperties::IDC_TIMESIG)->setCurrentIndex(CTimeSig::Custom);
        EXPECT_TRUE(dialog.GetDlgItem(CBarProperties::IDC_CUSTOM_NUMERATOR)->isEnabled());
        dialog.ClickButton(CBarProperties::IDC_START_REPEAT);
        dialog.Item<QLineEdit>(CBarProperties::IDC_CUSTOM_NUMERATOR)->setText("33");
        // 33 is outside 1 to 32, so OK shows one message box and the dialog stays open.
        dialog.ClickButton(IDOK);
        EXPECT_FALSE(dialog.IsEnded());
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, "Enter an integer between 1 and 32.");
        // Going back to a fixed signature disables the custom fields again.
        dialog.Item<QComboBox>(CBarProperties::IDC_TIMESIG)->setCurrentIndex(CTimeSig::ThreeFour);
        EXPECT_FALSE(dialog.GetDlgItem(CBarProperties::IDC_CUSTOM_NUMERATOR)->isEnabled());
        dialog.ClickButton(IDCANCEL);
    });
    // Cancel writes nothing: the type stays None and start repeat stays off, although its radio
    // button was clicked.
    EXPECT_EQ(config->m_timeSig.GetType(), CTimeSig::None);
    EXPECT_FALSE(config->m_bStartRepeat);
}

TEST_F(BarDialogTest, OkKeepsACustomSignatureAsItWas)
{
    // A custom 7/8 set straight in the config shows in the dialog as Custom with numerator 7.
    config->m_timeSig.SetCustomNumerator(7);
    config->m_timeSig.SetCustomDenominator(8);
    config->m_timeSig.SetType(CTimeSig::Custom);
    CBarProperties dialog(nullptr, bar);
    dialog.RunScript([&] {
        EXPECT_EQ(dialog.Item<QComboBox>(CBarProperties::IDC_TIMESIG)->currentText(), "Custom");
        EXPECT_EQ(dialog.Item<QLineEdit>(CBarProperties::IDC_CUSTOM_NUMERATOR)->text(), "7");
        dialog.ClickButton(IDOK);
    });
    EXPECT_EQ(config->m_timeSig.GetType(), CTimeSig::Custom);
    // After OK, the stored signature still counts 7 beats per bar with 8 as the beat unit.
    EXPECT_EQ(config->m_timeSig.GetBeatsPerBar(), 7);
    EXPECT_EQ(config->m_timeSig.GetBeatUnit(), 8);
}

// ---- Note Properties ------------------------------------------------------------

class NoteDialogTest : public testing::Test {
protected:
    void SetUp() override { TestSupport::RegisterBuildFonts(); }

    // A beamed group of quavers standing alone (timed as 4/4).
    std::unique_ptr<CNoteGroupEx> Group(int notes)
    {
        // Each quaver gets its own rect, 0.2 units to the right of the one before, so the notes
        // stand in order from left to right.
        auto group = std::make_unique<CNoteGroupEx>();
        for (int i = 0; i < notes; ++i) {
            auto* note = new CNoteEx(CNoteEx::Quaver);
            note->m_rect = RectF(0.2f * float(i), 0.0f, 0.1f, 0.5f);
            group->AddChild(note, false);
        }
        return group;
    }
    static int Ticks(const CTVQObj* object)
    {
        auto* note = static_cast<const CNoteEx*>(object);
        // A note's ticks are read through the dialog class's own function, with nullptr as its
        // second argument.
        return CNoteProperties::GetNoteTicks(note, nullptr);
    }

    AbbreviationMapScope abbreviations;
    ScriptedUi& ui = TestSupport::DefaultUi();
};

TEST_F(NoteDialogTest, MovingATrackBarHandsTheTicksToTheNextNote)
{
    auto group = Group(3);
    CTVQObj* first = group->GetChild(0);
    CTVQObj* second = group->GetChild(1);
    const int before1 = Ticks(first), before2 = Ticks(second);
    CNoteProperties dialog(nullptr, std::vector<CTVQObj*>{group.get()});
    dialog.RunScript([&] {
        // A single group opens in group mode with one row per note: the third row label is visible
        // to the window, the fourth is not, and the abbreviation combo is hidden.
        EXPECT_TRUE(dialog.IsGroupMode());
        EXPECT_EQ(dialog.GetRowCount(), 3);
        EXPECT_EQ(dialog.Weight(0)->value(), 100);
        EXPECT_EQ(dialog.Percent(0)->text(), "100%");
        EXPECT_TRUE(dialog.CutButton(0)->isEnabled());
        EXPECT_TRUE(dialog.GetDlgItem(CNoteProperties::IDC_ROW_LABEL_1 + 2)->isVisibleTo(dialog.GetWindow()));
        EXPECT_FALSE(dialog.GetDlgItem(CNoteProperties::IDC_ROW_LABEL_1 + 3)->isVisibleTo(dialog.GetWindow()));
        EXPECT_FALSE(dialog.AbbreviationCombo()->isVisibleTo(dialog.GetWindow()));

        // Raising row 0 from 100 to 110 gives ticks to the first note and takes at least as many
        // from the second.
        dialog.Weight(0)->setValue(110);
        const int gained = Ticks(first) - before1;
        const int lost = before2 - Ticks(second);
        EXPECT_GT(gained, 0);
        EXPECT_GE(lost, gained);
        // One step less would not have covered the gain.
        auto* next = static_cast<CNoteEx*>(second);
        // TicksFor with the next note's weighting 0.001 higher shows that one step less would have
        // taken fewer ticks than were gained, so the next note is lowered by the smallest step
        // that covers the gain.
        EXPECT_LT(before2 - int(CNoteEx::TicksFor(next->m_nType, next->m_fWeighting + 0.001f, 4, 4)), gained);
        EXPECT_EQ(dialog.Weight(0)->value(), 110);
        // Row 1's slider shows the next note's new weighting times 100, rounded, and its label
        // shows the same number.
        EXPECT_EQ(dialog.Weight(1)->value(), int(std::lround(next->m_fWeighting * 100.0f)));
        EXPECT_EQ(dialog.Percent(1)->text(), QString("%1%").arg(dialog.Weight(1)->value()));

        // The last note has no next note: its track bar snaps back.
        dialog.Weight(2)->setValue(130);
        // The last row has no note after it to take ticks from, so its slider returns to 100 and
        // its weighting stays at 1.0.
        EXPECT_EQ(dialog.Weight(2)->value(), 100);
        EXPECT_FLOAT_EQ(static_cast<CNoteEx*>(group->GetChild(2))->m_fWeighting, 1.0f);
        dialog.ClickButton(IDOK);
    });
    SavePictureOf(dialog, "dialog-note-properties-group");
}

TEST_F(NoteDialogTest, ANextNoteAtItsLimitTakesOneStepAndTheMovedNoteGivesTheRestBack)
{
    auto group = Group(2);
    auto* first = static_cast<CNoteEx*>(group->GetChild(0));
    auto* second = static_cast<CNoteEx*>(group->GetChild(1));
    // The second note starts at 1.75 and only moves to 1.751, one step, when row 0 is lowered.
    second->m_fWeighting = 1.75f;
    const int total = Ticks(first) + Ticks(second);
    CNoteProperties dialog(nullptr, std::vector<CTVQObj*>{group.get()});
    dialog.RunScript([&] {
        dialog.Weight(0)->setValue(60);
        EXPECT_NEAR(second->m_fWeighting, 1.751f, 1e-4f);
        // The first note takes back what the second could not absorb, so it ends above 0.9 rather
        // than at 0.6.
        EXPECT_GT(first->m_fWeighting, 0.9f);
        // The pair's total ticks may grow by at most two.
        EXPECT_GE(Ticks(first) + Ticks(second), total);
        EXPECT_LE(Ticks(first) + Ticks(second), total + 2);
        // The slider is moved to the first note's actual weighting, not left at 60.
        EXPECT_EQ(dialog.Weight(0)->value(), int(std::lround(first->m_fWeighting * 100.0f)));
        dialog.ClickButton(IDCANCEL);
    });
}

// Weightings like 0.53 are held as floats just below them: the track bar
// stays where it was put instead of moving back a step.
TEST_F(NoteDialogTest, ATrackBarStaysWhereItIsPut)
{
    // Each position runs in a fresh group of two, so no case starts from the one before; after OK
    // the weighting must equal position/100 within 1e-6.
    for (int position : {53, 59, 105, 106, 117, 118}) {
        auto group = Group(2);
        CNoteProperties dialog(nullptr, std::vector<CTVQObj*>{group.get()});
        dialog.RunScript([&] {
            dialog.Weight(0)->setValue(position);
            EXPECT_EQ(dialog.Weight(0)->value(), position);
            EXPECT_EQ(dialog.Percent(0)->text(), QString("%1%").arg(position));
            dialog.ClickButton(IDOK);
        });
        EXPECT_NEAR(static_cast<CNoteEx*>(group->GetChild(0))->m_fWeighting, position / 100.0f, 1e-6f) << position;
    }
}

TEST_F(NoteDialogTest, AGracenoteTrackBarMovesOnlyItsLabelUntilOk)
{
    auto group = Group(2);
    auto* grace = static_cast<CNoteEx*>(group->GetChild(0));
    // The gracenote row disables its type combo, dot button and cut button.
    grace->m_nType = CNoteEx::Gracenote;
    CNoteProperties dialog(nullptr, std::vector<CTVQObj*>{group.get()});
    dialog.RunScript([&] {
        EXPECT_FALSE(dialog.TypeCombo(0)->isEnabled());
        EXPECT_EQ(dialog.TypeCombo(0)->currentText(), "gracenote");
        EXPECT_FALSE(dialog.DotButton(0)->isEnabled());
        EXPECT_FALSE(dialog.CutButton(0)->isEnabled());
        // Until OK, the slider changes only its own percent label and no note's weighting; after
        // OK the gracenote's weighting is 1.5 and its type is unchanged.
        dialog.Weight(0)->setValue(150);
        EXPECT_EQ(dialog.Percent(0)->text(), "150%");
        EXPECT_FLOAT_EQ(grace->m_fWeighting, 1.0f);
        EXPECT_FLOAT_EQ(static_cast<CNoteEx*>(group->GetChild(1))->m_fWeighting, 1.0f);
        dialog.ClickButton(IDOK);
    });
    EXPECT_FLOAT_EQ(grace->m_fWeighting, 1.5f);
    EXPECT_EQ(grace->m_nType, CNoteEx::Gracenote);
}

TEST_F(NoteDialogTest, ToggligADotResetsEveryWeightingAndASecondClickTakesItOff)
{
    auto group = Group(3);
    CNoteProperties dialog(nullptr, std::vector<CTVQObj*>{group.get()});
    auto* second = static_cast<CNoteEx*>(group->GetChild(1));
    dialog.RunScript([&] {
        // Raising row 0 first changes row 1, so the reset that follows can be seen.
        dialog.Weight(0)->setValue(120);
        ASSERT_NE(dialog.Weight(1)->value(), 100);
        // Dotting the second note sets Dotted and puts all three rows back at 100, with every
        // weighting back at 1.0.
        dialog.ClickButton(CNoteProperties::IDC_DOT_1 + 1);
        EXPECT_EQ(second->m_nDotCut, CNoteEx::Dotted);
        EXPECT_TRUE(dialog.DotButton(1)->isChecked());
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(dialog.Weight(row)->value(), 100);
            EXPECT_EQ(dialog.Percent(row)->text(), "100%");
            EXPECT_FLOAT_EQ(static_cast<CNoteEx*>(group->GetChild(row))->m_fWeighting, 1.0f);
        }
        // Cut on a dotted note switches it to Cut and unchecks the dot; a second click on cut
        // returns the note to NoDotCut.
        dialog.ClickButton(CNoteProperties::IDC_CUT_1 + 1);
        EXPECT_EQ(second->m_nDotCut, CNoteEx::Cut);
        EXPECT_FALSE(dialog.DotButton(1)->isChecked());
        dialog.ClickButton(CNoteProperties::IDC_CUT_1 + 1);
        EXPECT_EQ(second->m_nDotCut, CNoteEx::NoDotCut);
        EXPECT_FALSE(dialog.CutButton(1)->isChecked());
        dialog.ClickButton(IDOK);
    });
}

TEST_F(NoteDialogTest, CancelGivesBackEverythingTheDialogChanged)
{
    auto group = Group(2);
    auto* first = static_cast<CNoteEx*>(group->GetChild(0));
    auto* second = static_cast<CNoteEx*>(group->GetChild(1));
    first->m_nStavePosition = CNoteEx::E;
    CNoteProperties dialog(nullptr, std::vector<CTVQObj*>{group.get()});
    dialog.RunScript([&] {
        EXPECT_EQ(dialog.PitchCombo(0)->currentText(), "E");
        // Pitch index 0 gives HighA and type index 4 gives Semiquaver; both reach the notes while
        // the dialog is still open.
        Choose(dialog.PitchCombo(0), 0);
        Choose(dialog.TypeCombo(1), 4);
        EXPECT_EQ(first->m_nStavePosition, CNoteEx::HighA);
        EXPECT_EQ(second->m_nType, CNoteEx::Semiquaver);
        dialog.ClickButton(CNoteProperties::IDC_DOT_1);
        // The dot and the weighting change are also made live: lowering row 0 to 90 raises the
        // second note above 1.0.
        dialog.Weight(0)->setValue(90);
        ASSERT_GT(second->m_fWeighting, 1.0f);
        dialog.ClickButton(IDCANCEL);
    });
    // Cancel puts back each changed field: pitch, type, dot and both weightings.
    EXPECT_EQ(first->m_nStavePosition, CNoteEx::E);
    EXPECT_EQ(second->m_nType, CNoteEx::Quaver);
    EXPECT_EQ(first->m_nDotCut, CNoteEx::NoDotCut);
    EXPECT_EQ(first->m_fWeighting, 1.0f);
    EXPECT_EQ(second->m_fWeighting, 1.0f);
}

TEST_F(NoteDialogTest, ListModeTakesOnlyTheSelectedNotesAndOkWritesEveryRow)
{
    auto area = MusicArea(1, 1, 1);
    CBarEx* bar = Bar(*area, 0, 0, 0);
    CNoteEx* a = AddNote(bar, 0.1f, CNoteEx::B);
    CNoteEx* b = AddNote(bar, 0.5f, CNoteEx::C);
    auto group = Group(2);
    // The group in the list is skipped, leaving one row each for a and b.
    CNoteProperties dialog(nullptr, std::vector<CTVQObj*>{a, group.get(), b});
    dialog.RunScript([&] {
        EXPECT_FALSE(dialog.IsGroupMode());
        ASSERT_EQ(dialog.GetRowCount(), 2);
        EXPECT_EQ(dialog.GetNote(1), b);
        // In list mode row 0's cut button is disabled but its slider is enabled; the abbreviation
        // combo is hidden.
        EXPECT_FALSE(dialog.CutButton(0)->isEnabled());
        EXPECT_TRUE(dialog.Weight(0)->isEnabled());
        EXPECT_FALSE(dialog.AbbreviationCombo()->isVisibleTo(dialog.GetWindow()));
        // These controls are set directly, without emitting activated, and the values reach the
        // notes when OK is clicked: type index 1 is Minim and pitch index 8 is LowG.
        dialog.TypeCombo(0)->setCurrentIndex(1);
        dialog.PitchCombo(1)->setCurrentIndex(8);
        dialog.DotButton(1)->setChecked(true);
        dialog.ClickButton(IDOK);
    });
    EXPECT_EQ(a->m_nType, CNoteEx::Minim);
    EXPECT_EQ(b->m_nStavePosition, CNoteEx::LowG);
    EXPECT_EQ(b->m_nDotCut, CNoteEx::Dotted);
    EXPECT_FLOAT_EQ(a->m_fWeighting, 1.0f);
}

TEST_F(NoteDialogTest, ASingleNoteChoosesAnAbbreviationNotUsedElsewhere)
{
    auto area = MusicArea(1, 1, 1);
    CBarEx* bar = Bar(*area, 0, 0, 0);
    CNoteEx* note = AddNote(bar, 0.1f, CNoteEx::B);
    // The sign 0x00A0 is claimed for the bar, so the combo must not offer it.
    ClaimAbbreviation(0x00A0, bar, nullptr);
    CNoteProperties dialog(nullptr, std::vector<CTVQObj*>{note});
    dialog.RunScript([&] {
        QComboBox* combo = dialog.AbbreviationCombo();
        EXPECT_TRUE(combo->isVisibleTo(dialog.GetWindow()));
        EXPECT_FALSE(dialog.Weight(0)->isEnabled());
        // After the empty first item, the free signs are 0x0178 and then 0x00A1, which skips the
        // claimed one.
        ASSERT_EQ(combo->count(), 13);  // the empty item and 12 free signs
        EXPECT_EQ(combo->itemText(0), "");
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_EQ(combo->itemText(1), QString(QChar(0x0178)));
        EXPECT_EQ(combo->itemText(2), QString(QChar(0x00A1)));
        EXPECT_EQ(combo->font().family(), "Brevand");
        // Choosing a sign writes it to the note at once, before OK.
        Choose(combo, 2);
        EXPECT_EQ(note->m_nAbbreviation, 0x00A1);
        // "gracenote" is no duration: the combo goes back to the note's type.
        Choose(dialog.TypeCombo(0), 6);
        EXPECT_EQ(dialog.TypeCombo(0)->currentIndex(), 2);
        EXPECT_EQ(note->m_nType, CNoteEx::Crotchet);
        dialog.ClickButton(IDOK);
    });
    SavePictureOf(dialog, "dialog-note-properties-single");
    EXPECT_EQ(note->m_nAbbreviation, 0x00A1);
    ForgetAbbreviationBar(bar);
}

TEST_F(NoteDialogTest, ANoteInAnAbbreviationAreaHasNoEmptyAbbreviation)
{
    CAbbreviationArea area;
    area.SetRect(1.0f, 0.0f, 6.0f, 1.6f);
    // In an abbreviation area the note is added to bar 0 of the played stave and already carries
    // 0x0178.
    ASSERT_TRUE(area.GetStaveGroup(0)->InsertBar(0));
    CNoteEx* note = AddNote(area.GetPlayedStave()->GetBar(0), 0.5f, CNoteEx::B);
    note->m_nAbbreviation = 0x0178;
    CNoteProperties dialog(nullptr, std::vector<CTVQObj*>{note});
    dialog.RunScript([&] {
        QComboBox* combo = dialog.AbbreviationCombo();
        ASSERT_EQ(combo->count(), 13);  // 0x0178 is the written bar's and the note's own
        // Here the first item is the note's own sign instead of an empty one, and it is the
        // current selection.
        EXPECT_EQ(combo->itemText(0), QString(QChar(0x0178)));
        EXPECT_EQ(combo->currentIndex(), 0);
        dialog.ClickButton(IDCANCEL);
    });
}

// ---- Change Marker and Change Tie Value ------------------------------------------

TEST(MarkerDialogTest, OkGivesTheClickedLabelTheTextAndLeavesTheOther)
{
    CRepeatTiming ending;
    // The dialog edits label 2 of a default ending, whose texts are "1" and "2".
    CEditRepeatMarker dialog(&ending, 2);
    dialog.RunScript([&] {
        auto* edit = dialog.Item<QLineEdit>(CEditRepeatMarker::IDC_MARKER);
        EXPECT_EQ(edit->text(), "2");
        edit->setText("2, 4");
        // Editing the field updates m_strMarkerText straight away; OK then writes it to label 2
        // only, leaving label 1 as "1".
        EXPECT_EQ(dialog.m_strMarkerText, "2, 4");
        dialog.ClickButton(IDOK);
    });
    EXPECT_EQ(ending.m_strLabel1, "1");
    EXPECT_EQ(ending.m_strLabel2, "2, 4");
    SavePictureOf(dialog, "dialog-change-marker");

    // A cancelled edit of label 1 leaves it as "1".
    CEditRepeatMarker cancelled(&ending, 1);
    cancelled.RunScript([&] {
        cancelled.Item<QLineEdit>(CEditRepeatMarker::IDC_MARKER)->setText("3");
        cancelled.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(ending.m_strLabel1, "1");
}

TEST(TieValueDialogTest, TheValueIsTheIntegerTheTextBeginsWith)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {{"7x", 7}, {"x7", 0}, {"", 0}, {" -3", -3}, {"+12", 12}, {"99999999999", INT_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CTieEx tie;
        // Each case starts from a fresh tie set to 3, which the field must show when the dialog
        // opens.
        tie.m_nValue = 3;
        CEditTieValue dialog(&tie);
        dialog.RunScript([&] {
            EXPECT_EQ(dialog.Item<QLineEdit>(CEditTieValue::IDC_VALUE)->text(), "3");
            dialog.Item<QLineEdit>(CEditTieValue::IDC_VALUE)->setText(QString::fromLatin1(c.text));
            dialog.ClickButton(IDOK);
        });
        EXPECT_EQ(tie.m_nValue, c.value);
    }
    // This tie is never set, and it must still hold 2 after typing 9 and cancelling.
    CTieEx tie;
    CEditTieValue dialog(&tie);
    dialog.RunScript([&] {
        dialog.Item<QLineEdit>(CEditTieValue::IDC_VALUE)->setText("9");
        dialog.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(tie.m_nValue, 2);
    SavePictureOf(dialog, "dialog-change-tie-value");
}

}  // namespace
