#pragma once
// The page-setup dialog as the document runs it: the caller sets the paper
// size and margins (inches), runs it, and reads them back after OK. The score
// view installs the real dialog (CPageSetup) through SetFactory; without one
// the dialog shows nothing and answers Cancel, and a scripted ui fills the
// fields in tests.

#include "platform/Dialog.h"

#include <functional>
#include <memory>

class PageSetupDialog : public Dialog {
public:
    using Factory = std::function<std::unique_ptr<PageSetupDialog>()>;

    using Dialog::Dialog;

    QString DialogName() const override { return QStringLiteral("CPageSetup"); }
    // The plain dialog has no window: it answers Cancel.
    int RunModal() override;

    static std::unique_ptr<PageSetupDialog> Create();
    static void SetFactory(Factory factory);  // null restores the plain one

    // A4 portrait and 0.4-inch margins until the caller sets them.
    float m_fPageWidth = 8.267f;
    float m_fPageHeight = 11.692f;
    float m_fMarginLeft = 0.4f;
    float m_fMarginRight = 0.4f;
    float m_fMarginTop = 0.4f;
    float m_fMarginBottom = 0.4f;

protected:
    void BuildControls(QDialog&) override {}
};
