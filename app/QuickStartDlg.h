#pragma once
// The quick-start dialog offered while no score is open: a new score from one
// of eight template scores, a blank page in either orientation, or one of the
// recently used files.
//
// The choices are plain functions of the dialog so that a scripted ui can
// make them without a window; the real window only forwards its clicks here.

#include "platform/ModalDialog.h"
#include "platform/Ui.h"

#include <QString>
#include <QStringList>

#include <QDialog>
#include <QPointer>

#include <map>
#include <memory>

class CTalvaskerrProApp;

class CQuickStartDlg : public ModalDialog {
public:
    static constexpr int IDD = 372;
    static constexpr int IDC_RECENT_LIST = 1127;
    // Pictures: the portrait row, the landscape row, then the two blank pages.
    static constexpr int IDC_PORTRAIT_2 = 1128;
    static constexpr int IDC_PORTRAIT_3X2 = 1129;
    static constexpr int IDC_PORTRAIT_4 = 1130;
    static constexpr int IDC_PORTRAIT_4_REPEATS = 1131;
    static constexpr int IDC_LANDSCAPE_2 = 1132;
    static constexpr int IDC_LANDSCAPE_3X2 = 1133;
    static constexpr int IDC_LANDSCAPE_4 = 1134;
    static constexpr int IDC_LANDSCAPE_4_REPEATS = 1135;
    static constexpr int IDC_BLANK_PORTRAIT = 1136;
    static constexpr int IDC_BLANK_LANDSCAPE = 1137;

    // The template a picture opens; empty for the blank pages and unknown ids.
    static QString TemplateFor(int pictureId);
    static bool IsPortrait(int pictureId);
    // Left edge of a caption of width w centred under a picture whose left
    // and (exclusive) right edges are given, halves rounded towards zero.
    static int CaptionLeft(int pictureLeft, int pictureRight, int w);

    explicit CQuickStartDlg(CTalvaskerrProApp& app);

    QString DialogName() const override { return QStringLiteral("CQuickStartDlg"); }
    int RunModal() override;
    // The real window, filled and wired to the choices below (not shown).
    // A click, or Space or Enter on the picture with the focus (which a
    // frame marks), makes a score; a double-click or Enter on a recent name
    // opens that score.
    std::unique_ptr<QDialog> CreateWindow();

    // Fills the file map and the recent list from the application's recent files.
    void OnInitDialog();
    // A click on one of the ten pictures.
    void OnPictureClicked(int pictureId);
    // A double-click (or Enter) on the recent list with that entry selected (empty: none).
    void OnRecentDoubleClick(const QString& selectedName);
    void OpenTemplate(const QString& name, bool portrait, bool skipTemplate);
    // Re-arms the quick-start timer and ends the dialog with IDOK.
    void OnOK();
    void OnCancel() { EndDialog(IDCANCEL); }

    // The recent list's entries in the order shown (sorted as a list box sorts).
    const QStringList& RecentNames() const { return m_recentNames; }
    // The result the dialog ended with; 0 while it runs.
    int EndCode() const { return m_nEndCode; }

private:
    // Keys compared case-sensitively; one entry per file name.
    using FileMap = std::map<QString, QString>;

    void NewBlankDocument(bool portrait);
    void EndDialog(int code);

    CTalvaskerrProApp& m_app;
    FileMap m_fileMap;
    QStringList m_recentNames;
    int m_nEndCode = 0;
    QPointer<QDialog> m_pWindow;  // the real window while there is one
};
