#pragma once
// A ribbon edit box: label and a text field of a given width. Its command
// runs when the user has finished editing (Enter or leaving the field).

#include "app/RibbonElement.h"

class QLineEdit;

class RibbonEdit : public RibbonElement {
public:
    RibbonEdit(int id, int width, const QString& label = QString());

    void SetEditText(const QString& text);
    QString GetEditText() const;
    int GetWidth() const { return m_nWidth; }
    // The field grows, never shrinks, to show this text whole in its font
    // (the widest value it is meant to hold).
    void SetWidestText(const QString& text);
    QLineEdit* GetLineEdit() const { return m_pEdit; }
    bool IsLarge() const override { return false; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void FitWidth();

    int m_nWidth;
    QString m_strWidest;
    QLineEdit* m_pEdit;
};
