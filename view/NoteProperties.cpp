/*
 * Edits up to kMaxRows notes side by side, one row of controls per note, and changes the notes
 * while the dialog is open. BuildControls makes all seven rows, each control found later by a base
 * id plus the row. OnInitDialog picks the notes, hides the unused rows and keeps a clone of each
 * note. The slider, dot/cut and combo handlers then write straight into the notes. OnOK copies the
 * final control values in, and Cancel restores every row note from its clone. m_bSetting marks
 * changes the dialog makes itself, so that slider signals from those changes do not run OnHScroll.
 */
#include "view/NoteProperties.h"

#include "model/AbbreviationArea.h"
#include "model/AbbreviationMap.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/StaveArea.h"
#include "view/Selection.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Every row control has this fixed height, so the rows of the five side-by-side columns line up.
constexpr int kRowHeight = 30;
const char* const kRowNames[CNoteProperties::kMaxRows] = {"1st Note", "2nd Note", "3rd Note", "4th Note",
                                                          "5th Note", "6th Note", "7th Note"};
// The order follows TypeToIndex: entries 0 to 5 are durations and entry 6 is the gracenote.
const char* const kTypeNames[] = {"semibreve", "minim", "crotchet", "quaver", "semi-quaver", "demi-semi-quaver",
                                  "gracenote"};
// Combo index i stands for stave position CNoteEx::HighA + i, so this order must follow the stave
// positions upward from HighA.
const char* const kPitchNames[] = {"HA", "HG", "F", "E", "D", "C", "B", "LA", "LG"};
// Only the first six type names are durations that IndexToType can turn into a type.
constexpr int kDurationTypes = 6;

// The track bar position of a weighting. Rounded: a weighting of 0.53 is
// held as a float just under it, and a truncated position would move the
// track bar back from where the user put it.
int Percent100(float weighting)
{
    return int(std::lround(weighting * 100.0f));
}

QString PercentText(int position)
{
    // Position 75 gives "75%"; OnOK reads the weighting back from this text with LeadingInteger.
    return QStringLiteral("%1%").arg(position);
}

// A fixed-height cell of one row in a column of the dialog.
QWidget* Cell(QWidget* parent)
{
    auto* cell = new QWidget(parent);
    cell->setFixedHeight(kRowHeight);
    auto* layout = new QHBoxLayout(cell);
    // Without margins, the cell's widgets fill the whole row height.
    layout->setContentsMargins(0, 0, 0, 0);
    return cell;
}
}  // namespace

CNoteProperties::CNoteProperties(QWidget* parent, const CSelection& selection)
    : CNoteProperties(parent, selection.GetItems())
{
}

CNoteProperties::CNoteProperties(QWidget* parent, std::vector<CTVQObj*> selected)
    : Dialog(parent), m_selected(std::move(selected))
{
}

CNoteProperties::~CNoteProperties() = default;

// Each kind of control has seven consecutive ids, one per row; for example, the weight sliders are
// 1046 to 1052 and the percent labels start at 1053.
QSlider* CNoteProperties::Weight(int row) const { return Item<QSlider>(IDC_WEIGHT_1 + row); }
QLabel* CNoteProperties::Percent(int row) const { return Item<QLabel>(IDC_PERCENT_1 + row); }
QComboBox* CNoteProperties::TypeCombo(int row) const { return Item<QComboBox>(IDC_TYPE_1 + row); }
QComboBox* CNoteProperties::PitchCombo(int row) const { return Item<QComboBox>(IDC_PITCH_1 + row); }
QRadioButton* CNoteProperties::DotButton(int row) const { return Item<QRadioButton>(IDC_DOT_1 + row); }
QRadioButton* CNoteProperties::CutButton(int row) const { return Item<QRadioButton>(IDC_CUT_1 + row); }

int CNoteProperties::TypeToIndex(int type)
{
    switch (type) {
    case CNoteEx::Semibreve: return 0;
    case CNoteEx::Minim: return 1;
    case CNoteEx::Crotchet: return 2;
    case CNoteEx::Quaver: return 3;
    case CNoteEx::Semiquaver: return 4;
    case CNoteEx::Demisemiquaver: return 5;
    default: return 6;
    }
}

int CNoteProperties::IndexToType(int index)
{
    // Index 3 gives 1 << 3 = 8 (quaver). Index 6 (gracenote) and -1 (nothing chosen) give 0, which
    // callers take as "no duration".
    return index >= 0 && index < kDurationTypes ? 1 << index : 0;
}


int CNoteProperties::GetNoteTicks(const CNoteEx* note, const CTimeSig* timeSig)
{
    // For a note of 48 ticks, a cut gives 24 and a dot gives 72; integer halving makes a dotted 5
    // into 7.
    const int ticks = int(note->GetTicks(timeSig));
    if (note->m_nDotCut == CNoteEx::Cut)
        return ticks / 2;
    if (note->m_nDotCut == CNoteEx::Dotted)
        return ticks + ticks / 2;
    return ticks;
}

const CTimeSig* CNoteProperties::TimeSigOf(const CNoteEx* note)
{
    const auto* bar = note->FindAncestor<CBarEx>();
    const CBarConfig* config = bar ? bar->GetConfig() : nullptr;
    // A bar configuration whose signature type is None does not count, and the stave area's
    // default is used instead.
    if (config && config->m_timeSig.GetType() != CTimeSig::None)
        return &config->m_timeSig;
    const auto* area = note->FindAncestor<CStaveArea>();
    return area ? &area->GetDefaultTimeSig() : nullptr;
}

CNoteEx* CNoteProperties::GetNote(int row) const
{
    // Rows past the notes held give null; with no notes at all, row 0 still exists but has no
    // note.
    return row >= 0 && row < int(m_notes.size()) ? m_notes[size_t(row)] : nullptr;
}

void CNoteProperties::BuildControls(QDialog& window)
{
    window.setWindowTitle(QStringLiteral("Note Properties"));
    auto* layout = new QVBoxLayout(&window);
    auto* columns = new QHBoxLayout;

    // The row labels sit beside the group boxes, level with their rows.
    auto* labels = new QGroupBox(QStringLiteral(" "), &window);
    labels->setFlat(true);
    auto* labelsLayout = new QVBoxLayout(labels);
    auto* notes = AddItem(IDC_NOTE_GROUP, new QGroupBox(QStringLiteral("Note"), &window));
    auto* notesLayout = new QVBoxLayout(notes);
    auto* types = AddItem(IDC_TYPE_GROUP, new QGroupBox(QStringLiteral("Type"), &window));
    auto* typesLayout = new QVBoxLayout(types);
    auto* dotCut = AddItem(IDC_DOTCUT_GROUP, new QGroupBox(QStringLiteral("Dot   /   Cut"), &window));
    auto* dotCutLayout = new QVBoxLayout(dotCut);
    auto* weights = AddItem(IDC_WEIGHT_GROUP, new QGroupBox(QStringLiteral("Relative weighting"), &window));
    auto* weightsLayout = new QVBoxLayout(weights);

    // Each pass builds one row across all five columns, giving every control the id base + row.
    for (int row = 0; row < kMaxRows; ++row) {
        auto* label = AddItem(IDC_ROW_LABEL_1 + row, new QLabel(QString::fromLatin1(kRowNames[row]), labels));
        label->setFixedHeight(kRowHeight);
        labelsLayout->addWidget(label);

        auto* pitch = AddItem(IDC_PITCH_1 + row, new QComboBox(notes));
        for (const char* name : kPitchNames)
            pitch->addItem(QString::fromLatin1(name));
        pitch->setFixedHeight(kRowHeight);
        notesLayout->addWidget(pitch);

        auto* type = AddItem(IDC_TYPE_1 + row, new QComboBox(types));
        for (const char* name : kTypeNames)
            type->addItem(QString::fromLatin1(name));
        type->setFixedHeight(kRowHeight);
        typesLayout->addWidget(type);

        QWidget* pair = Cell(dotCut);
        auto* dot = AddItem(IDC_DOT_1 + row, new QRadioButton(pair));
        auto* cut = AddItem(IDC_CUT_1 + row, new QRadioButton(pair));
        // Each button is a group of its own: the dialog sets both.
        dot->setAutoExclusive(false);
        cut->setAutoExclusive(false);
        pair->layout()->addWidget(dot);
        pair->layout()->addWidget(cut);
        dotCutLayout->addWidget(pair);

        QWidget* weightCell = Cell(weights);
        auto* slider = AddItem(IDC_WEIGHT_1 + row, new QSlider(Qt::Horizontal, weightCell));
        slider->setTickPosition(QSlider::NoTicks);
        slider->setMinimumWidth(120);
        auto* percent = AddItem(IDC_PERCENT_1 + row, new QLabel(QStringLiteral("0"), weightCell));
        percent->setMinimumWidth(40);
        weightCell->layout()->addWidget(slider);
        weightCell->layout()->addWidget(percent);
        weightsLayout->addWidget(weightCell);

        // valueChanged fires for setRange and setValue too, so m_bSetting keeps the dialog's own
        // moves from running OnHScroll.
        QObject::connect(slider, &QSlider::valueChanged, &window, [this, row](int position) {
            if (!m_bSetting)
                OnHScroll(row, position);
        });
        // clicked comes only from the user, not from setChecked, so ShowDotCut does not re-enter
        // ToggleDotCut.
        QObject::connect(dot, &QRadioButton::clicked, &window, [this, row] { ToggleDotCut(row, true); });
        QObject::connect(cut, &QRadioButton::clicked, &window, [this, row] { ToggleDotCut(row, false); });
        // activated is emitted only for the user's choices, not for setCurrentIndex, so the dialog
        // can set combos without applying them.
        for (QComboBox* combo : {pitch, type})
            QObject::connect(combo, &QComboBox::activated, &window, [this] { OnCbnSelchangeCombo(); });
    }
    for (QGroupBox* box : {labels, notes, types, dotCut, weights}) {
        // The trailing stretch keeps the rows at the top once HideUnusedRows hides the rest.
        static_cast<QVBoxLayout*>(box->layout())->addStretch();
        columns->addWidget(box);
    }
    layout->addLayout(columns);

    auto* abbreviation = new QHBoxLayout;
    abbreviation->addWidget(AddItem(IDC_ABBREVIATION_LABEL, new QLabel(QStringLiteral("Abbreviation:"), &window)));
    m_pAbbreviationCombo = AddItem(IDC_ABBREVIATION, new QComboBox(&window));
    QObject::connect(m_pAbbreviationCombo, &QComboBox::activated, &window, [this] { OnCbnSelchangeCombo(); });
    abbreviation->addWidget(m_pAbbreviationCombo);
    abbreviation->addStretch();
    layout->addLayout(abbreviation);

    layout->addWidget(MakeOkCancel(&window));
}

// List mode takes the selected notes in selection order (only notes: a
// rubber band may have selected whole groups beside them); group mode the
// notes of the first selected beamed group or movement.
void CNoteProperties::OnInitDialog()
{
    // setRange moves a slider's value of 0 up to 25 and signals it, which m_bSetting must mute.
    m_bSetting = true;
    for (int row = 0; row < kMaxRows; ++row)
        Weight(row)->setRange(kMinWeight, kMaxWeight);

    // The first selected object decides the mode: a note gives list mode, a beamed group or fixed
    // group gives group mode, and anything else gives no notes.
    CTVQObj* first = m_selected.empty() ? nullptr : m_selected.front();
    if (auto* note = dynamic_cast<CNoteEx*>(first)) {
        m_pFirstNote = note;
        for (CTVQObj* object : m_selected)
            if (auto* selectedNote = dynamic_cast<CNoteEx*>(object))
                m_notes.push_back(selectedNote);
    } else if (dynamic_cast<CNoteGroupEx*>(first) || dynamic_cast<CFixedNoteGroup*>(first)) {
        // The dynamic_casts above have already proved that first is one of the two group types.
        m_pGroup = static_cast<CNoteBase*>(first);
        for (CTVQObj* child : m_pGroup->GetChildren())
            if (auto* groupNote = dynamic_cast<CNoteEx*>(child))
                m_notes.push_back(groupNote);
    }
    // With ten qualifying notes, only the first seven get rows.
    if (int(m_notes.size()) > kMaxRows)
        m_notes.resize(kMaxRows);
    // At least one row is kept, so an empty selection still shows row 0, without a note.
    m_nRowCount = std::clamp(int(m_notes.size()), 1, kMaxRows);
    HideUnusedRows(m_nRowCount);

    for (int row = 0; row < m_nRowCount; ++row) {
        CNoteEx* note = GetNote(row);
        if (!note)
            continue;
        // A gracenote keeps its type, dot and cut: those controls are disabled, and the weight
        // handlers skip it.
        const bool grace = note->IsGracenote();
        SetWeight(row, Percent100(note->m_fWeighting));
        TypeCombo(row)->setCurrentIndex(TypeToIndex(note->m_nType));
        TypeCombo(row)->setEnabled(!grace);
        // Clamping first keeps the index inside the pitch list.
        PitchCombo(row)->setCurrentIndex(CNoteEx::ClampStavePosition(note->m_nStavePosition) - CNoteEx::HighA);
        ShowDotCut(row, note);
        DotButton(row)->setEnabled(!grace);
        // Cut can be chosen only in group mode.
        CutButton(row)->setEnabled(IsGroupMode() && !grace);
        // The clone holds each row note's values as they were on opening, for Cancel.
        m_savedNotes[size_t(row)] = note->Clone();
    }

    if (HasAbbreviationRow()) {
        // A lone row has no next note, so OnHScroll would only put any move back.
        Weight(0)->setEnabled(false);
        FillAbbreviationCombo(m_pFirstNote->m_nAbbreviation, m_pFirstNote);
    }
    m_bSetting = false;
}

bool CNoteProperties::HasAbbreviationRow() const
{
    // True only in list mode, with exactly one row whose note exists and is not a gracenote.
    return !IsGroupMode() && m_nRowCount == 1 && m_pFirstNote && !m_pFirstNote->IsGracenote();
}

// The rows not in use go, and the window shrinks to the rows left.
void CNoteProperties::HideUnusedRows(int rows)
{
    // Rows from rows onward are hidden: the label and the two combos directly, and dot/cut and
    // weight through their shared cells.
    for (int row = rows; row < kMaxRows; ++row) {
        for (int id : {IDC_ROW_LABEL_1, IDC_PITCH_1, IDC_TYPE_1})
            GetDlgItem(id + row)->hide();
        DotButton(row)->parentWidget()->hide();
        Weight(row)->parentWidget()->hide();
    }
    const bool abbreviation = HasAbbreviationRow();
    GetDlgItem(IDC_ABBREVIATION_LABEL)->setVisible(abbreviation);
    m_pAbbreviationCombo->setVisible(abbreviation);
    // adjustSize shrinks the window to the rows left.
    GetWindow()->adjustSize();
}

void CNoteProperties::FillAbbreviationCombo(int currentCode, CNoteEx* note)
{
    m_abbreviationFont = QFont(QStringLiteral("Brevand"), 12);
    m_pAbbreviationCombo->setFont(m_abbreviationFont);
    m_pAbbreviationCombo->clear();
    // An empty item is offered only when the note is not inside an abbreviation area; it is chosen
    // when the note has no code (0).
    if (!note->FindAncestor<CAbbreviationArea>()) {
        m_pAbbreviationCombo->addItem(QString());
        if (currentCode == 0)
            m_pAbbreviationCombo->setCurrentIndex(0);
    }
    for (AbbreviationType code : kAbbreviationCodes) {
        // Codes already in g_abbreviationMap are left out, except the note's own code, which is
        // always listed and selected.
        if (g_abbreviationMap.count(code) == 0 || code == currentCode) {
            // Each item's text is its code as a single character, which OnCbnSelchangeCombo reads
            // back with text.at(0).unicode().
            m_pAbbreviationCombo->addItem(QString(QChar(code)));
            if (code == currentCode)
                m_pAbbreviationCombo->setCurrentIndex(m_pAbbreviationCombo->count() - 1);
        }
    }
}

void CNoteProperties::SetWeight(int row, int position)
{
    // The previous flag is restored rather than cleared, so a call made during OnInitDialog keeps
    // the guard on.
    const bool was = m_bSetting;
    m_bSetting = true;
    Weight(row)->setValue(position);
    // The label shows the slider's value after clamping, so a position of 200 shows "175%".
    Percent(row)->setText(PercentText(Weight(row)->value()));
    m_bSetting = was;
}

void CNoteProperties::ShowDotCut(int row, const CNoteEx* note)
{
    DotButton(row)->setChecked(note->m_nDotCut == CNoteEx::Dotted);
    CutButton(row)->setChecked(note->m_nDotCut == CNoteEx::Cut);
}

// Moving a note's weighting hands the ticks it gains or loses to the next
// melody note, whose weighting moves the other way in small steps within
// 0.25 to 1.75; what that note cannot take, the moved note gives back.
void CNoteProperties::OnHScroll(int row, int position)
{
    Percent(row)->setText(PercentText(position));
    CNoteEx* note = GetNote(row);
    if (!note || note->IsGracenote())
        return;
    const CTimeSig* ts = TimeSigOf(note);

    const int before = GetNoteTicks(note, ts);
    const float oldWeighting = note->m_fWeighting;
    note->m_fWeighting = float(position) / 100.0f;
    const int delta = GetNoteTicks(note, ts) - before;

    // Rows without a note and gracenote rows are skipped, so the next melody note takes the ticks.
    int nextRow = row + 1;
    while (nextRow < m_nRowCount && (!GetNote(nextRow) || GetNote(nextRow)->IsGracenote()))
        ++nextRow;
    CNoteEx* next = GetNote(nextRow);
    // With no next melody note, the move is undone and the slider put back, so the last melody
    // note's weight cannot change.
    if (!next) {
        note->m_fWeighting = oldWeighting;
        SetWeight(row, Percent100(oldWeighting));
        return;
    }

    const int base = GetNoteTicks(next, ts);
    float f = next->m_fWeighting;
    int absorbed = 0;
    // For example, with delta -12 the next note's weighting climbs in 0.001 steps until it has
    // gained at least 12 ticks (absorbed <= -12) or has passed 1.75; a delta of 0 runs neither
    // loop.
    if (delta < 0) {
        while (f <= 1.75f) {
            f += kWeightStep;
            next->m_fWeighting = f;
            absorbed = base - GetNoteTicks(next, ts);
            if (absorbed <= delta)
                break;
        }
    } else if (delta > 0) {
        while (f >= 0.25f) {
            f -= kWeightStep;
            next->m_fWeighting = f;
            absorbed = base - GetNoteTicks(next, ts);
            if (absorbed >= delta)
                break;
        }
    }

    // The limit is hit when the next note ran past 0.25 or 1.75 before absorbing everything; rest
    // is the ticks still unplaced.
    const bool limited = (f > 1.75f && delta < absorbed) || (f < 0.25f && absorbed < delta);
    if (limited) {
        const int rest = std::abs(delta - absorbed);
        const float step = delta > 0 ? -kWeightStep : kWeightStep;
        const int now = GetNoteTicks(note, ts);
        // Giving back needs about as many steps as the slider moved; the
        // bound only guards against a note whose ticks no step can change.
        int steps = int(std::abs(note->m_fWeighting - oldWeighting) / kWeightStep) + 10;
        // The moved note steps back toward its old weighting until its ticks have changed by rest,
        // but never goes to or below one step.
        while (std::abs(GetNoteTicks(note, ts) - now) < rest && note->m_fWeighting > kWeightStep && steps-- > 0)
            note->m_fWeighting += step;
    }

    // SetWeight keeps both slider updates from re-entering OnHScroll.
    SetWeight(row, Percent100(note->m_fWeighting));
    SetWeight(nextRow, Percent100(next->m_fWeighting));
}

void CNoteProperties::ToggleDotCut(int row, bool dot)
{
    CNoteEx* note = GetNote(row);
    if (!note)
        return;
    const int wanted = dot ? CNoteEx::Dotted : CNoteEx::Cut;
    // Clicking the kind the note already has clears it; clicking the other kind replaces it.
    note->SetDotCut(note->m_nDotCut == wanted ? CNoteEx::NoDotCut : wanted);
    ShowDotCut(row, note);
    // A changed dot or cut changes ticks, so every melody weighting goes back to 1.0 rather than
    // being rebalanced.
    ResetWeights();
}

void CNoteProperties::ResetWeights()
{
    for (int row = 0; row < m_nRowCount; ++row) {
        CNoteEx* note = GetNote(row);
        if (!note || note->IsGracenote())
            continue;
        note->m_fWeighting = 1.0f;
        SetWeight(row, 100);
    }
}

// A row's type (a duration only; "gracenote" puts the combo back) and pitch
// go to its note, which is redrawn.
void CNoteProperties::ApplyCombos(int row, bool& typeTaken)
{
    CNoteEx* note = GetNote(row);
    if (!note)
        return;
    // The gracenote entry gives 0, so the combo goes back to the note's own type and the type
    // stays.
    const int type = IndexToType(TypeCombo(row)->currentIndex());
    if (type != 0) {
        note->m_nType = type;
        typeTaken = true;
    } else {
        TypeCombo(row)->setCurrentIndex(TypeToIndex(note->m_nType));
    }
    // Glyphs are rebuilt from the type before the redraw.
    note->UpdateGlyphs();
    note->m_nStavePosition = CNoteEx::ClampStavePosition(PitchCombo(row)->currentIndex() + CNoteEx::HighA);
    note->RedrawInActiveView();
}

void CNoteProperties::OnCbnSelchangeCombo()
{
    // A single list-mode note also takes the abbreviation, and its weight is left alone.
    if (!IsGroupMode() && m_nRowCount == 1) {
        CNoteEx* note = GetNote(0);
        if (!note)
            return;
        if (HasAbbreviationRow()) {
            const QString text = m_pAbbreviationCombo->currentText();
            // The empty item gives code 0.
            note->m_nAbbreviation = text.isEmpty() ? 0 : text.at(0).unicode();
        }
        bool typeTaken = false;
        ApplyCombos(0, typeTaken);
        return;
    }
    bool typeTaken = false;
    for (int row = 0; row < m_nRowCount; ++row)
        ApplyCombos(row, typeTaken);
    // Any row whose combo shows a duration sets typeTaken, changed or not, so a change in several
    // rows resets all weights.
    if (typeTaken)
        ResetWeights();
}

void CNoteProperties::OnOK()
{
    for (int row = 0; row < m_nRowCount; ++row) {
        CNoteEx* note = GetNote(row);
        if (!note)
            continue;
        // The weighting comes from the percent label: "75%" gives 75 and then 0.75.
        note->m_fWeighting = float(LeadingInteger(Percent(row)->text())) / 100.0f;
        const int type = IndexToType(TypeCombo(row)->currentIndex());
        if (type != 0) {
            note->m_nType = type;
            note->UpdateGlyphs();
        }
        note->m_nStavePosition = CNoteEx::ClampStavePosition(PitchCombo(row)->currentIndex() + CNoteEx::HighA);
        // With neither button checked, the note's dot or cut stays as it is.
        if (DotButton(row)->isChecked())
            note->SetDotCut(CNoteEx::Dotted);
        else if (CutButton(row)->isChecked())
            note->SetDotCut(CNoteEx::Cut);
        note->RedrawInActiveView();
    }
    EndDialog(IDOK);
}

void CNoteProperties::OnBnClickedCancel()
{
    for (int row = 0; row < m_nRowCount; ++row) {
        CNoteEx* note = GetNote(row);
        const auto* saved = dynamic_cast<const CNoteEx*>(m_savedNotes[size_t(row)].get());
        if (!note || !saved)
            continue;
        // OnHScroll, ToggleDotCut and the combos change only row notes, so restoring each row's
        // note from its clone undoes them all.
        note->m_nType = saved->m_nType;
        note->m_nAbbreviation = saved->m_nAbbreviation;
        note->UpdateGlyphs();
        note->m_nStavePosition = CNoteEx::ClampStavePosition(saved->m_nStavePosition);
        note->SetDotCut(saved->m_nDotCut);
        note->m_fWeighting = saved->m_fWeighting;
        note->RedrawInActiveView();
    }
    EndDialog(IDCANCEL);
}
