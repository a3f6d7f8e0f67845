#pragma once
// The Windows dialog of the Window panel: the open windows listed by their
// titles, to activate one, save the documents of the chosen ones or close
// the chosen windows. Closing the last window of a modified document offers
// to save it first, as closing its tab does.
//
// Like the quick start, the choices are plain functions of the dialog that
// the real window forwards its clicks to.

#include "platform/ModalDialog.h"

#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class CChildFrame;
class CMainFrame;

class CWindowsDlg : public ModalDialog {
public:
    explicit CWindowsDlg(CMainFrame& frame);
    ~CWindowsDlg() override;

    QString DialogName() const override { return QStringLiteral("CWindowsDlg"); }
    int RunModal() override;
    // The real window, filled and wired to the functions below (not shown).
    std::unique_ptr<QDialog> CreateWindow();

    // Lists the open windows, the active one chosen.
    void OnInitDialog();
    const QStringList& WindowNames() const { return m_names; }
    // The row of the active window; -1 for none.
    int ActiveRow() const { return m_nActiveRow; }

    // Activates the window of the row and ends the dialog.
    void OnActivate(int row);
    // Saves the documents of the rows' windows (a new one asks for a name).
    void OnSave(const std::vector<int>& rows);
    // Closes the rows' windows; the list then shows those still open.
    void OnCloseWindows(const std::vector<int>& rows);
    int EndCode() const { return m_nEndCode; }

private:
    CChildFrame* WindowAt(int row) const;
    void EndDialog(int code);
    void FillList();

    CMainFrame& m_frame;
    std::vector<QPointer<CChildFrame>> m_windows;
    QStringList m_names;
    int m_nActiveRow = -1;
    int m_nEndCode = 0;
    QPointer<QDialog> m_pWindow;  // the real window while there is one
    QPointer<QListWidget> m_pList;
};
