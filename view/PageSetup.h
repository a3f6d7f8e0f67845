#pragma once
// The page setup dialog: the paper's orientation and the four page margins
// in inches. The caller sets the paper size and margins, runs it, and reads
// them back after OK; choosing the other orientation swaps width and height.

#include "document/PageSetupDialog.h"

class QAbstractButton;

class CPageSetup : public PageSetupDialog {
public:
    enum {
        IDC_PORTRAIT = 1119, IDC_LANDSCAPE = 1120,
        IDC_TOP = 1121, IDC_LEFT = 1122, IDC_RIGHT = 1123, IDC_BOTTOM = 1124,
    };
    static constexpr float kMinMargin = 0.1f;
    static constexpr float kMaxMargin = 12.0f;

    explicit CPageSetup(QWidget* parent = nullptr);

    // Makes the document's page setup run this dialog.
    static void Install();

    int RunModal() override { return Dialog::RunModal(); }

    // The orientation pictures: a page upright or on its side, ticked when
    // it is the chosen one.
    static QPixmap OrientationPicture(bool landscape, bool ticked);

    bool m_bPortrait = true;
    // The edits' values, copied into the margins on OK.
    float m_fTop = 0.4f;
    float m_fLeft = 0.4f;
    float m_fRight = 0.4f;
    float m_fBottom = 0.4f;

protected:
    void BuildControls(QDialog& window) override;
    void OnInitDialog() override;
    void OnOK() override { OnBnClickedOk(); }
    void DoDataExchange(DataExchange& dx) override;

private:
    void OnBnClickedPortrait();
    void OnBnClickedLandscape();
    void OnBnClickedOk();
    void ApplyOrientation();
    void UpdateOrientationBitmaps();

    QAbstractButton* m_pPortraitButton = nullptr;
    QAbstractButton* m_pLandscapeButton = nullptr;
};
