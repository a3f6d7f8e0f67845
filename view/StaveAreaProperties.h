#pragma once
// The Music Properties dialog of a music area: its lines with their bar
// counts, its parts with their clefs, the initial time signature, the stave
// spacing, the display options and the background colour. Inserting and
// removing lines and parts acts on the area at once (the user is told it
// cannot be cancelled); OK applies the rest.

#include "platform/Dialog.h"

#include <cstdint>

class CStaveArea;
class CTimeSigCombo;
class ColourButton;
class QComboBox;
class QTableWidget;
class UpDownControl;

class CStaveAreaProperties : public Dialog {
public:
    enum {
        IDC_INSERT_LINE = 3, IDC_REMOVE_LINE = 4, IDC_INSERT_PART = 5, IDC_REMOVE_PART = 6,
        IDC_PART_LIST = 1032, IDC_LINE_LIST = 1033, IDC_TIMESIG = 1034, IDC_BARS_SPIN = 1035,
        IDC_CLEF_COMBO = 1036, IDC_SPACING = 1040, IDC_SPACING_SPIN = 1041, IDC_KEYSIG_COMBO = 1042,
        IDC_CUSTOM_NUMERATOR = 1070, IDC_CUSTOM_DENOMINATOR = 1071, IDC_CUSTOM_LABEL = 1072,
        IDC_SHOW_TIMESIG = 1082, IDC_MIDSTAVE_BARLINES = 1083, IDC_SHOW_KEYSIG = 1084,
        IDC_BACKGROUND = 1102, IDC_BACKGROUND_TEXT = 1126,
    };
    static constexpr int kMaxLines = 20;
    static constexpr int kMaxParts = 4;
    static constexpr int kMinBars = 1;
    static constexpr int kMaxBars = 9;
    static constexpr int kNewLineBars = 4;
    static constexpr uint32_t kBackgroundAlpha = 0x64;

    CStaveAreaProperties(QWidget* parent, CStaveArea* area);

    QString DialogName() const override { return QStringLiteral("CStaveAreaProperties"); }

    QTableWidget* LineList() const;
    QTableWidget* PartList() const;
    // The bars up-down control of the line list.
    UpDownControl* BarsSpin() const;
    ColourButton* BackgroundButton() const;

    // The clef names of the parts list, by clef type.
    static QString ClefName(int clefType);
    static QString InstrumentFor(const QString& clefName);

    QString m_strSpacing;
    unsigned m_nCustomNumerator = 4;
    unsigned m_nCustomDenominator = 4;
    uint8_t m_red = 0;
    uint8_t m_green = 0;
    uint8_t m_blue = 0;
    QString m_strBackground;

protected:
    void BuildControls(QDialog& window) override;
    void OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void FillClefCombo();
    void FillLists();
    void OnLvnItemchangedLineList();
    void OnDeltaposBarsSpin(int step);
    void OnLvnItemchangedPartList();
    void OnEnUpdateSpacing();
    void OnCbnSelchangeTimeSig();
    void OnBnClickedBackgroundColour();
    void OnBnClickedInsertStave();
    void OnBnClickedDeleteStave();
    void OnBnClickedInsertPart();
    void OnBnClickedDeletePart();

    void ApplySpacing();
    void SetLineBarCounts();
    void UpdateBackgroundText();
    void PlaceBarsSpin(int row);
    void KeepBarsSpinOnCell();
    void InsertLineItem(int row, int bars);
    void InsertPartItem(int row, const QString& clefName);
    static void Renumber(QTableWidget* list, int from);
    static int SelectedRow(const QTableWidget* list);
    int ClampedSpacing() const;
    int BarsOfLine(int row) const;

    CStaveArea* m_pArea;  // not owned
    CTimeSigCombo* m_pTimeSigCombo = nullptr;
    QComboBox* m_pClefCombo = nullptr;
    bool m_bUpdatingSpacing = false;
};
