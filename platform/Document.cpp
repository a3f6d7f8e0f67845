/*
 * Implements the document's file life cycle. OnOpenDocument reads the whole file into memory
 * through InputFile and hands a buffer to the subclass's ReadContents. OnSaveDocument writes
 * through AtomicFile and commits only after WriteContents returns. DoSave, DoFileSave and
 * SaveModified build the save, save-as and close prompts on top of these. Each failure becomes a
 * message box here and is answered with false, so callers only learn whether it worked.
 */
#include "platform/Document.h"

#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/InputFile.h"
#include "platform/RecentFilesHook.h"
#include "platform/Ui.h"

#include <QBuffer>
#include <QDir>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include <exception>
#include <new>

namespace {
// Shared by every document of the process and never reset: with name N the first untitled document
// is N1, the next N2, even after N1 has closed.
int g_untitledCount = 0;

// The wait cursor for the length of a scope, when there is a screen.
class WaitCursor {
public:
    WaitCursor()
    {
        // Without a QGuiApplication (qGuiApp null) the cursor is left alone; the destructor tests
        // the same condition, so a restore only follows a set.
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::restoreOverrideCursor();
    }
    // Not copyable, so each set is restored exactly once.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void ReportFileError(const QString& text)
{
    Ui::Get().AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// A reason in words ("no such file") as a sentence of a message.
QString Sentence(const QString& reason)
{
    // "no such file" becomes "No such file."; an empty reason stays empty, so the message gets no
    // lone dot.
    return reason.isEmpty() ? reason : reason.left(1).toUpper() + reason.mid(1) + QLatin1Char('.');
}
}  // namespace

Document::Document(const QString& name) : m_name(name)
{
}

Document::~Document() = default;

void Document::SetPathName(const QString& path, bool addToRecentFiles)
{
    // Stored absolute, so a relative name is resolved against the current folder once, and
    // FindOpenDocument compares full paths.
    m_pathName = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(m_pathName).fileName());
    // An empty path is never added to the recent files.
    if (addToRecentFiles && !m_pathName.isEmpty())
        Hooks::RecentFiles().AddToRecentFileList(m_pathName);
}

void Document::SetTitle(const QString& title)
{
    // The flag is cleared even when the title is unchanged; SetDefaultTitle sets it again after
    // its call.
    m_defaultTitle = false;
    // The observer hears only real changes.
    if (title == m_title)
        return;
    m_title = title;
    if (m_titleObserver)
        m_titleObserver(*this);
}

void Document::SetDefaultTitle()
{
    // Pre-increment: the first untitled title ends in 1.
    SetTitle(m_name + QString::number(++g_untitledCount));
    m_defaultTitle = true;
}

bool Document::OnNewDocument()
{
    DeleteContents();
    // Cleared directly rather than through SetPathName, so neither the recent list nor the title
    // is touched before SetDefaultTitle.
    m_pathName.clear();
    SetDefaultTitle();
    m_modified = false;
    return true;
}

QString Document::OpenErrorText(const QString& path, const QString& reason)
{
    return QStringLiteral("The file %1 could not be opened.\n\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString Document::DamagedFileText(const QString& path, const QString& reason)
{
    return OpenErrorText(path, QStringLiteral("It is damaged or is not a file of this kind (%1).").arg(reason));
}

QString Document::SaveErrorText(const QString& path, const QString& reason)
{
    return QStringLiteral("The file %1 could not be saved. Nothing on disk was changed.\n\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

bool Document::OnOpenDocument(const QString& path)
{
    // Read whole first: the archive then takes its values from memory.
    InputFile file = InputFile::Read(path);
    // A refused file (not a file of this kind) gets the damaged-file text with the reason as is;
    // any other failure gets the reason turned into a sentence.
    if (!file) {
        ReportFileError(file.Refused() ? DamagedFileText(path, file.Reason())
                                       : OpenErrorText(path, Sentence(file.Reason())));
        return false;
    }
    QByteArray bytes = file.TakeBytes();
    // The buffer reads from bytes, which is declared before it and so outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        ReadContents(buffer);
    } catch (const ArchiveException& e) {
        ReportFileError(DamagedFileText(path, QString::fromLocal8Bit(e.what())));
        return false;
    } catch (const std::bad_alloc&) {
        ReportFileError(OpenErrorText(path, QStringLiteral("There is not enough memory to open it.")));
        return false;
    } catch (const std::exception& e) {
        ReportFileError(OpenErrorText(path, QString::fromLocal8Bit(e.what())));
        return false;
    }
    // Path, title and modified flag change only after a complete read, so a failed open leaves the
    // document as it was.
    SetPathName(path);
    m_modified = false;
    return true;
}

bool Document::OnSaveDocument(const QString& path)
{
    AtomicFile file(path);
    if (!file.Open()) {
        ReportFileError(SaveErrorText(path, file.ErrorString()));
        return false;
    }
    try {
        WriteContents(file.Device());
    } catch (const std::exception& e) {
        ReportFileError(SaveErrorText(path, QString::fromLocal8Bit(e.what())));
        return false;
    }
    if (!file.Commit()) {
        ReportFileError(SaveErrorText(path, file.ErrorString()));
        return false;
    }
    // Only cleared after the commit succeeded; the path is not changed here, DoSave does that.
    m_modified = false;
    return true;
}

bool Document::DoSave(const QString& path, bool replace)
{
    QString newName = path;
    if (newName.isEmpty()) {
        const QString extension = DefaultExtension();
        // The current path is proposed; an untitled document proposes its title instead when
        // replacing.
        newName = m_pathName;
        if (replace && newName.isEmpty()) {
            // The title up to the first character that cannot be in a name.
            newName = SaveTitle();
            // Cuts at the first ':', '/' or '\\': a title "Part 1/2" with extension ".tqb"
            // proposes "Part 1.tqb".
            const qsizetype cut = newName.indexOf(QRegularExpression(QStringLiteral("[:/\\\\]")));
            if (cut >= 0)
                newName.truncate(cut);
            newName += extension;
        }
        // Cancelling the name prompt writes nothing.
        if (!PromptSaveFileName(extension, newName))
            return false;
    }
    {
        // Scoped so the cursor is restored before the path and title change.
        WaitCursor wait;
        // Saving is atomic: a failure has already been reported and left any
        // old file whole, so there is nothing to clean up.
        if (!OnSaveDocument(newName))
            return false;
    }
    // Without replace (a copy) the file is written but the path, title and recent list stay.
    if (replace)
        SetPathName(newName);
    return true;
}

bool Document::DoFileSave()
{
    const QFileInfo info(m_pathName);
    // An existing read-only file leads to the name prompt proposing its own path; a path whose
    // file has disappeared is saved to directly.
    if (m_pathName.isEmpty() || (info.exists() && !info.isWritable()))
        return DoSave(QString());
    return DoSave(m_pathName);
}

bool Document::SaveModified()
{
    // Unmodified documents close without asking.
    if (!m_modified)
        return true;
    const QString name = m_pathName.isEmpty() ? m_title : QFileInfo(m_pathName).fileName();
    switch (Ui::Get().AppMessageBox(QStringLiteral("Save changes to %1?").arg(name),
                                    MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        // A failed or cancelled save answers false, which cancels the close.
        return DoFileSave();
    case IDNO:
        return true;
    // Cancel and any other answer keep the document open.
    default:
        return false;
    }
}
