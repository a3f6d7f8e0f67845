#pragma once
// What the application needs of its main frame. The main frame derives from
// this and replaces the members it implements; the defaults do nothing, so the
// application's start-up, settings and commands work with any frame.
//
// m_strImportPath: a version-2 or BWW/BMW file waiting to be imported into
// the next new document. m_bAutoZoom: open tunes zoomed to the page width
// (the "Autozoom" setting).

#include "document/MainFrameHook.h"
#include "model/PaletteHook.h"
#include "model/ScoreViewsHook.h"
#include "platform/CommandRouter.h"
#include "platform/DocFrameHost.h"
#include "playback/PlayerHook.h"

#include <QString>

#include <functional>
#include <utility>

class Document;

class AppMainFrame : public MainFrameHook,
                     public ScoreViewsHook,
                     public PlayerHook,
                     public PaletteHook,
                     public DocFrameHost {
public:
    // Creates the frame's window with its ribbon and status bar; false when it
    // cannot (start-up then ends).
    virtual bool LoadFrame() { return true; }
    virtual void ShowMaximized() {}
    // Files dropped on the window are handed to open.
    virtual void DragAcceptFiles(std::function<void(const QString&)> /*open*/) {}
    // Offers the quick-start dialog shortly, once no document is active.
    virtual void StartQuickStartTimer() {}
    // The document of the active child frame; null when none.
    virtual Document* GetActiveDocument() const { return nullptr; }
    // The command targets before the application: the active view, its
    // document, the active child frame and the main frame.
    virtual CommandRouter::Route CommandRoute() { return {}; }

    // A document's title changed: its frames show the new one.
    virtual void UpdateFrameTitles(Document& /*document*/) {}

    QString GetImportPath() const override { return m_strImportPath; }
    QString TakeImportPath() override { return std::exchange(m_strImportPath, QString()); }
    bool IsAutoZoom() const override { return m_bAutoZoom; }

    // DocFrameHost: without a frame of its own a document lives without a window.
    bool CreateDocFrame(Document&) override { return true; }
    void ActivateDocFrame(Document&) override {}
    void OnDocumentTitleChanged(Document& document) override { UpdateFrameTitles(document); }

    QString m_strImportPath;
    bool m_bAutoZoom = true;
};
