#pragma once
// The Bar Properties dialog: the lines that open and close a bar and its
// change of time signature. They are settings of the bar's column, so the
// change applies to the bar of that column in every part.

#include "platform/Dialog.h"

class CBarEx;
class CTimeSigCombo;
class QButtonGroup;

class CBarProperties : public Dialog {
public:
    enum {
        IDC_START_NONE = 1024, IDC_START_DOUBLE = 1025, IDC_START_REPEAT = 1026,
        IDC_END_NONE = 1027, IDC_END_DOUBLE = 1028, IDC_END_REPEAT = 1029,
        IDC_TIMESIG = 1030, IDC_CUSTOM_NUMERATOR = 1070, IDC_CUSTOM_DENOMINATOR = 1071,
        IDC_CUSTOM_LABEL = 1072,
    };
    // The choices of each radio group.
    enum { None = 0, DoubleLine = 1, Repeat = 2 };

    CBarProperties(QWidget* parent, CBarEx* bar);

    QString DialogName() const override { return QStringLiteral("CBarProperties"); }

    int m_nStartChoice = None;
    int m_nEndChoice = None;
    unsigned m_nCustomNumerator = 4;
    unsigned m_nCustomDenominator = 4;

protected:
    void BuildControls(QDialog& window) override;
    void OnInitDialog() override;
    void OnOK() override { OnBnClickedOk(); }
    void DoDataExchange(DataExchange& dx) override;

private:
    void OnCbnSelchangeTimeSig();
    void OnBnClickedOk();

    CBarEx* m_pBar;  // not owned
    CTimeSigCombo* m_pTimeSigCombo = nullptr;
    QButtonGroup* m_pStartGroup = nullptr;
    QButtonGroup* m_pEndGroup = nullptr;
};
