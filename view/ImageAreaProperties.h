#pragma once
// The Image Properties dialog of an image area: the picture it shows, and a
// Browse button that links another picture file. A file from outside the
// image library is copied into it first and linked from there. A new
// picture is given to the area at once; OK and Cancel only close.

#include "platform/Dialog.h"

class CImageArea;

class CImageAreaProperties : public Dialog {
public:
    enum { IDC_NEW_IMAGE = 1101, IDC_BROWSE = 1102, IDC_CURRENT_IMAGE = 1103 };

    explicit CImageAreaProperties(CImageArea* area, QWidget* parent = nullptr);

    QString DialogName() const override { return QStringLiteral("CImageAreaProperties"); }

    static QString ImageFilter();
    static QString NoImageText();
    static QString LoadErrorText();

protected:
    void BuildControls(QDialog& window) override;
    void OnInitDialog() override;

private:
    void OnBnClickedBrowse();

    CImageArea* m_pArea;  // not owned
};
