#pragma once
// The print dialog of a print job: the printer with its settings and the
// range of pages to print, offered between a first and a last page. After OK
// the chosen range is in from .. to (every page when the user chose all).

#include "platform/ModalDialog.h"

class QPrinter;
class QWidget;

class PrintDialog : public ModalDialog {
public:
    PrintDialog(QPrinter* printer, int minPage, int maxPage, QWidget* parent = nullptr);

    QString DialogName() const override { return QStringLiteral("Print"); }
    int RunModal() override;

    QPrinter* GetPrinter() const { return m_pPrinter; }

    int m_nMinPage;
    int m_nMaxPage;
    int m_nFromPage;
    int m_nToPage;

private:
    QPrinter* m_pPrinter;
    QWidget* m_pParent;
};
