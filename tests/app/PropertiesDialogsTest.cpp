// The property dialogs of a score opened in the running program, reached
// as a piper reaches them: notes picked with the pointer and the Properties
// command, an ending's label clicked, the music area's Properties; their
// controls worked with keys and clicks.

#include "OpenScoreFixture.h"

#include "model/RepeatTiming.h"
#include "platform/UpDownControl.h"
#include "view/EditRepeatMarker.h"
#include "view/NoteProperties.h"
#include "view/Selection.h"
#include "view/StaveAreaProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>

namespace {

using View = CTalvaskerrProView;

// Adds to the opened-score fixture two helpers that work a dialog's controls the way keys and
// clicks from a piper would.
class PropertiesDialogsTest : public OpenScoreTest {
protected:
    // A key pressed and let go on a control of a dialog.
    static void KeyOn(QWidget* control, int key)
    {
        // Both events are sent at once rather than posted, so the control has handled the key
        // before the caller reads its value.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(control, &release);
    }
    // Answers the next dialog with steps run on it as the class it is.
    template <class D> void OnDialog(const std::function<void(D&)>& steps)
    {
        // The steps are captured by copy because the answer runs later, when the command opens its
        // modal dialog; the cast to a reference throws if that dialog is of another class.
        ui().AnswerDialog([steps](ModalDialog& modal) {
            auto& dialog = dynamic_cast<D&>(modal);
            return dialog.RunScript([&] { steps(dialog); });
        });
    }
};

// Two notes picked with a band get their weighting, pitch, type and dot changed live in the
// dialog, and Cancel must bring back every one of them.
TEST_F(PropertiesDialogsTest, NotePropertiesCancelGivesBackAllAndTheKeysStepTheWeightingOneByOne)
{
    OpenScore(QStringLiteral("Notes.tqb"));
    ui().Clear();
    CBarEx* bar = Bar(1);
    const std::vector<CNoteEx*> notes = NotesOf(bar);
    ASSERT_EQ(notes.size(), 2u);
    // Drawing the view first puts the heads where the band's hit test looks for them.
    View()->viewport()->grab();  // the heads are where they were last drawn
    // Both notes by a band drawn across the bar.
    const RectF r = bar->m_rect;
    // The band starts 0.06 inside the bar's left edge and 0.02 below its top, and ends the same
    // distances inside its opposite corner, so it encloses both notes.
    Drag(At(r.x + 0.06f, r.y + 0.02f), At(r.right() - 0.06f, r.bottom() - 0.02f));
    ASSERT_EQ(View()->GetSelection()->GetItems(), (std::vector<CTVQObj*>{notes[0], notes[1]}));

    std::vector<int> positions;
    OnDialog<CNoteProperties>([&](CNoteProperties& dialog) {
        ASSERT_EQ(dialog.GetRowCount(), 2);
        // Each Right press must move the slider by exactly one, so ten presses from 100 are
        // recorded as 101 through 110.
        for (int step = 0; step < 10; ++step) {
            KeyOn(dialog.Weight(0), Qt::Key_Right);
            positions.push_back(dialog.Weight(0)->value());
        }
        EXPECT_EQ(dialog.Percent(0)->text(), "110%");
        KeyOn(dialog.PitchCombo(1), Qt::Key_Down);
        KeyOn(dialog.TypeCombo(1), Qt::Key_Up);
        dialog.DotButton(0)->click();
        // The changes reach the notes while the dialog is still open, so these checks hold before
        // Cancel is clicked.
        EXPECT_NE(notes[1]->m_nStavePosition, CNoteEx::LowA);
        EXPECT_EQ(notes[0]->m_nDotCut, CNoteEx::Dotted);
        dialog.Weight(0)->setValue(90);  // after the dot, which reset the weightings
        EXPECT_GT(notes[1]->m_fWeighting, 1.0f);
        dialog.ClickButton(IDCANCEL);
    });
    // The answer is queued before the command because the dialog is modal; a count of one shows
    // the command opened only the note dialog.
    ASSERT_TRUE(Command(ID_EDIT_PROPERTIES));
    ASSERT_EQ(ui().Dialogs().size(), 1u);
    EXPECT_EQ(positions, (std::vector<int>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
    // After Cancel, each note is a plain undotted crotchet on low A again, with a weighting of 1.
    for (CNoteEx* note : notes) {
        EXPECT_EQ(note->m_nType, CNoteEx::Crotchet);
        EXPECT_EQ(note->m_nStavePosition, CNoteEx::LowA);
        EXPECT_EQ(note->m_nDotCut, CNoteEx::NoDotCut);
        EXPECT_EQ(note->m_fWeighting, 1.0f);
    }

    // One note: the abbreviation sign chosen, then cancelled.
    Click(At(4.0f, 6.0f));  // the empty page below the music
    // The earlier click on empty page cleared the band's selection, so only the first note is
    // picked here.
    ClickNote(notes[0]);
    ASSERT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{notes[0]});
    OnDialog<CNoteProperties>([&](CNoteProperties& dialog) {
        KeyOn(dialog.AbbreviationCombo(), Qt::Key_Down);
        EXPECT_NE(notes[0]->m_nAbbreviation, 0);
        dialog.ClickButton(IDCANCEL);
    });
    ASSERT_TRUE(Command(ID_EDIT_PROPERTIES));
    ASSERT_EQ(ui().Dialogs().size(), 2u);
    EXPECT_EQ(notes[0]->m_nAbbreviation, 0);
}

TEST_F(PropertiesDialogsTest, AnEndingLabelEmptiedCanStillBeClickedWhereItStood)
{
    OpenScore(QStringLiteral("Ending.tqb"));
    ui().Clear();
    ClickBar(Bar(2));
    ASSERT_TRUE(Command(ID_EDIT_INSERT_REPEATS));
    CRepeatTiming* ending = Bar(2)->m_pRepeatTiming;
    ASSERT_NE(ending, nullptr);
    View()->viewport()->grab();  // the label is where it was last drawn
    const RectF label = ending->m_label1Outline.GetBounds();
    const QPoint place = At(label.center());

    // The label is first emptied and then set to "1st"; each time, clicking where it first stood
    // must open its editor again, which the next queued answer fills in.
    for (const QString& text : {QString(), QStringLiteral("1st")}) {
        OnDialog<CEditRepeatMarker>([&](CEditRepeatMarker& dialog) {
            dialog.Item<QLineEdit>(CEditRepeatMarker::IDC_MARKER)->setText(text);
            dialog.ClickButton(IDOK);
        });
        // Drawing again takes in the label's new text before the pointer looks for it.
        View()->viewport()->grab();
        Hover(place);
        Click(place);
        EXPECT_EQ(ending->m_strLabel1, text);
    }
    // Both dialogs were opened by clicks on the label, and the second of them is again the label
    // editor.
    ASSERT_EQ(ui().Dialogs().size(), 2u);
    EXPECT_EQ(ui().Dialogs()[1].name, "CEditRepeatMarker");
}

TEST_F(PropertiesDialogsTest, MusicPropertiesKeepsTheBarsUpDownOnItsCellAndOffersRemoveForANewPart)
{
    OpenScore(QStringLiteral("Music.tqb"));
    ui().Clear();
    // A click in a bar above its top line picks the music area.
    const RectF r = Bar(1)->m_rect;
    Click(At(r.x + r.width / 2.0f, r.y + 0.02f));
    ASSERT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{Music()});

    OnDialog<CStaveAreaProperties>([&](CStaveAreaProperties& dialog) {
        dialog.GetWindow()->show();  // laid out as the user sees it
        Settle();
        QTableWidget* lines = dialog.LineList();
        ASSERT_GE(lines->rowCount(), 2);
        // The bars spin box must fill the last 30 pixels of column 1 in the given row. For
        // example, a cell spanning x 100 to 199 puts it at x 170, 30 pixels wide, with the cell's
        // top and height.
        const auto onCell = [&](int row) {
            const QRect cell = lines->visualRect(lines->model()->index(row, 1));
            EXPECT_EQ(dialog.BarsSpin()->geometry(), QRect(cell.right() + 1 - 30, cell.top(), 30, cell.height()));
            EXPECT_TRUE(dialog.BarsSpin()->isVisible());
        };
        onCell(0);
        lines->selectRow(1);
        Settle();
        onCell(1);

        QTableWidget* parts = dialog.PartList();
        ASSERT_EQ(parts->rowCount(), 1);
        // With a single part, Remove stays disabled; inserting a part enables it.
        EXPECT_FALSE(dialog.GetDlgItem(CStaveAreaProperties::IDC_REMOVE_PART)->isEnabled());
        // An OK answer is queued for a message box before each of these clicks.
        ui().AnswerMessageBox(IDOK);
        ASSERT_TRUE(dialog.ClickButton(CStaveAreaProperties::IDC_INSERT_PART));
        EXPECT_EQ(parts->rowCount(), 2);
        EXPECT_TRUE(dialog.GetDlgItem(CStaveAreaProperties::IDC_REMOVE_PART)->isEnabled());
        ui().AnswerMessageBox(IDOK);
        EXPECT_TRUE(dialog.ClickButton(CStaveAreaProperties::IDC_REMOVE_PART));
        EXPECT_EQ(parts->rowCount(), 1);
        dialog.ClickButton(IDCANCEL);
    });
    // Cancel drops the inserted part, so the area keeps one staff per line.
    ASSERT_TRUE(Command(ID_EDIT_PROPERTIES));
    ASSERT_EQ(ui().Dialogs().size(), 1u);
    EXPECT_EQ(Music()->GetStavesPerGroup(), 1);
}

// A numerator of 0 is refused on OK; the dialog stays open, and Cancel afterwards must leave the
// time signature, spacing and bar lines as they were.
TEST_F(PropertiesDialogsTest, MusicPropertiesCancelAfterARefusedValueLeavesTheAreaAsItWas)
{
    OpenScore(QStringLiteral("TwoFour.tqb"), [](CTalvaskerrProDoc&, CStaveArea& music) {
        music.GetTimeSig().SetType(CTimeSig::TwoFour);
    });
    ui().Clear();
    const RectF r = Bar(1)->m_rect;
    Click(At(r.x + r.width / 2.0f, r.y + 0.02f));
    ASSERT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{Music()});
    // These are read before the dialog opens, so that afterwards they can be compared against the
    // area.
    const int spacing = Music()->GetSpacing();
    const bool midStave = Music()->m_bMidStaveBarLines;

    OnDialog<CStaveAreaProperties>([&](CStaveAreaProperties& dialog) {
        dialog.Item<QComboBox>(CStaveAreaProperties::IDC_TIMESIG)->setCurrentIndex(CTimeSig::Custom);
        dialog.Item<QLineEdit>(CStaveAreaProperties::IDC_CUSTOM_NUMERATOR)->setText(QStringLiteral("0"));
        dialog.Item<QLineEdit>(CStaveAreaProperties::IDC_CUSTOM_DENOMINATOR)->setText(QStringLiteral("40"));
        dialog.Item<QLineEdit>(CStaveAreaProperties::IDC_SPACING)->setText(QStringLiteral("80"));
        dialog.Item<QCheckBox>(CStaveAreaProperties::IDC_MIDSTAVE_BARLINES)->click();
        ui().AnswerMessageBox(IDOK);
        dialog.ClickButton(IDOK);
        ASSERT_FALSE(dialog.IsEnded());
        dialog.ClickButton(IDCANCEL);
    });
    ASSERT_TRUE(Command(ID_EDIT_PROPERTIES));
    // Only one message appears, so the refused numerator stops OK before the other entries are
    // checked.
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);
    EXPECT_EQ(ui().MessageBoxes()[0].text, "Enter an integer between 1 and 32.");
    const CTimeSig& sig = Music()->GetTimeSig();
    EXPECT_EQ(sig.GetType(), CTimeSig::TwoFour);
    EXPECT_EQ(sig.GetBeatsPerBar(), 2);
    EXPECT_EQ(sig.GetBeatUnit(), 4);
    EXPECT_EQ(Music()->GetSpacing(), spacing);
    EXPECT_EQ(Music()->m_bMidStaveBarLines, midStave);
    // Neither the refused OK nor the Cancel marks the score as changed.
    EXPECT_FALSE(Doc()->IsModified());
}

}  // namespace
