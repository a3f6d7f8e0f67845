/*
 * Runs the Change Tie Value dialog on one CTieEx: OnInitDialog shows the tie's m_nValue as text,
 * and OK, once the base dialog has ended, parses the text back into the tie and redraws it.
 */
#include "view/EditTieValue.h"

#include "model/TieEx.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CEditTieValue::CEditTieValue(CTieEx* tie) : m_pTie(tie) {}

void CEditTieValue::BuildControls(QDialog& window)
{
    window.setWindowTitle(QStringLiteral("Change Tie Value"));
    auto* layout = new QVBoxLayout(&window);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Tie value:"), &window));
    row->addWidget(AddItem(IDC_VALUE, new QLineEdit(&window)));
    layout->addLayout(row);
    layout->addWidget(MakeOkCancel(&window));
}

void CEditTieValue::OnInitDialog()
{
    // With no tie the edit starts empty.
    if (m_pTie)
        Item<QLineEdit>(IDC_VALUE)->setText(QString::number(m_pTie->m_nValue));
}

// Any integer the text begins with (0 when it begins with none), held to
// the range of the value.
void CEditTieValue::OnBnClickedOk()
{
    Dialog::OnOK();
    if (!IsEnded() || !m_pTie)
        return;
    // For example "12abc" gives 12 and "x" gives 0.
    m_pTie->m_nValue = LeadingInteger(Item<QLineEdit>(IDC_VALUE)->text());
    m_pTie->RedrawInActiveView();
}
