#pragma once
// The Change Marker dialog: edits one label of a first/second-time ending,
// the one the click hit (1 the first-time label, 2 the second-time label).

#include "platform/Dialog.h"

class CRepeatTiming;

class CEditRepeatMarker : public Dialog {
public:
    enum { IDC_MARKER = 1043 };

    CEditRepeatMarker(CRepeatTiming* marker, int labelNumber, QWidget* parent = nullptr);

    QString DialogName() const override { return QStringLiteral("CEditRepeatMarker"); }

    QString m_strMarkerText;

protected:
    void BuildControls(QDialog& window) override;
    void OnInitDialog() override;
    void OnOK() override { OnBnClickedOk(); }
    void DoDataExchange(DataExchange& dx) override;

private:
    void OnEnUpdateEdit();
    void OnBnClickedOk();

    CRepeatTiming* m_pMarker;  // not owned
    int m_nLabelNumber;
};
