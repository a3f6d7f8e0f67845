#pragma once
// The application button at the left end of the tab row: a picture, a key tip
// and a tooltip; clicking it opens the main panel.

#include <QImage>
#include <QString>

class RibbonApplicationButton {
public:
    void SetImage(const QImage& image) { m_image = image; }
    QImage GetImage() const { return m_image; }
    // "\nf": no text, key tip "f".
    void SetText(const QString& label);
    QString GetText() const { return m_strText; }
    QString GetKeys() const { return m_strKeys; }
    void SetToolTipText(const QString& tip) { m_strToolTip = tip; }
    QString GetToolTipText() const { return m_strToolTip; }

private:
    QImage m_image;
    QString m_strText;
    QString m_strKeys;
    QString m_strToolTip;
};
