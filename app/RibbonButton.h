#pragma once
// A ribbon button: its command, label and images. With a large image it
// fills a whole panel column (32 pixel picture, text below), otherwise it is
// a small row (16 pixel picture, text beside). Sub-items make it a drop-down:
// a split button when it has a command of its own (clicking the face runs
// it), a plain drop-down otherwise. Labels among the sub-items show as
// headings; buttons with their description always shown show it under the
// title. Check marks come from the update pass only.

#include "app/RibbonElement.h"

class QMenu;
class QToolButton;

class RibbonButton : public RibbonElement {
public:
    RibbonButton(int id, const QString& label, int smallImage = -1, int largeImage = -1,
                 bool alwaysShowDescription = false);

    // A picture of its own instead of the category's images (the Help button).
    void SetIcon(const QImage& icon);
    // The drop-down opens to the left of the button's right edge.
    void SetRightAlignedMenu(bool on = true) { m_bRightAligned = on; }
    bool IsRightAlignedMenu() const { return m_bRightAligned; }
    // The key tip of the drop-down part of a split button.
    void SetMenuKeys(const QString& keys) { m_strMenuKeys = keys; }
    QString GetMenuKeys() const { return m_strMenuKeys; }
    // Shows the button as it appears in the tab row or quick-access row:
    // small, no text when it has none.
    void SetCompact(bool on = true);
    // A large picture with the text beside it (the main panel's commands).
    void SetTextBeside(bool on = true);

    bool IsLarge() const override;
    void ApplyCmdUI(const CmdUI& cmdUI) override;
    void RefreshImages() override;

    QToolButton* GetToolButton() const { return m_pButton; }
    // Fills a drop-down with the sub-items in their current states.
    void FillMenu(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    RibbonButton(Kind kind, int id, const QString& label, int smallImage, int largeImage);
    virtual void OnClicked();

private:
    void Setup();
    void ShowMenu();

    QToolButton* m_pButton = nullptr;
    QImage m_icon;
    bool m_bRightAligned = false;
    QString m_strMenuKeys;
    bool m_bCompact = false;
    bool m_bTextBeside = false;
};
