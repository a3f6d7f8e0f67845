/*
 * Runs the Change Marker dialog on one label of a CRepeatTiming: label number 1 picks m_strLabel1,
 * any other number m_strLabel2. OnInitDialog copies that label into m_strMarkerText and the edit,
 * and OK writes it back and redraws.
 */
#include "view/EditRepeatMarker.h"

#include "model/RepeatTiming.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CEditRepeatMarker::CEditRepeatMarker(CRepeatTiming* marker, int labelNumber, QWidget* parent)
    : Dialog(parent), m_pMarker(marker), m_nLabelNumber(labelNumber)
{
}

void CEditRepeatMarker::BuildControls(QDialog& window)
{
    window.setWindowTitle(QStringLiteral("Change Marker"));
    auto* layout = new QVBoxLayout(&window);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Repeat marker:"), &window));
    auto* edit = AddItem(IDC_MARKER, new QLineEdit(&window));
    row->addWidget(edit);
    layout->addLayout(row);
    layout->addWidget(MakeOkCancel(&window));
    QObject::connect(edit, &QLineEdit::textChanged, &window, [this] { OnEnUpdateEdit(); });
}

void CEditRepeatMarker::DoDataExchange(DataExchange& dx)
{
    dx.Text(IDC_MARKER, m_strMarkerText);
}

void CEditRepeatMarker::OnInitDialog()
{
    // With no marker the text stays empty.
    if (m_pMarker)
        m_strMarkerText = m_nLabelNumber == 1 ? m_pMarker->m_strLabel1 : m_pMarker->m_strLabel2;
    UpdateData(false);
}

void CEditRepeatMarker::OnEnUpdateEdit()
{
    // Keeps the field in step with the edit on every keystroke.
    m_strMarkerText = Item<QLineEdit>(IDC_MARKER)->text();
}

void CEditRepeatMarker::OnBnClickedOk()
{
    // The base OnOK decides whether the dialog ends; the label changes only once it has, and only
    // when there is a marker.
    Dialog::OnOK();
    if (!IsEnded() || !m_pMarker)
        return;
    (m_nLabelNumber == 1 ? m_pMarker->m_strLabel1 : m_pMarker->m_strLabel2) = m_strMarkerText;
    m_pMarker->RedrawInActiveView();
}
