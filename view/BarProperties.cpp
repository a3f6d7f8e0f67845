/*
 * Runs the Bar Properties dialog over one bar's column settings. BuildControls makes two radio
 * groups for the opening and closing bar lines and a time signature box. OnInitDialog reads the
 * bar's config into the choice fields and custom numbers and pushes them into the controls. OK
 * pulls them back and writes the config only when the exchange succeeds.
 */
#include "view/BarProperties.h"

#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "view/TimeSigCombo.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

CBarProperties::CBarProperties(QWidget* parent, CBarEx* bar) : Dialog(parent), m_pBar(bar) {}

void CBarProperties::BuildControls(QDialog& window)
{
    window.setWindowTitle(QStringLiteral("Bar Properties"));
    auto* layout = new QVBoxLayout(&window);
    auto* lines = new QHBoxLayout;
    // Each group's radio ids run firstId + choice, e.g. IDC_START_NONE 1024 to IDC_START_REPEAT
    // 1026, and each button's id inside its QButtonGroup is the choice itself, so checkedId yields
    // None, DoubleLine or Repeat directly; the middle button carries the double-line text.
    const auto makeGroup = [&](const QString& title, int firstId, const QString& doubleText) {
        auto* box = new QGroupBox(title, &window);
        auto* boxLayout = new QVBoxLayout(box);
        auto* group = new QButtonGroup(box);
        const QString texts[] = {QStringLiteral("None"), doubleText, QStringLiteral("Repeat")};
        for (int choice = None; choice <= Repeat; ++choice) {
            auto* radio = AddItem(firstId + choice, new QRadioButton(texts[choice], box));
            group->addButton(radio, choice);
            boxLayout->addWidget(radio);
        }
        lines->addWidget(box);
        return group;
    };
    m_pStartGroup = makeGroup(QStringLiteral("Start Bar Line"), IDC_START_NONE, QStringLiteral("Start"));
    m_pEndGroup = makeGroup(QStringLiteral("End Bar Line"), IDC_END_NONE, QStringLiteral("End"));

    auto* timeSig = new QGroupBox(QStringLiteral("Change Time Signature"), &window);
    auto* timeSigLayout = new QGridLayout(timeSig);
    m_pTimeSigCombo = AddItem(IDC_TIMESIG, new CTimeSigCombo(timeSig));
    timeSigLayout->addWidget(m_pTimeSigCombo, 0, 0, 1, 3);
    timeSigLayout->addWidget(AddItem(IDC_CUSTOM_LABEL, new QLabel(QStringLiteral("Custom time signature:"), timeSig)), 1, 0);
    timeSigLayout->addWidget(AddItem(IDC_CUSTOM_NUMERATOR, new QLineEdit(timeSig)), 1, 1);
    timeSigLayout->addWidget(AddItem(IDC_CUSTOM_DENOMINATOR, new QLineEdit(timeSig)), 1, 2);
    // The custom fields start disabled; OnCbnSelchangeTimeSig enables them only while Custom is
    // the selection.
    for (int id : {IDC_CUSTOM_LABEL, IDC_CUSTOM_NUMERATOR, IDC_CUSTOM_DENOMINATOR})
        GetDlgItem(id)->setEnabled(false);
    lines->addWidget(timeSig, 1);
    layout->addLayout(lines);
    QObject::connect(m_pTimeSigCombo, &QComboBox::currentIndexChanged, &window, [this] { OnCbnSelchangeTimeSig(); });

    layout->addWidget(MakeOkCancel(&window));
}

void CBarProperties::DoDataExchange(DataExchange& dx)
{
    if (dx.IsSaving()) {
        // checkedId is -1 when no button is checked, and max turns that into None.
        m_nStartChoice = std::max(m_pStartGroup->checkedId(), int(None));
        m_nEndChoice = std::max(m_pEndGroup->checkedId(), int(None));
    } else {
        m_pStartGroup->button(m_nStartChoice)->setChecked(true);
        m_pEndGroup->button(m_nEndChoice)->setChecked(true);
    }
    // The custom numbers are exchanged in both directions with CTimeSig::kMinCustom and kMaxCustom
    // as bounds, whether or not their fields are enabled.
    dx.UInt(IDC_CUSTOM_NUMERATOR, m_nCustomNumerator, CTimeSig::kMinCustom, CTimeSig::kMaxCustom);
    dx.UInt(IDC_CUSTOM_DENOMINATOR, m_nCustomDenominator, CTimeSig::kMinCustom, CTimeSig::kMaxCustom);
}

void CBarProperties::OnInitDialog()
{
    // Without a bar or config the fields keep None and 4 over 4, and the combo is filled with no
    // signature, shows its first entry and is disabled.
    CBarConfig* config = m_pBar ? m_pBar->GetConfig() : nullptr;
    if (config) {
        // A double line wins over a repeat when a config has both flags set.
        m_nStartChoice = config->m_bStartDoubleLine ? DoubleLine : config->m_bStartRepeat ? Repeat : None;
        m_nEndChoice = config->m_bEndDoubleLine ? DoubleLine : config->m_bEndRepeat ? Repeat : None;
        // The column's own custom numbers (4 and 4 until set), so that OK
        // keeps a custom signature as it is.
        m_nCustomNumerator = unsigned(config->m_timeSig.GetCustomNumerator());
        m_nCustomDenominator = unsigned(config->m_timeSig.GetCustomDenominator());
    }
    UpdateData(false);
    m_pTimeSigCombo->Fill(config ? &config->m_timeSig : nullptr);
    // A stored type outside 0 to TypeCount - 1 is clamped, so the combo shows a listed entry.
    m_pTimeSigCombo->setCurrentIndex(config ? std::clamp(config->m_timeSig.GetType(), 0, int(CTimeSig::TypeCount) - 1) : 0);
    m_pTimeSigCombo->setEnabled(config != nullptr);
    // Called directly because setCurrentIndex emits no change signal when the index is already
    // current, which would leave the custom fields as they were built.
    OnCbnSelchangeTimeSig();
}

void CBarProperties::OnCbnSelchangeTimeSig()
{
    // Custom is recognised by its displayed name, compared with CTimeSig's name for that type.
    const bool custom = m_pTimeSigCombo->currentText() == CTimeSig::GetTypeName(CTimeSig::Custom);
    for (int id : {IDC_CUSTOM_LABEL, IDC_CUSTOM_NUMERATOR, IDC_CUSTOM_DENOMINATOR})
        GetDlgItem(id)->setEnabled(custom);
}

void CBarProperties::OnBnClickedOk()
{
    // A failed exchange leaves the dialog open and the config untouched.
    if (!UpdateData(true))
        return;
    if (CBarConfig* config = m_pBar ? m_pBar->GetConfig() : nullptr) {
        // Each end gets at most one of its two flags; None clears both.
        config->m_bStartDoubleLine = m_nStartChoice == DoubleLine;
        config->m_bStartRepeat = m_nStartChoice == Repeat;
        config->m_bEndDoubleLine = m_nEndChoice == DoubleLine;
        config->m_bEndRepeat = m_nEndChoice == Repeat;
        // The custom numbers are stored even when another type is chosen; the combo index is then
        // set as the type, the same mapping OnInitDialog used when it set the index from GetType.
        config->m_timeSig.SetCustomNumerator(int(m_nCustomNumerator));
        config->m_timeSig.SetCustomDenominator(int(m_nCustomDenominator));
        config->m_timeSig.SetType(m_pTimeSigCombo->currentIndex());
    }
    // The dialog closes with IDOK even when there was no config to change.
    EndDialog(IDOK);
}
