#pragma once
// The About box: the program's name and version with an OK button.

#include "platform/ModalDialog.h"

class CAboutDlg : public ModalDialog {
public:
    static constexpr const char* kCaption = "About TalvaskerrPro";
    static constexpr const char* kText = "TalvaskerrPro, Version 4.0.4";

    QString DialogName() const override { return QStringLiteral("CAboutDlg"); }
    int RunModal() override;
};
