#pragma once
// A window of an open score document inside the main frame: it holds a
// score view of the document and carries the commands of the view and the
// document along the command route. A document may show in several windows
// (New Window). Closing its last window offers to save a modified document
// and is refused while the document may not close (sound playing); once
// that window is gone the document is closed too. Close closes the document
// with all its windows.

#include "document/CommandIds.h"
#include "platform/CommandTarget.h"

#include <QMdiSubWindow>

#include <functional>

class CTalvaskerrProDoc;
class CTalvaskerrProView;
class Document;

class CChildFrame : public QMdiSubWindow, public CommandTarget {
public:
    // What the frame asks of the main frame about its document's windows.
    struct Host {
        // The other windows of the document that are not closing.
        std::function<int(const CChildFrame&)> otherWindows;
        // The document's Close command: closes it with all its windows.
        std::function<void(CTalvaskerrProDoc&)> closeDocument;
        // Told once the frame and its view are gone.
        std::function<void(CChildFrame&)> closed;
    };

    CChildFrame(CTalvaskerrProDoc& document, Host host, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CTalvaskerrProView* GetActiveView() const { return m_pView; }
    CTalvaskerrProDoc& GetDocument() const { return m_document; }
    // The document's title, numbered ("Reel.tqb:2") while it shows in
    // more than one window.
    void UpdateFrameTitle(int number = 0);
    // The frame has agreed to close and waits to be destroyed.
    bool IsClosing() const { return m_bClosing; }
    // Closes without asking about the document (its Close has asked).
    void CloseWithoutAsking();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CTalvaskerrProDoc& m_document;
    CTalvaskerrProView* m_pView;  // a child widget
    Host m_host;
    bool m_bClosing = false;
    bool m_bAsked = false;
};
