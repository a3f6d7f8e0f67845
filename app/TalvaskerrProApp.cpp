/*
 * Runs the program's start-up, its file commands and its settings. The constructor registers the
 * command handlers and installs the app in the global hooks. InitInstance then proceeds in order:
 * it reads the recent-file list and the command line, starts the log, claims the single-instance
 * marker, recovers and reads the settings store, and creates the document template and the main
 * frame, then acts on the shell command. Files forwarded by later copies arrive through
 * OnOpenRequested, are queued, and are opened one per idle pass. Commands travel along a route
 * that starts at an optional target, continues through the main frame's route and ends at the app.
 */
#include "app/TalvaskerrProApp.h"

#include "app/AboutDlg.h"
#include "app/CommandLineInfo.h"
#include "app/PrintSetupDialog.h"
#include "app/RegRead.h"
#include "app/TVQLogFile.h"
#include "document/SettingNames.h"
#include "document/TalvaskerrProDoc.h"
#include "model/GlobalFlags.h"
#include "model/MovementDefinitions.h"
#include "platform/DocTemplate.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "platform/Ui.h"
#include "view/PageSetup.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QWidget>
#include <QTimer>

// Paths forwarded by later copies of the program, waiting to be opened. Each idle pass takes one
// from the front.
QStringList g_pendingOpenFiles;

const QString CTalvaskerrProApp::kDocString = QStringLiteral(
    "\nTalvaskerrPro\nTalvaskerrPro\nTalvaskerrPro Files (*.tqb)\n.tqb\nTalvaskerrPro.Document\nTalvaskerrPro.Document");
const QString CTalvaskerrProApp::kSettingsKey =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Brevand Software Ltd\\TalvaskerrPro4 Book\\Settings");
const QString CTalvaskerrProApp::kProfileKey =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Brevand Software Ltd\\TalvaskerrPro");
const QString CTalvaskerrProApp::kAlreadyRunningText = QStringLiteral(
    "TalvaskerrPro is already running on this computer.\nClick its button in the task bar to activate it.");
const QString CTalvaskerrProApp::kCompanyName = QStringLiteral("Brevand Software Ltd");

namespace {
// The subkey under the profile key that holds the recent-file list.
const QString kRecentFileList = QStringLiteral("Recent File List");
// The movement definitions built into the program.
const QString kShippedMovements = QStringLiteral(":/data/movements.json");

const QString kOpenFilter = QStringLiteral("TalvaskerrPro files (*.tqb)|*.tqb||");
const QString kVersion2Filter = QStringLiteral("Talvaskerr files (*.tqa)|*.tqa||");
const QString kBwwFilter = QStringLiteral("Bagpipe Music Writer files (*.bww;*.bmw)|*.bww;*.bmw||");

// How long an idle-time open waits behind a prompt before looking again.
constexpr int kModalRetryMs = 200;

// Uses CreateKey, while ReadRecentFiles uses OpenKey on its path. Callers still check Exists
// before they use the key.
RegKey SettingsKey()
{
    return Registry::Get().CreateKey(Registry::SplitPath(CTalvaskerrProApp::kSettingsKey));
}

RegKey RecentFilesKey()
{
    return Registry::Get().CreateKey(Registry::SplitPath(CTalvaskerrProApp::kProfileKey) << kRecentFileList);
}

// The folder part of a path, with its closing separator.
QString FolderOf(const QString& path)
{
    // lastIndexOf gives -1 when there is no separator, so the folder comes out empty.
    // "scores/tune.tqb" gives "scores/", and a mix of '/' and '\\' is split at whichever comes
    // last.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(slash + 1);
}

// A version-2 import's title: the file name without its last extension.
QString ImportTitle(const QString& path)
{
    QString name = path.mid(FolderOf(path).size());
    // "scores/tune.old.tqa" gives "tune.old", a name without a dot is kept whole, and ".tqa" gives
    // an empty title.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

bool ModalWindowOpen()
{
    // The active modal widget is only asked for when the application is a QApplication. Otherwise
    // only a prompt open through Ui counts.
    return Ui::IsPromptOpen()
        || (qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::activeModalWidget());
}
}  // namespace

// The hand-over wait starts at the single-instance default, and RunSecondInstance passes it on.
// Hooks::SetApp comes last, after every handler is in place.
CTalvaskerrProApp::CTalvaskerrProApp() : m_handOverMs(SingleInstance::kHandOverTimeoutMs)
{
    OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommand(ID_IMPORT_VERSION2, [this] { OnImportVersion2(); });
    OnCommand(ID_IMPORT_BWW, [this] { OnImportBww(); });
    OnCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    const int lastRecent = ID_FILE_MRU_FILE1 + kRecentFileCount - 1;
    OnCommandRange(ID_FILE_MRU_FILE1, lastRecent, [this](int id) { OnOpenRecentFile(id); });
    OnUpdateRange(ID_FILE_MRU_FILE1, lastRecent, [this](CmdUI& cmdUI) {
        // An entry is enabled only if its place in the range is below the number of recent files.
        // With two files, only the first two entries are enabled.
        cmdUI.Enable(cmdUI.m_nID - ID_FILE_MRU_FILE1 < m_recentFiles.Files().size());
    });
    OnUpdate(ID_FILE_PAGE_SETUP, [this](CmdUI& cmdUI) { OnUpdatePageSetup(cmdUI); });
    Hooks::SetApp(this);
}

CTalvaskerrProApp::~CTalvaskerrProApp()
{
    // The frame hooks are cleared only while they still point at this app's frame, and the app
    // hook only while it is this app, so hooks that now point elsewhere are left alone.
    ExitInstance();
    if (m_pMainWnd && &Hooks::MainFrame() == m_pMainWnd.get()) {
        Hooks::SetMainFrame(nullptr);
        Hooks::SetViews(nullptr);
        Hooks::SetPlayer(nullptr);
        Hooks::SetPalettes(nullptr);
    }
    if (&Hooks::AppSettings() == this)
        Hooks::SetApp(nullptr);
}

void CTalvaskerrProApp::Log(const QString& message) const
{
    CTVQLogFile::WriteLine(m_logFolder, message);
}

bool CTalvaskerrProApp::InitInstance(const QStringList& arguments)
{
    // The platform needs no common controls, OLE or control container set up.
    ReadRecentFiles();
    CCommandLineInfo cmdInfo;
    cmdInfo.ParseCommandLine(arguments);

    // The log folder must be set before the first Log call, because the log writes nothing for an
    // empty folder.
    m_logFolder = Folders::SharedData();
    Log(QStringLiteral("Application started.\r\n"));

    auto marker = std::make_unique<SingleInstance>(m_instanceFolder);
    // A second copy carries on only when RunSecondInstance reports that it took the marker over.
    // It then goes on as the first copy.
    if (marker->ClaimMarker() == SingleInstance::Claim::Second && !RunSecondInstance(*marker, cmdInfo))
        return false;

    Log(QStringLiteral("Semaphore not present.\r\n"));
    m_pSemaphore = std::move(marker);
    Log(QStringLiteral("Semaphore created.\r\n"));
    // The connection is made before the service starts, so every open request the service reports
    // has a receiver.
    connect(m_pSemaphore.get(), &SingleInstance::OpenRequested, this, &CTalvaskerrProApp::OnOpenRequested);
    m_pSemaphore->StartService();

    // Recovery checks the store's last load result before any settings are read from it. Reading
    // and then writing at once stores the read values, defaults included.
    RecoverSettingsStore();
    ReadRegistrySettings();
    Log(QStringLiteral("ReadRegistrySettings.\r\n"));
    WriteRegistrySettings();
    Log(QStringLiteral("WriteRegistrySettings.\r\n"));

    // Context menus, keyboard and tooltips need no managers here.
    Log(QStringLiteral("InitContextMenuManager.\r\n"));
    Log(QStringLiteral("InitKeyboardManager.\r\n"));
    Log(QStringLiteral("InitTooltipManager.\r\n"));
    Log(QStringLiteral("SetTooltipParams.\r\n"));

    CPageSetup::Install();  // the documents' page setup asks through it
    // The template must exist before CreateMainFrame, which hands it the frame. Each document it
    // makes is a new CTalvaskerrProDoc.
    m_pDocTemplate = std::make_unique<DocTemplate>(kDocString, [] { return std::make_unique<CTalvaskerrProDoc>(); });
    Log(QStringLiteral("CMultiDocTemplate.\r\n"));
    Log(QStringLiteral("AddDocTemplate.\r\n"));

    if (!CreateMainFrame())
        return false;
    // The first read ran without a frame and skipped the auto-zoom and margin options. This second
    // read fills them in.
    ReadRegistrySettings();  // now with the frame's options
    m_pMainWnd->DragAcceptFiles([this](const QString& path) { OpenDocumentFile(path); });

    // A plain start opens no empty document.
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew)
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileNothing;
    // A failed open and every print command end start-up here, so the frame is never shown.
    if (!ProcessShellCommand(cmdInfo))
        return false;

    m_pMainWnd->ShowMaximized();
    m_pMainWnd->StartQuickStartTimer();
    return true;
}

bool CTalvaskerrProApp::RunSecondInstance(SingleInstance& marker, const CCommandLineInfo& cmdInfo)
{
    // Only an open command is handed to the running copy. Any other command just shows the
    // already-running message.
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen) {
        QString status;
        const SingleInstance::HandOver handOver = marker.HandOverFile(cmdInfo.m_strFileName, &status, m_handOverMs);
        if (handOver == SingleInstance::HandOver::TookOver)
            return true;  // the copy that held the marker is gone: open the file here
        // A hand-over that neither took over nor failed shows nothing. This copy still logs and
        // ends.
        if (handOver == SingleInstance::HandOver::Failed)
            Ui::Get().AppMessageBox(QStringLiteral("Could not use DDEML on:\r\n") + cmdInfo.m_strFileName +
                                        QStringLiteral(" [") + status + QStringLiteral("]"),
                                    MB_OKCANCEL);
    } else {
        Ui::Get().MessageBox(kAlreadyRunningText, kCompanyName, MB_OK | MB_TASKMODAL);
    }
    Log(QStringLiteral("Application terminated abnormally [SEM].\r\n"));
    return false;
}

bool CTalvaskerrProApp::CreateMainFrame()
{
    // Without a factory, or when the factory yields no frame, start-up stops here.
    std::unique_ptr<AppMainFrame> frame = m_mainFrameFactory ? m_mainFrameFactory() : nullptr;
    if (!frame)
        return false;
    // The hooks and the template's frame host are set before LoadFrame, so code run while the
    // frame loads can reach it. A failed load undoes all of them and drops the frame.
    Hooks::SetMainFrame(frame.get());
    Hooks::SetViews(frame.get());
    Hooks::SetPlayer(frame.get());
    Hooks::SetPalettes(frame.get());
    m_pDocTemplate->SetFrameHost(frame.get());
    // The context menus are registered before the frame loads.
    PreLoadState();
    m_pMainWnd = std::move(frame);
    if (!m_pMainWnd->LoadFrame()) {
        m_pDocTemplate->SetFrameHost(nullptr);
        Hooks::SetMainFrame(nullptr);
        Hooks::SetViews(nullptr);
        Hooks::SetPlayer(nullptr);
        Hooks::SetPalettes(nullptr);
        m_pMainWnd.reset();
        return false;
    }
    return true;
}

bool CTalvaskerrProApp::ProcessShellCommand(const CCommandLineInfo& cmdInfo)
{
    switch (cmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return true;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(cmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
        // Print the file and end.
        if (OpenDocumentFile(cmdInfo.m_strFileName))
            RouteCommand(ID_FILE_PRINT_DIRECT);
        // Printing returns false even when the file opened, so the program ends once the print
        // command has run.
        return false;
    case CCommandLineInfo::FileNothing:
        return true;
    }
    // Any other command value stops start-up.
    return false;
}

int CTalvaskerrProApp::ExitInstance()
{
    if (m_pSemaphore) {
        // Once the marker is released, IsFirstInstance answers false. A second call does nothing.
        m_pSemaphore->Stop();
        m_pSemaphore.reset();
    }
    return 0;
}

bool CTalvaskerrProApp::IsFirstInstance() const
{
    return m_pSemaphore != nullptr;
}

// ---- Forwarded files ---------------------------------------------------------

void CTalvaskerrProApp::OnOpenRequested(const QString& path)
{
    g_pendingOpenFiles.append(path);
    SchedulePendingOpen();
}

void CTalvaskerrProApp::SchedulePendingOpen()
{
    // The flag allows one scheduled pass at a time, so a burst of requests shares it, and the
    // queue drains one file per pass.
    if (m_idleScheduled)
        return;
    m_idleScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Idle time does not come while a prompt waits for its answer, nor
        // before start-up has made the frame that shows the documents.
        if (ModalWindowOpen() || !m_pMainWnd) {
            // The flag stays set during the 200 ms wait, so new requests add no timers. It is
            // cleared just before the next attempt.
            QTimer::singleShot(kModalRetryMs, this, [this] {
                m_idleScheduled = false;
                SchedulePendingOpen();
            });
            return;
        }
        m_idleScheduled = false;
        OnIdle(0);
    });
}

bool CTalvaskerrProApp::OnIdle(int /*count*/)
{
    // One file an idle time, so a prompt its opening raises (a damaged file)
    // holds the others back until it is answered.
    if (g_bPendingOpenFile) {
        // Each pass opens the file at the front of the queue. When more remain, another pass is
        // scheduled.
        const QString path = g_pendingOpenFiles.takeFirst();
        OpenDocumentFile(path);
        if (g_bPendingOpenFile)
            SchedulePendingOpen();
    }
    return bool(g_bPendingOpenFile);
}

// ---- Settings ----------------------------------------------------------------

// A settings store that could not be loaded left the program with an empty
// one, and so with empty movement palettes: the shipped definitions come
// back, and the user hears what happened to the file.
void CTalvaskerrProApp::RecoverSettingsStore()
{
    Registry& registry = Registry::Get();
    const Registry::LoadResult loaded = registry.LastLoadResult();
    // Only a store left damaged or unreadable by its load gets the shipped movements and the
    // message. Any other result returns at once.
    if (loaded != Registry::LoadResult::Damaged && loaded != Registry::LoadResult::Unreadable)
        return;
    MovementDefinitions shipped;
    if (shipped.Load(kShippedMovements))
        shipped.ImportInto(registry);  // a store that refuses saving keeps them for this session
    // Whether the palettes came back is judged by the movement root being present, not by how the
    // load and import went.
    const bool restored = registry.KeyExists(MovementDefinitions::RootPath());

    const QString file = QDir::toNativeSeparators(registry.FilePath());
    QString text = loaded == Registry::LoadResult::Damaged
                       ? QStringLiteral("The settings file %1 was damaged. It has been set aside as %2, and the "
                                        "program starts with the settings it was installed with.")
                             .arg(file, QDir::toNativeSeparators(registry.SetAsidePath()))
                       : QStringLiteral("The settings file %1 cannot be read. The program starts with the settings "
                                        "it was installed with, and keeps no changes to them until the file can "
                                        "be read.")
                             .arg(file);
    text += restored ? QStringLiteral("\n\nThe movement palettes have been restored.")
                     : QStringLiteral("\n\nThe movement palettes could not be restored: %1").arg(shipped.Error());
    Ui::Get().AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

bool CTalvaskerrProApp::ReadRegistrySettings()
{
    const RegKey key = SettingsKey();
    // Without a settings key, nothing is read and true is still returned, as it is on every path.
    if (!key.Exists())
        return true;
    Registry::Batch batch(Registry::Get());
    // A value that is missing falls back to the music-scores folder for the first three and to the
    // shared data folder for the version-2 imports.
    RegReadString(&key, SettingNames::kUserTQB, &m_strUserTQB, Folders::MusicScores());
    RegReadString(&key, SettingNames::kUserIMP, &m_strUserIMP, Folders::MusicScores());
    RegReadString(&key, SettingNames::kUserEXP, &m_strUserEXP, Folders::MusicScores());
    RegReadString(&key, SettingNames::kUserTQA, &m_strUserTQA, Folders::SharedData());
    if (m_pMainWnd) {
        uint32_t autoZoom = 0, margins = 0;
        RegReadDword(&key, SettingNames::kAutozoom, &autoZoom, 0);
        // Any nonzero DWORD turns the option on.
        m_pMainWnd->m_bAutoZoom = autoZoom != 0;
        RegReadDword(&key, SettingNames::kMargins, &margins, 0);
        g_bShowMargins = margins != 0;
    }
    return true;
}

bool CTalvaskerrProApp::WriteRegistrySettings()
{
    const RegKey key = SettingsKey();
    if (!key.Exists())
        return true;
    Registry::Batch batch(Registry::Get());
    key.SetString(SettingNames::kUserTQB, m_strUserTQB);
    key.SetString(SettingNames::kUserIMP, m_strUserIMP);
    key.SetString(SettingNames::kUserEXP, m_strUserEXP);
    key.SetString(SettingNames::kUserTQA, m_strUserTQA);
    // Frame options are written only once a frame exists, so the write during start-up, before the
    // frame, leaves them untouched.
    if (m_pMainWnd) {
        key.SetDword(SettingNames::kAutozoom, m_pMainWnd->m_bAutoZoom ? 1 : 0);
        key.SetDword(SettingNames::kMargins, g_bShowMargins ? 1 : 0);
    }
    return true;
}

QString* CTalvaskerrProApp::FolderField(const QString& name)
{
    // Names match regardless of case. An unknown name gives nullptr, which GetSettingsFolder turns
    // into an empty string and SetSettingsFolder ignores.
    if (name.compare(SettingNames::kUserTQB, Qt::CaseInsensitive) == 0)
        return &m_strUserTQB;
    if (name.compare(SettingNames::kUserIMP, Qt::CaseInsensitive) == 0)
        return &m_strUserIMP;
    if (name.compare(SettingNames::kUserEXP, Qt::CaseInsensitive) == 0)
        return &m_strUserEXP;
    if (name.compare(SettingNames::kUserTQA, Qt::CaseInsensitive) == 0)
        return &m_strUserTQA;
    return nullptr;
}

QString CTalvaskerrProApp::GetSettingsFolder(const QString& name) const
{
    // The const_cast lets one lookup serve both getter and setter; here the field is only read.
    const QString* field = const_cast<CTalvaskerrProApp*>(this)->FolderField(name);
    return field ? *field : QString();
}

void CTalvaskerrProApp::SetSettingsFolder(const QString& name, const QString& folder)
{
    if (QString* field = FolderField(name))
        *field = folder;
}

void CTalvaskerrProApp::ReadRecentFiles()
{
    const RegKey key = Registry::Get().OpenKey(Registry::SplitPath(kProfileKey) << kRecentFileList);
    if (key.Exists())
        m_recentFiles.ReadList(key);
}

void CTalvaskerrProApp::WriteRecentFiles() const
{
    const RegKey key = RecentFilesKey();
    if (!key.Exists())
        return;
    Registry::Batch batch(Registry::Get());
    m_recentFiles.WriteList(key);
}

void CTalvaskerrProApp::AddToRecentFileList(const QString& path)
{
    // While the flag is set by the two-argument OpenDocumentFile, adding does nothing.
    if (m_bKeepRecentFiles)
        return;
    m_recentFiles.Add(path);
    WriteRecentFiles();
}

// ---- Commands ----------------------------------------------------------------

Document* CTalvaskerrProApp::OpenDocumentFile(const QString& path)
{
    // Before the template exists, every open fails with nullptr.
    return m_pDocTemplate ? m_pDocTemplate->OpenDocumentFile(path) : nullptr;
}

Document* CTalvaskerrProApp::OpenDocumentFile(const QString& path, bool addToRecentFiles)
{
    // The flag lasts only for this one open and is cleared afterwards whether or not the open
    // succeeded.
    m_bKeepRecentFiles = !addToRecentFiles;
    Document* document = OpenDocumentFile(path);
    m_bKeepRecentFiles = false;
    return document;
}

Document* CTalvaskerrProApp::NewDocument()
{
    // An empty path asks the template for a new document.
    return OpenDocumentFile(QString());
}

void CTalvaskerrProApp::NewImportDocument(const QString& path)
{
    // The frame holds the import path only while the new document is made.
    if (m_pMainWnd)
        m_pMainWnd->m_strImportPath = path;
    Document* document = NewDocument();
    // The new document took the path as its own; when none could be made,
    // the path must not wait for the next new score.
    if (m_pMainWnd)
        m_pMainWnd->m_strImportPath.clear();
    if (document)
        document->SetTitle(ImportTitle(path));  // its frames follow
}

CommandRouter::Route CTalvaskerrProApp::GetCommandRoute(CommandTarget* first) const
{
    // The order is the given target, then the frame's route, then the app. The first entry that
    // handles a command gets it.
    CommandRouter::Route route;
    if (first)
        route.push_back(first);
    if (m_pMainWnd)
        for (CommandTarget* target : m_pMainWnd->CommandRoute())
            route.push_back(target);
    route.push_back(const_cast<CTalvaskerrProApp*>(this));
    return route;
}

bool CTalvaskerrProApp::RouteCommand(int id)
{
    return CommandRouter::Execute(GetCommandRoute(), id);
}

CmdUI CTalvaskerrProApp::UpdateCommand(int id)
{
    return CommandRouter::Update(GetCommandRoute(), id);
}

void CTalvaskerrProApp::PreLoadState()
{
    using Item = CContextMenuManager::Item;
    const Item separator;
    // An item with id 0 and sub-items opens a submenu, and a default-built Item is a separator.
    m_contextMenuManager.AddMenu(
        QStringLiteral("Edit"), IDR_CONTEXT_MENU,
        {Item{QStringLiteral("Cu&t\tCtrl+X"), ID_EDIT_CUT, {}},
         Item{QStringLiteral("Copy\tCtrl+C"), ID_EDIT_COPY, {}},
         Item{QStringLiteral("&Paste\tCtrl+V"), ID_EDIT_PASTE, {}},
         separator,
         Item{QStringLiteral("&Group"), ID_EDIT_GROUP, {}},
         Item{QStringLiteral("&Ungroup"), ID_EDIT_UNGROUP, {}},
         Item{QStringLiteral("&Tie Notes"), ID_EDIT_TIE, {}},
         Item{QStringLiteral("&Dot Note"), ID_EDIT_DOT, {}},
         Item{QStringLiteral("&Cut Note"), ID_EDIT_NOTE_CUT, {}},
         separator,
         Item{QStringLiteral("Bars"), 0,
              {Item{QStringLiteral("Insert &Bar"), ID_EDIT_INSERT_BAR, {}},
               Item{QStringLiteral("Insert Repeats"), ID_EDIT_INSERT_REPEATS, {}},
               Item{QStringLiteral("Delete Repeats"), ID_EDIT_DELETE_REPEATS, {}}}},
         separator,
         Item{QStringLiteral("Text Alignment"), 0,
              {Item{QStringLiteral("Left"), ID_EDIT_TEXT_LEFT, {}},
               Item{QStringLiteral("Centre"), ID_EDIT_TEXT_CENTRE, {}},
               Item{QStringLiteral("Right"), ID_EDIT_TEXT_RIGHT, {}}}},
         separator,
         Item{QStringLiteral("Delete"), ID_EDIT_DELETE, {}},
         Item{QStringLiteral("Other Actions"), 0,
              {Item{QStringLiteral("&Bring to Front"), ID_EDIT_BRING_TO_FRONT, {}},
               Item{QStringLiteral("&Send to Back"), ID_EDIT_SEND_TO_BACK, {}},
               separator,
               Item{QStringLiteral("Auto &Organise"), ID_EDIT_AUTO_ORGANISE, {}},
               Item{QStringLiteral("Check &Values"), ID_EDIT_CHECK_VALUES, {}}}},
         Item{QStringLiteral("Properties"), ID_EDIT_PROPERTIES, {}}});
}

void CTalvaskerrProApp::ShowPopupMenu(int menuId, int screenX, int screenY, QWidget* target)
{
    // A widget that is no CommandTarget adds nothing, so the route starts at the frame.
    const CommandRouter::Route route = GetCommandRoute(dynamic_cast<CommandTarget*>(target));
    const int chosen = m_contextMenuManager.TrackPopupMenu(
        menuId, QPoint(screenX, screenY), [&route](int id) { return CommandRouter::Update(route, id); });
    // A chosen id of 0 means the menu was dismissed without a choice.
    if (chosen != 0)
        CommandRouter::Execute(route, chosen);
}

void CTalvaskerrProApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

void CTalvaskerrProApp::OnFileNew()
{
    NewDocument();
    if (m_pMainWnd)
        m_pMainWnd->StartQuickStartTimer();
}

QString CTalvaskerrProApp::AskForFile(const QString& filter, QString& folder)
{
    FileDialogRequest request;
    request.open = true;
    request.flags = OFN_FILEMUSTEXIST | OFN_EXPLORER;
    request.filter = filter;
    request.initialFolder = folder;
    const FileDialogResult result = Ui::Get().RunFileDialog(request);
    // A cancel or an empty path leaves the remembered folder unchanged.
    if (result.answer != IDOK || result.path.isEmpty())
        return QString();
    // The chosen file's folder replaces the caller's folder field and is written to the store at
    // once.
    folder = FolderOf(result.path);
    WriteRegistrySettings();
    return result.path;
}

void CTalvaskerrProApp::OnFileOpen()
{
    const QString path = AskForFile(kOpenFilter, m_strUserTQB);
    if (path.isEmpty())
        return;
    OpenDocumentFile(path);
    if (m_pMainWnd)
        m_pMainWnd->StartQuickStartTimer();
}

void CTalvaskerrProApp::OnImportVersion2()
{
    const QString path = AskForFile(kVersion2Filter, m_strUserTQA);
    if (!path.isEmpty())
        NewImportDocument(path);
}

void CTalvaskerrProApp::OnImportBww()
{
    const QString path = AskForFile(kBwwFilter, m_strUserIMP);
    if (!path.isEmpty())
        NewImportDocument(path);
}

void CTalvaskerrProApp::OnOpenRecentFile(int id)
{
    const int index = id - ID_FILE_MRU_FILE1;
    // An id outside the current list does nothing.
    if (index < 0 || index >= m_recentFiles.Files().size())
        return;
    const QString path = m_recentFiles.Files()[index];
    // A recent file that fails to open is removed, and the shortened list is written back.
    if (!OpenDocumentFile(path)) {
        m_recentFiles.Remove(path);
        WriteRecentFiles();
    }
}

QPrinter* CTalvaskerrProApp::GetPrinter()
{
    // The printer is made on first use and kept, so print setup changes carry over to later
    // prints.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

void CTalvaskerrProApp::OnFilePrintSetup()
{
    PrintSetupDialog dialog(GetPrinter());
    dialog.DoModal();
}

void CTalvaskerrProApp::OnUpdatePageSetup(CmdUI& cmdUI) const
{
    Document* active = m_pMainWnd ? m_pMainWnd->GetActiveDocument() : nullptr;
    // Page setup is enabled only while the active document is a CTalvaskerrProDoc.
    cmdUI.Enable(dynamic_cast<CTalvaskerrProDoc*>(active) != nullptr);
}

namespace Hooks {
void SetApp(CTalvaskerrProApp* app)
{
    // One object fills all three roles, and passing nullptr clears all three.
    SetRecentFiles(app);
    SetAppSettings(app);
    SetAppServices(app);
}
}  // namespace Hooks
