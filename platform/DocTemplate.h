#pragma once
// The program's one kind of document with the list of its open documents:
// opening a file (or bringing it forward when it is open already), making a
// new untitled document, and closing. Each open document gets its window from
// the frame host; without a host documents live without windows.
//
// The description holds seven fields separated by "\n": window title,
// document name, new-file name, filter name, extension, file type id and file
// type name.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Document;
class DocFrameHost;

class DocTemplate {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;

    DocTemplate(const QString& description, DocumentFactory factory);
    ~DocTemplate();
    DocTemplate(const DocTemplate&) = delete;
    DocTemplate& operator=(const DocTemplate&) = delete;

    QString GetDocString(DocStringIndex index) const;
    void SetFrameHost(DocFrameHost* host) { m_host = host; }

    // An empty path makes a new untitled document. A path of a document
    // already open brings that one forward. Null when the document could not
    // be made or read (the reader has told the user why).
    Document* OpenDocumentFile(const QString& path);
    Document* FindOpenDocument(const QString& path) const;

    // Forgets and destroys an open document (its frame is closing).
    void RemoveDocument(Document* document);
    const std::vector<std::unique_ptr<Document>>& Documents() const { return m_documents; }

private:
    Document* Adopt(std::unique_ptr<Document> document);

    QStringList m_strings;
    DocumentFactory m_factory;
    DocFrameHost* m_host = nullptr;
    std::vector<std::unique_ptr<Document>> m_documents;
};
