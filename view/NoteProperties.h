#pragma once
// The Note Properties dialog: type, pitch, dot or cut and relative
// weighting of up to seven notes at once (the selected notes, or the notes
// of one selected beamed group or gracenote movement) and, for a single
// note, its abbreviation sign. Changes act on the notes while the dialog is
// open; OK writes the final values; Cancel gives every note back all it had.

#include "platform/Dialog.h"

#include <QFont>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CNoteBase;
class CNoteEx;
class CSelection;
class CTimeSig;
class CTVQObj;
class QComboBox;
class QLabel;
class QRadioButton;
class QSlider;

class CNoteProperties : public Dialog {
public:
    static constexpr int kMaxRows = 7;
    enum {
        IDC_WEIGHT_1 = 1046, IDC_PERCENT_1 = 1053, IDC_ROW_LABEL_1 = 1060,
        IDC_ABBREVIATION_LABEL = 1067, IDC_ABBREVIATION = 1069,
        IDC_TYPE_1 = 1084, IDC_PITCH_1 = 1091,
        IDC_NOTE_GROUP = 1098, IDC_TYPE_GROUP = 1099, IDC_WEIGHT_GROUP = 1100, IDC_DOTCUT_GROUP = 1101,
        IDC_DOT_1 = 1104, IDC_CUT_1 = 1111,
    };
    static constexpr int kMinWeight = 25;
    static constexpr int kMaxWeight = 175;
    static constexpr float kWeightStep = 0.001f;

    // The objects are those selected, in selection order.
    CNoteProperties(QWidget* parent, const CSelection& selection);
    CNoteProperties(QWidget* parent, std::vector<CTVQObj*> selected);
    ~CNoteProperties() override;

    QString DialogName() const override { return QStringLiteral("CNoteProperties"); }

    int GetRowCount() const { return m_nRowCount; }
    bool IsGroupMode() const { return m_pGroup != nullptr; }
    // The note of a row; null for a row without one.
    CNoteEx* GetNote(int row) const;

    QSlider* Weight(int row) const;
    QLabel* Percent(int row) const;
    QComboBox* TypeCombo(int row) const;
    QComboBox* PitchCombo(int row) const;
    QRadioButton* DotButton(int row) const;
    QRadioButton* CutButton(int row) const;
    QComboBox* AbbreviationCombo() const { return m_pAbbreviationCombo; }

    // Type 1, 2, 4, 8, 16, 32 give 0 to 5; any other type 6 ("gracenote").
    static int TypeToIndex(int type);
    // Index 0 to 5 give 1, 2, 4, 8, 16, 32; others 0.
    static int IndexToType(int index);
    // A note's ticks under the time signature, halved when cut and half as
    // much again when dotted.
    static int GetNoteTicks(const CNoteEx* note, const CTimeSig* timeSig);
    // The signature that times a note: its column's change, else its music
    // area's default; null outside any area.
    static const CTimeSig* TimeSigOf(const CNoteEx* note);

protected:
    void BuildControls(QDialog& window) override;
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { OnBnClickedCancel(); }

private:
    void OnHScroll(int row, int position);
    void ToggleDotCut(int row, bool dot);
    void OnCbnSelchangeCombo();
    void OnBnClickedCancel();
    void HideUnusedRows(int rows);
    void FillAbbreviationCombo(int currentCode, CNoteEx* note);
    void ResetWeights();
    void SetWeight(int row, int position);
    void ShowDotCut(int row, const CNoteEx* note);
    void ApplyCombos(int row, bool& typeTaken);
    bool HasAbbreviationRow() const;

    std::vector<CTVQObj*> m_selected;  // not owned
    int m_nRowCount = 1;
    CNoteEx* m_pFirstNote = nullptr;   // list mode
    CNoteBase* m_pGroup = nullptr;     // group mode
    std::vector<CNoteEx*> m_notes;     // the row notes, not owned
    std::array<std::unique_ptr<CNoteBase>, kMaxRows> m_savedNotes;
    QFont m_abbreviationFont;
    QComboBox* m_pAbbreviationCombo = nullptr;
    bool m_bSetting = false;  // the dialog itself moves controls
};
