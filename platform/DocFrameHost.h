#pragma once
// Where open documents get their windows: the main frame makes a child frame
// with a view for a document and brings an existing one to the front.

class Document;

class DocFrameHost {
public:
    virtual ~DocFrameHost() = default;
    // Makes and shows a child frame with a view on the document; false when
    // it cannot (the document is then closed again).
    virtual bool CreateDocFrame(Document& document) = 0;
    virtual void ActivateDocFrame(Document& document) = 0;
    // The document's title changed: its frames show the new one.
    virtual void OnDocumentTitleChanged(Document& /*document*/) {}
};
