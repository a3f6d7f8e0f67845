/*
 * The Windows dialog works on its own snapshot of the main frame's child windows and their titles,
 * which OnInitDialog takes. Every choice reaches a window from a row of that snapshot through
 * WindowAt. CreateWindow builds the Qt dialog and wires its buttons and list to OnActivate, OnSave
 * and OnCloseWindows, and RunModal runs it. Saving and closing take a fresh snapshot afterwards,
 * while activating ends the dialog with IDOK. With no real window, FillList and EndDialog only
 * update the state, so the choices can be driven directly.
 */
#include "app/WindowsDlg.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "document/TalvaskerrProDoc.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
std::vector<int> SelectedRows(const QListWidget& list)
{
    std::vector<int> rows;
    for (const QListWidgetItem* item : list.selectedItems())
        rows.push_back(list.row(item));
    // The rows come out in list order, whatever order they were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}
}  // namespace

CWindowsDlg::CWindowsDlg(CMainFrame& frame) : m_frame(frame)
{
}

CWindowsDlg::~CWindowsDlg() = default;

void CWindowsDlg::OnInitDialog()
{
    // Each call rebuilds the snapshot from scratch. The active row stays -1 when there is no
    // active frame or when it is closing.
    m_windows.clear();
    m_names.clear();
    m_nActiveRow = -1;
    CChildFrame* active = m_frame.GetActiveFrame();
    for (CChildFrame* window : m_frame.Frames()) {
        if (window->IsClosing())
            continue;
        // The active window's row is the index it is about to take.
        if (window == active)
            m_nActiveRow = int(m_windows.size());
        m_windows.emplace_back(window);
        m_names.append(window->windowTitle());
    }
    FillList();
}

CChildFrame* CWindowsDlg::WindowAt(int row) const
{
    // A row out of range, such as -1 when the list has no current item, gives null. So does a
    // window destroyed since the snapshot, through its QPointer.
    return row >= 0 && row < int(m_windows.size()) ? m_windows[size_t(row)].data() : nullptr;
}

void CWindowsDlg::OnActivate(int row)
{
    CChildFrame* window = WindowAt(row);
    if (!window)
        return;
    m_frame.ActivateFrame(window);
    EndDialog(IDOK);
}

void CWindowsDlg::OnSave(const std::vector<int>& rows)
{
    // A document shown in two of the chosen windows is saved once.
    std::vector<Document*> saved;
    for (int row : rows) {
        CChildFrame* window = WindowAt(row);
        if (!window)
            continue;
        Document* document = &window->GetDocument();
        // For example, rows 0 and 2 showing one document save it only once.
        if (std::find(saved.begin(), saved.end(), document) != saved.end())
            continue;
        saved.push_back(document);
        document->DoFileSave();
    }
    OnInitDialog();  // a new name shows at once
}

void CWindowsDlg::OnCloseWindows(const std::vector<int>& rows)
{
    // The windows are gathered before any of them closes, and each is checked again before its
    // close, so a window already gone by then is skipped.
    std::vector<QPointer<CChildFrame>> closing;
    for (int row : rows)
        if (CChildFrame* window = WindowAt(row))
            closing.emplace_back(window);
    for (const QPointer<CChildFrame>& window : closing)
        if (window)
            window->close();
    // Closed windows go at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Windows deleted just now and those still marked closing are both left out of the new list.
    OnInitDialog();
}

void CWindowsDlg::EndDialog(int code)
{
    // The code is kept even with no real window, so RunModal and EndCode can report it.
    m_nEndCode = code;
    if (m_pWindow)
        m_pWindow->done(code);
}

void CWindowsDlg::FillList()
{
    // Before CreateWindow there is no list, but the snapshot is still taken.
    if (!m_pList)
        return;
    m_pList->clear();
    m_pList->addItems(m_names);
    if (m_nActiveRow >= 0)
        m_pList->setCurrentRow(m_nActiveRow);
}

std::unique_ptr<QDialog> CWindowsDlg::CreateWindow()
{
    auto dialog = std::make_unique<QDialog>(QApplication::activeWindow());
    dialog->setWindowTitle(QStringLiteral("Windows"));
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);  // no help button
    auto* layout = new QHBoxLayout(dialog.get());
    m_pList = new QListWidget(dialog.get());
    m_pList->setObjectName(QStringLiteral("Windows"));
    // Extended selection lets Save and Close act on several rows chosen with Shift or Ctrl.
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_pList, 1);

    auto* buttons = new QVBoxLayout;
    layout->addLayout(buttons);
    const auto addButton = [&](const QString& text, auto handler) {
        auto* button = new QPushButton(text, dialog.get());
        // No button takes Enter by focus, so Enter always goes to Activate, the default button.
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, dialog.get(), handler);
        buttons->addWidget(button);
        return button;
    };
    // With no current row, WindowAt gives null and the click does nothing.
    QPushButton* activate = addButton(QStringLiteral("&Activate"), [this] { OnActivate(m_pList->currentRow()); });
    activate->setDefault(true);
    // OK activates the current window when there is one, and otherwise just ends the dialog.
    addButton(QStringLiteral("&OK"), [this] {
        if (WindowAt(m_pList->currentRow()))
            OnActivate(m_pList->currentRow());
        else
            EndDialog(IDOK);
    });
    addButton(QStringLiteral("&Save"), [this] { OnSave(SelectedRows(*m_pList)); });
    addButton(QStringLiteral("&Close Window(s)"), [this] { OnCloseWindows(SelectedRows(*m_pList)); });
    buttons->addStretch(1);
    QObject::connect(m_pList, &QListWidget::itemDoubleClicked, dialog.get(),
                     [this](QListWidgetItem* item) { OnActivate(m_pList->row(item)); });
    // The list already exists here, so the fill that follows shows in the window.
    m_pWindow = dialog.get();
    OnInitDialog();
    return dialog;
}

int CWindowsDlg::RunModal()
{
    std::unique_ptr<QDialog> window = CreateWindow();
    const int result = window->exec();
    // A code set by EndDialog wins. Otherwise an accepted dialog answers IDOK, and Esc or the
    // close box answers IDCANCEL.
    return m_nEndCode != 0 ? m_nEndCode : (result == QDialog::Accepted ? IDOK : IDCANCEL);
}
