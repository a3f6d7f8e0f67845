#pragma once
// The print setup: the printer, paper and orientation that later print jobs
// start from, chosen on the application's printer settings.

#include "platform/ModalDialog.h"

class QPrinter;

class PrintSetupDialog : public ModalDialog {
public:
    explicit PrintSetupDialog(QPrinter* printer) : m_pPrinter(printer) {}

    QString DialogName() const override { return QStringLiteral("Print Setup"); }
    int RunModal() override;
    QPrinter* GetPrinter() const { return m_pPrinter; }

private:
    QPrinter* m_pPrinter;
};
