/*
 * Edits one stave area through a dialog: its lines (stave groups) with their bar counts, its parts
 * (staves per line) with their clefs, its initial time signature, its stave spacing, its display
 * flags and its background colour. BuildControls creates the widgets and registers each under an
 * IDC id, and the rest of the code reaches them through Item and GetDlgItem, so it must run first.
 * OnInitDialog then loads the area into the fields and the two lists. Inserting or removing a line
 * or part changes the area at once, after a confirmation. All other edits stay in the widgets
 * until OnOK has validated them and writes them to the area.
 */
#include "view/StaveAreaProperties.h"

#include "model/BarConfig.h"
#include "model/Clef.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "platform/ColourButton.h"
#include "platform/Graphics.h"
#include "platform/UpDownControl.h"
#include "view/TimeSigCombo.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {
// Width in pixels of each list column; a list is also kept at least this wide per column plus a
// margin of 24.
constexpr int kColumnWidth = 70;
// Width of the bars up-down, which sits at the right edge of the selected row's Bars cell.
constexpr int kSpinWidth = 30;
// The clef types 0 to 2 drawn into the clef combo in type order, so an entry's combo index equals
// its clef type, which OnOK relies on.
constexpr int kClefCount = 3;

// A read-only table that selects whole rows, one at a time, with fixed-width columns and a
// stretched last one; two columns give a minimum width of 70 * 2 + 24 = 164.
QTableWidget* MakeList(QWidget* parent, const QStringList& columns)
{
    auto* list = new QTableWidget(0, int(columns.size()), parent);
    list->setHorizontalHeaderLabels(columns);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < int(columns.size()); ++c)
        list->setColumnWidth(c, kColumnWidth);
    list->setMinimumWidth(kColumnWidth * int(columns.size()) + 24);
    return list;
}

// The table takes ownership of the new item and deletes any item that was in the cell before.
void SetCell(QTableWidget* list, int row, int column, const QString& text)
{
    list->setItem(row, column, new QTableWidgetItem(text));
}

// A cell that was never set reads as an empty string rather than failing.
QString Cell(const QTableWidget* list, int row, int column)
{
    const QTableWidgetItem* item = list->item(row, column);
    return item ? item->text() : QString();
}

// Calls back once a widget's resize has been handled everywhere (the list
// lays out its columns after its viewport has the new size).
class ResizeWatcher : public QObject {
public:
    // Parented to the watched widget, so the watcher is deleted with it.
    ResizeWatcher(QWidget* watched, std::function<void()> resized) : QObject(watched), m_resized(std::move(resized))
    {
        watched->installEventFilter(this);
    }

protected:
    // A zero-delay single shot runs the callback only once the event loop regains control, after
    // the resize has reached every widget. Returning false lets the resize carry on to the widget.
    // Each resize queues one call.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, m_resized);
        return false;
    }

private:
    std::function<void()> m_resized;
};
}  // namespace

// Only stores the area; the widgets do not exist until BuildControls runs.
CStaveAreaProperties::CStaveAreaProperties(QWidget* parent, CStaveArea* area) : Dialog(parent), m_pArea(area) {}

QTableWidget* CStaveAreaProperties::LineList() const
{
    return Item<QTableWidget>(IDC_LINE_LIST);
}

QTableWidget* CStaveAreaProperties::PartList() const
{
    return Item<QTableWidget>(IDC_PART_LIST);
}

// The cast holds because BuildControls registers an UpDownControl under this id; call only after
// BuildControls.
UpDownControl* CStaveAreaProperties::BarsSpin() const
{
    return static_cast<UpDownControl*>(GetDlgItem(IDC_BARS_SPIN));
}

ColourButton* CStaveAreaProperties::BackgroundButton() const
{
    return static_cast<ColourButton*>(GetDlgItem(IDC_BACKGROUND));
}

// Any type other than Treble or Bass gives "None". The same text fills the Clef column and is
// looked up in the clef combo by OnOK.
QString CStaveAreaProperties::ClefName(int clefType)
{
    switch (clefType) {
    case CClef::Treble: return QStringLiteral("Treble");
    case CClef::Bass: return QStringLiteral("Bass");
    default: return QStringLiteral("None");
    }
}

// An empty instrument for any clef name other than Treble or Bass.
QString CStaveAreaProperties::InstrumentFor(const QString& clefName)
{
    if (clefName == QLatin1String("Treble"))
        return QStringLiteral("Pipes");
    if (clefName == QLatin1String("Bass"))
        return QStringLiteral("Drums");
    return QString();
}

// Both list selection handlers, the button handlers and the up-down callbacks are wired here, all
// capturing this, so the dialog object must outlive the window.
void CStaveAreaProperties::BuildControls(QDialog& window)
{
    window.setWindowTitle(QStringLiteral("Music Properties"));
    auto* grid = new QGridLayout(&window);

    // Lines and parts on the left.
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Staves:"), &window));
    QTableWidget* lines = AddItem(IDC_LINE_LIST, MakeList(&window, {QStringLiteral("Line"), QStringLiteral("Bars")}));
    left->addWidget(lines);
    auto* lineButtons = new QHBoxLayout;
    auto* insertLine = AddItem(IDC_INSERT_LINE, new QPushButton(QStringLiteral("Insert after"), &window));
    auto* removeLine = AddItem(IDC_REMOVE_LINE, new QPushButton(QStringLiteral("Remove"), &window));
    lineButtons->addWidget(insertLine);
    lineButtons->addWidget(removeLine);
    left->addLayout(lineButtons);
    // A child of the list's viewport, so visualRect coordinates place it directly over a cell. It
    // stays hidden until PlaceBarsSpin first has a valid row.
    auto* spin = AddItem(IDC_BARS_SPIN, new UpDownControl(lines->viewport()));
    spin->hide();
    // The step's sign decides between adding and removing a bar in OnDeltaposBarsSpin.
    spin->m_onStep = [this](int step) { OnDeltaposBarsSpin(step); };

    left->addWidget(new QLabel(QStringLiteral("Parts:"), &window));
    QTableWidget* parts = AddItem(IDC_PART_LIST, MakeList(&window, {QStringLiteral("Part"), QStringLiteral("Clef"),
                                                                    QStringLiteral("Instrument")}));
    left->addWidget(parts);
    auto* partButtons = new QHBoxLayout;
    auto* insertPart = AddItem(IDC_INSERT_PART, new QPushButton(QStringLiteral("Insert after"), &window));
    auto* removePart = AddItem(IDC_REMOVE_PART, new QPushButton(QStringLiteral("Remove"), &window));
    // Both start disabled; a single selected part row enables them through
    // OnLvnItemchangedPartList.
    insertPart->setEnabled(false);
    removePart->setEnabled(false);
    partButtons->addWidget(insertPart);
    partButtons->addWidget(removePart);
    left->addLayout(partButtons);
    m_pClefCombo = AddItem(IDC_CLEF_COMBO, new QComboBox(parts->viewport()));
    m_pClefCombo->hide();
    grid->addLayout(left, 0, 0);

    // Time signature, spacing, display options and colour on the right.
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Initial time signature:"), &window));
    m_pTimeSigCombo = AddItem(IDC_TIMESIG, new CTimeSigCombo(&window));
    right->addWidget(m_pTimeSigCombo);
    auto* custom = new QHBoxLayout;
    custom->addWidget(AddItem(IDC_CUSTOM_LABEL, new QLabel(QStringLiteral("Custom time signature:"), &window)));
    custom->addWidget(AddItem(IDC_CUSTOM_NUMERATOR, new QLineEdit(&window)));
    custom->addWidget(AddItem(IDC_CUSTOM_DENOMINATOR, new QLineEdit(&window)));
    right->addLayout(custom);

    auto* spacing = new QHBoxLayout;
    spacing->addWidget(new QLabel(QStringLiteral("Set stave spacing:"), &window));
    auto* spacingEdit = AddItem(IDC_SPACING, new QLineEdit(&window));
    spacingEdit->setMaximumWidth(60);
    spacing->addWidget(spacingEdit);
    auto* spacingSpin = AddItem(IDC_SPACING_SPIN, new UpDownControl(&window));
    spacingSpin->setFixedHeight(spacingEdit->sizeHint().height());
    spacing->addWidget(spacingSpin);
    spacing->addWidget(new QLabel(QStringLiteral("%"), &window));
    spacing->addStretch();
    right->addLayout(spacing);
    // Every edit passes through OnEnUpdateSpacing, which rewrites the text as its value clamped to
    // 0 to 100.
    QObject::connect(spacingEdit, &QLineEdit::textChanged, &window, [this] { OnEnUpdateSpacing(); });
    // The step is added to the field's leading number and clamped; for example 98 with a step of 5
    // becomes 100. The resulting textChanged finds the text already clamped and leaves it.
    spacingSpin->m_onStep = [spacingEdit](int step) {
        spacingEdit->setText(QString::number(std::clamp(LeadingInteger(spacingEdit->text()) + step, 0, 100)));
    };

    // Never shown: the key signature is not chosen here.
    auto* keyLabel = new QLabel(QStringLiteral("Set key signature:"), &window);
    auto* keyCombo = AddItem(IDC_KEYSIG_COMBO, new QComboBox(&window));
    keyLabel->hide();
    keyCombo->hide();

    auto* display = new QGroupBox(QStringLiteral("Display options: "), &window);
    auto* displayLayout = new QVBoxLayout(display);
    displayLayout->addWidget(AddItem(IDC_SHOW_TIMESIG, new QCheckBox(QStringLiteral("Time signature"), display)));
    displayLayout->addWidget(AddItem(IDC_MIDSTAVE_BARLINES, new QCheckBox(QStringLiteral("Mid-stave bar lines"), display)));
    displayLayout->addWidget(AddItem(IDC_SHOW_KEYSIG, new QCheckBox(QStringLiteral("Key signature"), display)));
    right->addWidget(display);

    auto* colour = new QHBoxLayout;
    auto* picker = AddItem(IDC_BACKGROUND, new ColourButton(QStringLiteral("Picker"), &window));
    picker->m_onChosen = [this] { OnBnClickedBackgroundColour(); };
    colour->addWidget(picker);
    colour->addWidget(AddItem(IDC_BACKGROUND_TEXT, new QLabel(&window)));
    colour->addStretch();
    right->addLayout(colour);
    right->addStretch();

    right->addWidget(MakeOkCancel(&window));
    grid->addLayout(right, 0, 1);

    // A change of line selection updates the line buttons and moves the bars up-down onto the
    // newly selected row.
    QObject::connect(lines, &QTableWidget::itemSelectionChanged, &window, [this] { OnLvnItemchangedLineList(); });
    // The bars up-down stays on its cell when the list is laid out (its
    // last column stretches to the list's width once the list has its
    // size), resized or scrolled.
    for (QHeaderView* header : {lines->horizontalHeader(), lines->verticalHeader()})
        QObject::connect(header, &QHeaderView::sectionResized, &window, [this] { KeepBarsSpinOnCell(); });
    QObject::connect(lines->verticalScrollBar(), &QScrollBar::valueChanged, &window,
                     [this] { KeepBarsSpinOnCell(); });
    // Owned by the viewport; it repositions the up-down once the resized viewport has laid out its
    // columns.
    new ResizeWatcher(lines->viewport(), [this] { KeepBarsSpinOnCell(); });
    QObject::connect(parts, &QTableWidget::itemSelectionChanged, &window, [this] { OnLvnItemchangedPartList(); });
    QObject::connect(insertLine, &QPushButton::clicked, &window, [this] { OnBnClickedInsertStave(); });
    QObject::connect(removeLine, &QPushButton::clicked, &window, [this] { OnBnClickedDeleteStave(); });
    QObject::connect(insertPart, &QPushButton::clicked, &window, [this] { OnBnClickedInsertPart(); });
    QObject::connect(removePart, &QPushButton::clicked, &window, [this] { OnBnClickedDeletePart(); });
    // Enables or disables the custom numerator and denominator each time the signature type
    // changes.
    QObject::connect(m_pTimeSigCombo, &QComboBox::currentIndexChanged, &window, [this] { OnCbnSelchangeTimeSig(); });
}

// The custom numerator and denominator must each lie between kMinCustom and kMaxCustom, so
// UpdateData(true) fails on a value outside that range and OnOK then stays open.
void CStaveAreaProperties::DoDataExchange(DataExchange& dx)
{
    dx.Text(IDC_SPACING, m_strSpacing);
    dx.UInt(IDC_CUSTOM_NUMERATOR, m_nCustomNumerator, CTimeSig::kMinCustom, CTimeSig::kMaxCustom);
    dx.UInt(IDC_CUSTOM_DENOMINATOR, m_nCustomDenominator, CTimeSig::kMinCustom, CTimeSig::kMaxCustom);
}

void CStaveAreaProperties::OnInitDialog()
{
    CTimeSig& timeSig = m_pArea->GetTimeSig();
    m_strSpacing = QString::number(m_pArea->GetSpacing());
    // A signature without numbers ("None") offers its custom numbers, so
    // that OK is not refused over fields the user cannot reach.
    const int beats = timeSig.GetBeatsPerBar();
    const int unit = timeSig.GetBeatUnit();
    const auto inRange = [](int v) { return v >= CTimeSig::kMinCustom && v <= CTimeSig::kMaxCustom; };
    // A signature whose beats lie in the custom range offers them; for example 3 beats gives a
    // numerator of 3. Otherwise the signature's stored custom numbers are shown.
    m_nCustomNumerator = unsigned(inRange(beats) ? beats : timeSig.GetCustomNumerator());
    m_nCustomDenominator = unsigned(inRange(unit) ? unit : timeSig.GetCustomDenominator());

    // The flag stops OnEnUpdateSpacing from rewriting the spacing text while UpdateData fills it
    // in.
    m_bUpdatingSpacing = true;
    UpdateData(false);
    m_bUpdatingSpacing = false;

    const Argb background = m_pArea->GetBackgroundColour();
    // The alpha byte is dropped here and restored as kBackgroundAlpha in OnOK; for example
    // 0xFF336699 gives red 51, green 102 and blue 153.
    m_red = uint8_t(background >> 16);
    m_green = uint8_t(background >> 8);
    m_blue = uint8_t(background);
    ColourButton* picker = BackgroundButton();
    picker->SetAutomaticColour(QColor(m_red, m_green, m_blue));
    picker->EnableOtherButton();
    picker->SetColour(QColor());
    picker->SetColumnsNumber(10);
    UpdateBackgroundText();

    FillClefCombo();
    FillLists();

    m_pTimeSigCombo->Fill(&timeSig);
    // The stored type is clamped into the combo's range, so a type out of range selects the first
    // or last entry.
    m_pTimeSigCombo->setCurrentIndex(std::clamp(timeSig.GetType(), 0, int(CTimeSig::TypeCount) - 1));
    Item<QCheckBox>(IDC_SHOW_KEYSIG)->setChecked(m_pArea->ShowsKeySig());
    Item<QCheckBox>(IDC_SHOW_TIMESIG)->setChecked(m_pArea->ShowsTimeSig());
    Item<QCheckBox>(IDC_MIDSTAVE_BARLINES)->setChecked(m_pArea->HasMidStaveBarLines());
    // Called directly because setCurrentIndex emits nothing when the index is already current,
    // which would leave the custom fields in the wrong state.
    OnCbnSelchangeTimeSig();
    auto* keyCombo = Item<QComboBox>(IDC_KEYSIG_COMBO);
    keyCombo->addItems({QStringLiteral("Not shown"), QStringLiteral("A"), QStringLiteral("Bb"), QStringLiteral("D")});
    keyCombo->setCurrentIndex(0);
}

// Each clef type is drawn by CClef::Draw into a white square of kImageSize. The inner block ends
// the painter before the image becomes the entry's icon.
void CStaveAreaProperties::FillClefCombo()
{
    const int size = CTimeSigCombo::kImageSize;
    m_pClefCombo->setIconSize(QSize(size, size));
    for (int type = 0; type < kClefCount; ++type) {
        QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            Graphics g(&painter, 1.0f, 1.0f);
            CClef clef;
            clef.SetClefType(type);
            clef.m_rect = RectF(0.0f, 0.0f, float(size), float(size));
            clef.Draw(g, Graphics::Screen);
        }
        m_pClefCombo->addItem(QIcon(QPixmap::fromImage(picture)), ClefName(type));
    }
    m_pClefCombo->setCurrentIndex(0);
}

// One line row per stave group, showing its column count as its bar count. The part rows take
// their clefs from the first group's staves. Remove line starts enabled only when there are at
// least two lines.
void CStaveAreaProperties::FillLists()
{
    QTableWidget* lines = LineList();
    const int lineCount = m_pArea->GetStaveGroupCount();
    for (int i = 0; i < lineCount; ++i)
        InsertLineItem(i, m_pArea->GetStaveGroup(i)->GetColumnCount());
    if (lineCount > 0)
        lines->selectRow(0);
    GetDlgItem(IDC_REMOVE_LINE)->setEnabled(lineCount >= 2);

    QTableWidget* parts = PartList();
    // At least one part row; a missing first group or stave shows Treble. For example, an area
    // with no staves per group still lists one Treble part.
    const int partCount = std::max(m_pArea->GetStavesPerGroup(), 1);
    const CStaveGroup* first = m_pArea->GetStaveGroup(0);
    for (int i = 0; i < partCount; ++i) {
        const CStave* stave = first ? first->GetStave(i) : nullptr;
        InsertPartItem(i, ClefName(stave ? stave->m_clef.m_nClefType : CClef::Treble));
    }
    parts->selectRow(0);
    GetDlgItem(IDC_REMOVE_PART)->setEnabled(partCount >= 2);
}

// Numbers the row row + 1 but leaves the rows below it alone, so callers follow it with Renumber.
void CStaveAreaProperties::InsertLineItem(int row, int bars)
{
    QTableWidget* lines = LineList();
    lines->insertRow(row);
    SetCell(lines, row, 0, QString::number(row + 1));
    SetCell(lines, row, 1, QString::number(bars));
}

void CStaveAreaProperties::InsertPartItem(int row, const QString& clefName)
{
    QTableWidget* parts = PartList();
    parts->insertRow(row);
    SetCell(parts, row, 0, QString::number(row + 1));
    SetCell(parts, row, 1, clefName);
    SetCell(parts, row, 2, InstrumentFor(clefName));
}

// Rewrites the number column from a row onwards; a negative start counts from row 0.
void CStaveAreaProperties::Renumber(QTableWidget* list, int from)
{
    for (int row = std::max(from, 0); row < list->rowCount(); ++row)
        SetCell(list, row, 0, QString::number(row + 1));
}

// -1 unless exactly one single-row range is selected.
int CStaveAreaProperties::SelectedRow(const QTableWidget* list)
{
    const QList<QTableWidgetSelectionRange> ranges = list->selectedRanges();
    if (ranges.size() != 1 || ranges.front().rowCount() != 1)
        return -1;
    return ranges.front().topRow();
}

int CStaveAreaProperties::BarsOfLine(int row) const
{
    return LeadingInteger(Cell(LineList(), row, 1));
}

// The spacing field's leading number clamped to 0 to 100; for example 150 gives 100.
int CStaveAreaProperties::ClampedSpacing() const
{
    return std::clamp(LeadingInteger(Item<QLineEdit>(IDC_SPACING)->text()), 0, 100);
}

// Insert is allowed below kMaxLines rows and remove only while more than one row is left. With no
// single selection, the up-down falls back to the current row.
void CStaveAreaProperties::OnLvnItemchangedLineList()
{
    QTableWidget* lines = LineList();
    const int selected = SelectedRow(lines);
    const bool one = selected >= 0;
    GetDlgItem(IDC_INSERT_LINE)->setEnabled(one && lines->rowCount() < kMaxLines);
    GetDlgItem(IDC_REMOVE_LINE)->setEnabled(one && lines->rowCount() > 1);
    PlaceBarsSpin(one ? selected : lines->currentRow());
}

void CStaveAreaProperties::KeepBarsSpinOnCell()
{
    // Repositions the up-down only once it has been shown, so an empty or unselected list never
    // shows it.
    if (!BarsSpin()->isHidden()) {
        const int selected = SelectedRow(LineList());
        PlaceBarsSpin(selected >= 0 ? selected : LineList()->currentRow());
    }
}

void CStaveAreaProperties::PlaceBarsSpin(int row)
{
    QTableWidget* lines = LineList();
    if (row < 0 || row >= lines->rowCount())
        return;
    const QRect cell = lines->visualRect(lines->model()->index(row, 1));
    // The up-down is right-aligned in the Bars cell; a cell at x 70 with width 70 has right() 139,
    // so the up-down starts at 139 + 1 - 30 = 110.
    BarsSpin()->setGeometry(cell.right() + 1 - kSpinWidth, cell.top(), kSpinWidth, cell.height());
    BarsSpin()->show();
}

// The upper arrow adds a bar, the lower takes one away; a line keeps 1 to 9.
void CStaveAreaProperties::OnDeltaposBarsSpin(int step)
{
    QTableWidget* lines = LineList();
    const int row = SelectedRow(lines);
    if (row < 0)
        return;
    // A step beyond kMinBars or kMaxBars leaves the cell as it is. Only the list changes here; the
    // area's lines follow in SetLineBarCounts.
    const int count = BarsOfLine(row) + step;
    if (count >= kMinBars && count <= kMaxBars)
        SetCell(lines, row, 1, QString::number(count));
}

void CStaveAreaProperties::OnLvnItemchangedPartList()
{
    QTableWidget* parts = PartList();
    const bool one = SelectedRow(parts) >= 0;
    GetDlgItem(IDC_INSERT_PART)->setEnabled(one && parts->rowCount() < kMaxParts);
    GetDlgItem(IDC_REMOVE_PART)->setEnabled(one && parts->rowCount() > 1);
}

void CStaveAreaProperties::OnEnUpdateSpacing()
{
    // Set while the text is being written by code, so that write is not checked again.
    if (m_bUpdatingSpacing)
        return;
    auto* edit = Item<QLineEdit>(IDC_SPACING);
    const QString text = QString::number(ClampedSpacing());
    // Rewrites only when the text differs from its clamped value; for example typing 250 becomes
    // 100. The write's own textChanged is ignored because of the flag.
    if (edit->text() == text)
        return;
    m_bUpdatingSpacing = true;
    edit->setText(text);
    m_bUpdatingSpacing = false;
}

void CStaveAreaProperties::OnCbnSelchangeTimeSig()
{
    // The custom fields are enabled only when the selected entry's text is the Custom type's name.
    const bool custom = m_pTimeSigCombo->currentText() == CTimeSig::GetTypeName(CTimeSig::Custom);
    for (int id : {IDC_CUSTOM_LABEL, IDC_CUSTOM_NUMERATOR, IDC_CUSTOM_DENOMINATOR})
        GetDlgItem(id)->setEnabled(custom);
}

void CStaveAreaProperties::OnBnClickedBackgroundColour()
{
    // Stores the chosen components and shows them; the area receives them only in OnOK.
    const QColor colour = BackgroundButton()->GetEffectiveColour();
    m_red = uint8_t(colour.red());
    m_green = uint8_t(colour.green());
    m_blue = uint8_t(colour.blue());
    UpdateBackgroundText();
}

void CStaveAreaProperties::UpdateBackgroundText()
{
    m_strBackground = QStringLiteral("Stave background:\n%1 : %2 : %3").arg(m_red).arg(m_green).arg(m_blue);
    Item<QLabel>(IDC_BACKGROUND_TEXT)->setText(m_strBackground);
}

// The area and each of its lines get the clamped spacing, and each line is laid out again.
void CStaveAreaProperties::ApplySpacing()
{
    const int spacing = ClampedSpacing();
    m_pArea->SetStaveSpacing(spacing);
    for (int i = 0; i < m_pArea->GetStaveGroupCount(); ++i) {
        CStaveGroup* line = m_pArea->GetStaveGroup(i);
        line->m_nSpacing = spacing;
        line->RecalcLayout();
    }
}

// Each line takes the bar count its list row shows, adding columns at the
// end or deleting the last ones.
void CStaveAreaProperties::SetLineBarCounts()
{
    QTableWidget* lines = LineList();
    for (int i = 0; i < m_pArea->GetStaveGroupCount() && i < lines->rowCount(); ++i) {
        CStaveGroup* line = m_pArea->GetStaveGroup(i);
        // A row that reads below kMinBars still asks for kMinBars columns.
        const int wanted = std::max(BarsOfLine(i), kMinBars);
        bool deleted = false;
        // Bars are appended until the count is reached or InsertBar refuses, so a line can stay
        // short of the wanted count.
        while (line->GetColumnCount() < wanted && line->InsertBar(line->GetColumnCount())) {
        }
        while (line->GetColumnCount() > wanted) {
            line->DeleteBar(line->GetColumnCount() - 1, false);
            deleted = true;
        }
        line->RecalcLayout();
        // The staves rearrange their bars only when columns were deleted.
        if (deleted) {
            for (int s = 0; s < line->GetStaveCount(); ++s)
                line->GetStave(s)->ArrangeBars(true, true);
        }
    }
}

void CStaveAreaProperties::OnBnClickedInsertStave()
{
    // Inserting a line changes the area at once; Cancel does not undo it.
    if (Ui::Get().MessageBox(QStringLiteral("Are you sure? Inserting staves cannot be cancelled."),
                             QString::fromLatin1(Ui::kApplicationTitle), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    QTableWidget* lines = LineList();
    const int selected = SelectedRow(lines);
    if (selected < 0)
        return;
    auto* line = new CStaveGroup;
    // The new line gets one stave per part row.
    line->SetStaveCount(PartList()->rowCount());
    m_pArea->InsertChildAfter(selected, line, true);

    // The list row is added at the same index as the new group, and the rows below it are
    // renumbered.
    InsertLineItem(selected + 1, kNewLineBars);
    Renumber(lines, selected + 2);
    OnLvnItemchangedLineList();  // a second line can now be removed

    // The area's line count follows the list before the new line receives its kNewLineBars bars,
    // the count its row shows.
    m_pArea->SetStaveGroupCount(lines->rowCount());
    for (int k = 0; k < kNewLineBars; ++k)
        line->InsertBar(line->GetColumnCount());
    line->RecalcLayout();

    ApplySpacing();
    m_pArea->RedrawInActiveView();
}

void CStaveAreaProperties::OnBnClickedDeleteStave()
{
    if (Ui::Get().MessageBox(QStringLiteral("Are you sure? Deleting staves cannot be cancelled."),
                             QString::fromLatin1(Ui::kApplicationTitle), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    QTableWidget* lines = LineList();
    const int selected = SelectedRow(lines);
    // A line is removed only while at least two exist, so the area keeps at least one.
    if (selected < 0 || lines->rowCount() < 2)
        return;
    // The list row and the group at the same index are removed together, keeping the list and the
    // area aligned. The selection then moves to the same row, or to the last row when the removed
    // row was last.
    lines->removeRow(selected);
    if (CStaveGroup* line = m_pArea->GetStaveGroup(selected))
        m_pArea->RemoveChild(line, true);
    m_pArea->RedrawInActiveView();
    Renumber(lines, selected);
    lines->selectRow(std::min(selected, lines->rowCount() - 1));
    OnLvnItemchangedLineList();
}

void CStaveAreaProperties::OnBnClickedInsertPart()
{
    if (Ui::Get().MessageBox(QStringLiteral("Are you sure? Inserting parts cannot be cancelled."),
                             QString::fromLatin1(Ui::kApplicationTitle), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    QTableWidget* parts = PartList();
    const int selected = SelectedRow(parts);
    if (selected < 0)
        return;
    // Every line gets a new stave holding one bar per bar configuration of that line. It is
    // inserted after the selected part, clamped to the line's stave count.
    for (int i = 0; i < m_pArea->GetStaveGroupCount(); ++i) {
        CStaveGroup* line = m_pArea->GetStaveGroup(i);
        auto* stave = new CStave;
        for (CBarConfig* config : line->GetBarConfigs())
            stave->InsertBar(stave->GetBarCount(), config);
        line->InsertChildAfter(std::min(selected, line->GetStaveCount()), stave, true);
        line->RecalcLayout();
    }

    // The new part row shows a Treble clef, and the rows below it are renumbered.
    InsertPartItem(selected + 1, ClefName(CClef::Treble));
    Renumber(parts, selected + 2);
    OnLvnItemchangedPartList();  // a second part can now be removed

    m_pArea->SetStaveGroupCount(LineList()->rowCount());
    m_pArea->SetStavesPerGroup(parts->rowCount());
    // Applies the Bars column to every line, including bar counts edited but not yet confirmed
    // with OK.
    SetLineBarCounts();

    ApplySpacing();
    m_pArea->RedrawInActiveView();
}

void CStaveAreaProperties::OnBnClickedDeletePart()
{
    if (Ui::Get().MessageBox(QStringLiteral("Are you sure? Deleting parts cannot be cancelled."),
                             QString::fromLatin1(Ui::kApplicationTitle), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    QTableWidget* parts = PartList();
    const int selected = SelectedRow(parts);
    if (selected < 0 || parts->rowCount() < 2)
        return;
    parts->removeRow(selected);
    for (int i = 0; i < m_pArea->GetStaveGroupCount(); ++i) {
        CStaveGroup* line = m_pArea->GetStaveGroup(i);
        // Each line that has a stave at the selected index loses it and is redrawn.
        if (CStave* stave = line->GetStave(selected)) {
            line->RemoveChild(stave, true);
            line->RedrawInActiveView();
        }
    }
    // The area's count of parts follows at once, as its lines did: the
    // removal cannot be cancelled.
    m_pArea->SetStavesPerGroup(parts->rowCount());
    Renumber(parts, selected);
    parts->selectRow(std::min(selected, parts->rowCount() - 1));
    OnLvnItemchangedPartList();
}

// A value the checks refuse keeps the dialog open and applies nothing, so
// that Cancel then leaves the area as it was.
void CStaveAreaProperties::OnOK()
{
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);

    // The background is rebuilt as ARGB with the fixed alpha; for example 51, 102, 153 gives the
    // alpha byte followed by 0x336699.
    m_pArea->m_crBackground = (kBackgroundAlpha << 24) | (uint32_t(m_red) << 16) | (uint32_t(m_green) << 8) | m_blue;
    m_pArea->m_bShowTimeSig = Item<QCheckBox>(IDC_SHOW_TIMESIG)->isChecked();
    m_pArea->m_bMidStaveBarLines = Item<QCheckBox>(IDC_MIDSTAVE_BARLINES)->isChecked();
    m_pArea->m_bShowKeySig = Item<QCheckBox>(IDC_SHOW_KEYSIG)->isChecked();

    QTableWidget* parts = PartList();
    m_pArea->SetStaveGroupCount(LineList()->rowCount());
    m_pArea->SetStavesPerGroup(parts->rowCount());
    SetLineBarCounts();
    for (int part = 0; part < parts->rowCount(); ++part)
        m_pArea->SetClefType(part, std::max(m_pClefCombo->findText(Cell(parts, part, 1)), 0));

    CTimeSig& timeSig = m_pArea->GetTimeSig();
    // The custom numbers are stored whatever type is chosen, so a later switch to Custom finds
    // them.
    timeSig.SetCustomNumerator(int(m_nCustomNumerator));
    timeSig.SetCustomDenominator(int(m_nCustomDenominator));
    timeSig.SetType(m_pTimeSigCombo->currentIndex());

    ApplySpacing();
    m_pArea->RedrawInActiveView();
}
