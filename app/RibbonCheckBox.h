#pragma once
// A ribbon check box. Clicking runs its command; the tick shows the state of
// the update pass, not the click.

#include "app/RibbonElement.h"

class QCheckBox;

class RibbonCheckBox : public RibbonElement {
public:
    RibbonCheckBox(int id, const QString& label);

    bool IsChecked() const;
    QCheckBox* GetCheckBox() const { return m_pCheck; }
    bool IsLarge() const override { return false; }
    void ApplyCmdUI(const CmdUI& cmdUI) override;

private:
    QCheckBox* m_pCheck;
};
