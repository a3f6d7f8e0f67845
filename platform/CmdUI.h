#pragma once
// The state an update handler gives one command: enabled, check mark (0 none,
// 1 checked, 2 indeterminate) and whether it shows as a radio choice.

class CmdUI {
public:
    explicit CmdUI(int id) : m_nID(id) {}

    void Enable(bool on = true) { m_bEnabled = on; }
    void SetCheck(int check = 1) { m_nCheck = check; m_bCheckSet = true; }
    void SetRadio(bool on = true) { m_bRadio = on; m_nCheck = on ? 1 : 0; m_bCheckSet = true; }

    bool IsEnabled() const { return m_bEnabled; }
    int GetCheck() const { return m_nCheck; }
    bool IsRadio() const { return m_bRadio; }
    // False when the update handler left the check mark as it was.
    bool IsCheckSet() const { return m_bCheckSet; }

    const int m_nID;

private:
    bool m_bEnabled = true;
    int m_nCheck = 0;
    bool m_bRadio = false;
    bool m_bCheckSet = false;
};
