#pragma once
// The Change Tie Value dialog: the number shown over a tie of three or more
// notes (a triplet's 3). The value is the integer the text begins with.

#include "platform/Dialog.h"

class CTieEx;

class CEditTieValue : public Dialog {
public:
    enum { IDC_VALUE = 1067 };

    explicit CEditTieValue(CTieEx* tie);

    QString DialogName() const override { return QStringLiteral("CEditTieValue"); }

protected:
    void BuildControls(QDialog& window) override;
    void OnInitDialog() override;
    void OnOK() override { OnBnClickedOk(); }

private:
    void OnBnClickedOk();

    CTieEx* m_pTie;  // not owned
};
