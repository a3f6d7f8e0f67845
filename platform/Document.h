#pragma once
// A document kept in a file: its path, its title ("<name><n>" while untitled),
// the modified flag, and opening, saving and closing as the desktop expects.
// Opening reads into a new state and keeps it only when the whole file read
// well, so a bad file leaves the document as it was. Saving writes a
// temporary file beside the target and replaces the target only when every
// byte is written, so a failed save leaves the old file as it was. Failures
// are reported to the user through the ui.

#include <QString>

#include <functional>

class QIODevice;

class Document {
public:
    // name: what untitled documents are called before their number.
    explicit Document(const QString& name);
    virtual ~Document();

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const QString& GetPathName() const { return m_pathName; }
    // Stores the path and titles the document after the file.
    virtual void SetPathName(const QString& path, bool addToRecentFiles = true);
    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title);
    // The next untitled title: the name followed by a running number.
    void SetDefaultTitle();
    // The title is still the untitled one SetDefaultTitle gave.
    bool HasDefaultTitle() const { return m_defaultTitle; }
    // Told whenever the title changes (a save under a new name, a template
    // opened untitled), so that the windows showing the document follow.
    void SetTitleObserver(std::function<void(Document&)> observer) { m_titleObserver = std::move(observer); }

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    // Empties the document and titles it untitled.
    virtual bool OnNewDocument();
    // Reads the file; on success the path is the file's and the document is
    // unmodified. On failure the user is told why and nothing changes.
    virtual bool OnOpenDocument(const QString& path);
    // Writes the file atomically; on success the document is unmodified.
    virtual bool OnSaveDocument(const QString& path);
    // Whether the document may close now (the owner then destroys it).
    virtual bool OnCloseDocument() { return true; }

    // Save to path, or (empty path) ask for a name first; replace makes the
    // name the document's path. False when cancelled or failed.
    virtual bool DoSave(const QString& path, bool replace = true);
    // The Save command: asks for a name when there is none yet.
    bool DoFileSave();
    // Before closing: offers to save a modified document. False cancels.
    virtual bool SaveModified();

    // Message texts, for tests and callers that report alike.
    static QString OpenErrorText(const QString& path, const QString& reason);
    static QString SaveErrorText(const QString& path, const QString& reason);
    // The message of a file that is damaged or no file of this kind at all
    // (a folder, a pipe, one far too large); reason says what was found.
    static QString DamagedFileText(const QString& path, const QString& reason);

protected:
    virtual void DeleteContents() {}
    // Reads the whole document; throws (an ArchiveException or any
    // std::exception) on bad data, and then must leave the document unchanged.
    virtual void ReadContents(QIODevice& device) = 0;
    // Writes the whole document; throws on failure.
    virtual void WriteContents(QIODevice& device) = 0;
    // The extension proposed to a new name, with its dot (".tqb").
    virtual QString DefaultExtension() const = 0;
    // What the first save of a document without a file proposes to call
    // it (before the extension): its title.
    virtual QString SaveTitle() const { return m_title; }
    // Asks for a file name to save under; name is the proposal in, the choice out.
    virtual bool PromptSaveFileName(const QString& defaultExtension, QString& name) = 0;

private:
    QString m_name;
    QString m_pathName;
    QString m_title;
    bool m_defaultTitle = false;
    bool m_modified = false;
    std::function<void(Document&)> m_titleObserver;
};
