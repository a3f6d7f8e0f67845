#pragma once
// The program's window until the main frame with its ribbon and status bar
// takes its place: a top-level window whose tabs hold the open documents'
// child frames, a File and a Help menu with the commands along the command
// route, files dropped on it opened, and the settings saved as it closes.

#include "app/AppMainFrame.h"

#include <QPointer>

#include <memory>
#include <vector>

class CChildFrame;
class CTalvaskerrProApp;
class CTalvaskerrProView;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;

class PlainMainFrame : public AppMainFrame {
public:
    explicit PlainMainFrame(CTalvaskerrProApp& app);
    ~PlainMainFrame() override;

    bool LoadFrame() override;
    void ShowMaximized() override;
    void DragAcceptFiles(std::function<void(const QString&)> open) override;
    Document* GetActiveDocument() const override;
    CommandRouter::Route CommandRoute() override;
    void UpdateFrameTitles(Document& document) override;
    bool CreateDocFrame(Document& document) override;
    void ActivateDocFrame(Document& document) override;

    QMainWindow* Window() const;
    CChildFrame* GetActiveFrame() const;
    std::vector<CChildFrame*> Frames() const;

private:
    class MainWindow;
    void BuildMenus();
    void AddRecentFilesMenu();
    void OnSubWindowActivated(QMdiSubWindow* window);

    CTalvaskerrProApp& m_app;
    std::unique_ptr<MainWindow> m_window;
    QMdiArea* m_pMdiArea = nullptr;
    QPointer<CTalvaskerrProView> m_pActiveView;
};
