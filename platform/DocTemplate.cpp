/*
 * Keeps the open documents of one kind, owned by the template's vector, and connects each one to
 * the frame host. OpenDocumentFile first looks for a document already open on the path, otherwise
 * asks the factory for a fresh document, lets it read the file or start untitled, and hands it to
 * Adopt. Adopt routes title changes to the host and asks the host for a frame. A document whose
 * frame cannot be made is removed and destroyed at once.
 */
#include "platform/DocTemplate.h"

#include "platform/DocFrameHost.h"
#include "platform/Document.h"

#include <QFileInfo>
#include <QStringList>

namespace {
// Two names of one file: the same file when both exist, else the same
// absolute path.
bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo left(a), right(b);
    const QString canonicalLeft = left.canonicalFilePath(), canonicalRight = right.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so a deleted or not yet written
    // file falls back to comparing absolute paths, which resolve no links.
    if (!canonicalLeft.isEmpty() && !canonicalRight.isEmpty())
        return canonicalLeft == canonicalRight;
    return left.absoluteFilePath() == right.absoluteFilePath();
}
}  // namespace

// A description with fewer than seven fields leaves the missing ones for GetDocString to answer as
// empty strings.
DocTemplate::DocTemplate(const QString& description, DocumentFactory factory)
    : m_strings(description.split(QLatin1Char('\n'))), m_factory(std::move(factory))
{
}

DocTemplate::~DocTemplate() = default;

QString DocTemplate::GetDocString(DocStringIndex index) const
{
    return index < m_strings.size() ? m_strings[index] : QString();
}

Document* DocTemplate::FindOpenDocument(const QString& path) const
{
    // Untitled documents have no path and are skipped, so they never match.
    for (const auto& document : m_documents)
        if (!document->GetPathName().isEmpty() && SameFile(document->GetPathName(), path))
            return document.get();
    return nullptr;
}

Document* DocTemplate::OpenDocumentFile(const QString& path)
{
    // An empty path skips the lookup, so each request for a new document makes another one.
    if (!path.isEmpty()) {
        if (Document* open = FindOpenDocument(path)) {
            if (m_host)
                m_host->ActivateDocFrame(*open);
            return open;
        }
    }
    // Reading refuses a folder, pipe or device, and a file far too large, by itself.
    std::unique_ptr<Document> document = m_factory ? m_factory() : nullptr;
    // Without a factory, or when it yields nothing, the answer is null and no message is shown.
    if (!document)
        return nullptr;
    const bool ready = path.isEmpty() ? document->OnNewDocument() : document->OnOpenDocument(path);
    // The unique_ptr destroys the rejected document here; the reader has already reported why.
    if (!ready)
        return nullptr;
    return Adopt(std::move(document));
}

Document* DocTemplate::Adopt(std::unique_ptr<Document> document)
{
    Document* adopted = document.get();
    // The host is read at each title change, not captured, so a host set later still hears of it.
    adopted->SetTitleObserver([this](Document& changed) {
        if (m_host)
            m_host->OnDocumentTitleChanged(changed);
    });
    // Listed before the frame is asked for, so Documents() already includes the document during
    // CreateDocFrame.
    m_documents.push_back(std::move(document));
    if (m_host && !m_host->CreateDocFrame(*adopted)) {
        RemoveDocument(adopted);
        return nullptr;
    }
    return adopted;
}

void DocTemplate::RemoveDocument(Document* document)
{
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        if (it->get() == document) {
            // Moved out first so the document is destroyed only after it is off the list; the
            // return is needed because erase invalidates the iterator.
            std::unique_ptr<Document> going = std::move(*it);
            m_documents.erase(it);
            return;
        }
    }
}
