#pragma once
// The application: start-up in a fixed order with its log, one running copy
// per session (a second start hands its file over and ends), the settings
// (last folders and two view options), the document template with the main
// frame, opening a file a second copy forwarded at idle time, and the
// application's commands: About, New, Open, Page Setup's enable state and the
// two imports.

#include "app/AppMainFrame.h"
#include "app/ContextMenuManager.h"
#include "document/AppSettingsHook.h"
#include "document/CommandIds.h"
#include "platform/CommandTarget.h"
#include "platform/RecentFileList.h"
#include "platform/RecentFilesHook.h"
#include "view/AppServicesHook.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CCommandLineInfo;
class DocTemplate;
class Document;
class RegKey;
class QPrinter;
class SingleInstance;

// Paths second copies asked this one to open, oldest first. Each waits for
// an idle time when no prompt is open.
extern QStringList g_pendingOpenFiles;

// Set while any path waits: read from the queue itself, so that the two
// cannot disagree.
struct PendingOpenFlag {
    explicit operator bool() const { return !g_pendingOpenFiles.isEmpty(); }
};
inline constexpr PendingOpenFlag g_bPendingOpenFile{};

class CTalvaskerrProApp : public QObject,
                          public CommandTarget,
                          public RecentFilesHook,
                          public AppSettingsHook,
                          public AppServicesHook {
    Q_OBJECT

public:
    static constexpr int kRecentFileCount = 6;
    static const QString kDocString;  // the template's description
    static const QString kSettingsKey;
    static const QString kProfileKey;  // the framework's own settings
    static const QString kAlreadyRunningText;
    static const QString kCompanyName;

    using MainFrameFactory = std::function<std::unique_ptr<AppMainFrame>()>;

    CTalvaskerrProApp();
    ~CTalvaskerrProApp() override;

    // Where the main frame comes from; without one start-up ends at the frame.
    void SetMainFrameFactory(MainFrameFactory factory) { m_mainFrameFactory = std::move(factory); }
    // The folder of the single-instance marker and service; empty: the
    // session's runtime folder.
    void SetInstanceFolder(const QString& folder) { m_instanceFolder = folder; }
    // How long a second copy keeps trying to hand its file to a running copy
    // that does not answer yet (one still starting).
    void SetHandOverTimeout(int ms) { m_handOverMs = ms; }

    // arguments: the command line without the program's name. False ends the program.
    bool InitInstance(const QStringList& arguments);
    int ExitInstance();
    // Opens the oldest file a second copy forwarded; answers whether more
    // idle work waits.
    bool OnIdle(int count);
    // A second copy asked for this file: it waits behind those asked for
    // before it until an idle time when no prompt is open.
    void OnOpenRequested(const QString& path);

    bool ReadRegistrySettings();
    bool WriteRegistrySettings();
    // Registers the score view's context menu (popup menu 119, "Edit").
    void PreLoadState();
    // Called when the main frame saves its state as it closes.
    void SaveCustomState() { WriteRegistrySettings(); }

    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    void OnImportVersion2();
    void OnImportBww();
    void OnFilePrintSetup();
    // Opens a recent file; one that no longer opens leaves the list.
    void OnOpenRecentFile(int id);
    void OnUpdatePageSetup(CmdUI& cmdUI) const;

    // The framework's open: a document already open comes forward.
    Document* OpenDocumentFile(const QString& path);
    // The same, leaving the recent-file list as it is when addToRecentFiles is false.
    Document* OpenDocumentFile(const QString& path, bool addToRecentFiles);
    // Runs a command along the active view, document, child frame, main frame
    // and this application; and the command's state the same way.
    bool RouteCommand(int id);
    CmdUI UpdateCommand(int id);
    // The route with a target of its own before the active view's.
    CommandRouter::Route GetCommandRoute(CommandTarget* first = nullptr) const;

    AppMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }
    DocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }
    const RecentFileList& GetRecentFileList() const { return m_recentFiles; }
    bool IsFirstInstance() const;

    // RecentFilesHook, AppSettingsHook, AppServicesHook.
    int GetPaperPreference() const override { return m_nPaperPreference; }
    QString GetSettingsFolder(const QString& name) const override;
    void SetSettingsFolder(const QString& name, const QString& folder) override;
    void WriteSettings() override { WriteRegistrySettings(); }
    void AddToRecentFileList(const QString& path) override;
    QPrinter* GetPrinter() override;
    // The target (a command target) handles the chosen command first, then
    // the rest of the command route.
    void ShowPopupMenu(int menuId, int screenX, int screenY, QWidget* target) override;
    CContextMenuManager& GetContextMenuManager() { return m_contextMenuManager; }

    int m_nPaperPreference = 0;
    QString m_strUserTQB;
    QString m_strUserIMP;
    QString m_strUserEXP;
    QString m_strUserTQA;

private:
    void Log(const QString& message) const;
    // A second copy's work; true when the running copy ended meanwhile and
    // this one took the marker over to run as the first copy.
    bool RunSecondInstance(SingleInstance& marker, const CCommandLineInfo& cmdInfo);
    bool CreateMainFrame();
    bool ProcessShellCommand(const CCommandLineInfo& cmdInfo);
    // The framework's File New, without restarting the quick-start timer.
    Document* NewDocument();
    // A new document for a file to import, titled after the file; it binds
    // the path to itself (through the main frame, which keeps none
    // afterwards) and stays untitled on disk until it is saved.
    void NewImportDocument(const QString& path);
    // An open dialog for one kind of file in a settings folder; on OK the folder
    // takes the chosen file's and is written. Empty when cancelled.
    QString AskForFile(const QString& filter, QString& folder);
    void SchedulePendingOpen();
    QString* FolderField(const QString& name);
    void ReadRecentFiles();
    // After a settings store that could not be loaded: restores the shipped
    // movement definitions and tells the user.
    void RecoverSettingsStore();
    void WriteRecentFiles() const;

    QString m_logFolder;
    QString m_instanceFolder;
    int m_handOverMs;
    std::unique_ptr<SingleInstance> m_pSemaphore;
    std::unique_ptr<DocTemplate> m_pDocTemplate;
    std::unique_ptr<AppMainFrame> m_pMainWnd;
    MainFrameFactory m_mainFrameFactory;
    RecentFileList m_recentFiles{kRecentFileCount};
    std::unique_ptr<QPrinter> m_printer;
    CContextMenuManager m_contextMenuManager;  // the printer settings new print jobs start from
    bool m_idleScheduled = false;
    bool m_bKeepRecentFiles = false;  // set while a file opens that must not be listed
};

namespace Hooks {
// The application as the recent-file list, the settings and the score view's
// services; null restores the defaults.
void SetApp(CTalvaskerrProApp* app);
}  // namespace Hooks
