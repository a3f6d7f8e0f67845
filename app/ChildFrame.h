#pragma once
// The window of one open score document inside the main frame: it holds the
// document's score view and carries the commands of the view and the
// document along the command route. Closing it offers to save a modified
// document and is refused while the document may not close (sound playing);
// once it is gone the document is closed too.

#include "platform/CommandTarget.h"

#include <QMdiSubWindow>

#include <functional>

class CTalvaskerrProDoc;
class CTalvaskerrProView;
class Document;

class CChildFrame : public QMdiSubWindow, public CommandTarget {
public:
    // Command ids of the document and the view carried here.
    static constexpr int ID_FILE_SAVE = 57603;
    static constexpr int ID_FILE_SAVE_AS = 57604;
    static constexpr int ID_FILE_PAGE_SETUP = 57605;
    static constexpr int ID_FILE_PRINT = 57607;
    static constexpr int ID_FILE_PRINT_DIRECT = 57608;
    static constexpr int ID_FILE_PRINT_PREVIEW = 57609;

    // closed: told once the frame and its view are gone, to close the document.
    CChildFrame(CTalvaskerrProDoc& document, std::function<void(Document&)> closed, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CTalvaskerrProView* GetActiveView() const { return m_pView; }
    CTalvaskerrProDoc& GetDocument() const { return m_document; }
    void UpdateFrameTitle();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CTalvaskerrProDoc& m_document;
    CTalvaskerrProView* m_pView;  // a child widget
    std::function<void(Document&)> m_closed;
};
