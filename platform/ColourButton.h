#pragma once
// A button that shows a colour and drops down a colour picker: an
// "Automatic" entry standing for a given colour, a grid of standard colours
// in a number of columns, and an "Other..." entry that opens the colour
// dialog. Whoever owns it hears of every choice.

#include <QColor>
#include <QPushButton>

#include <functional>
#include <vector>

class QMenu;

class ColourButton : public QPushButton {
public:
    explicit ColourButton(const QString& text, QWidget* parent = nullptr);

    void SetAutomaticColour(const QColor& colour, const QString& label = QStringLiteral("Automatic"));
    void EnableOtherButton(const QString& label = QStringLiteral("Other..."));
    void SetColumnsNumber(int columns);
    // Shows the colour as chosen; an invalid colour shows Automatic.
    void SetColour(const QColor& colour);

    // The chosen colour; invalid while Automatic is chosen.
    QColor GetColour() const { return m_colour; }
    QColor GetAutomaticColour() const { return m_automatic; }
    // The colour the button stands for: the chosen or the automatic one.
    QColor GetEffectiveColour() const { return m_colour.isValid() ? m_colour : m_automatic; }

    // The standard colours of the grid, row by row.
    static const std::vector<QColor>& StandardColours();

    // The choices a user makes in the picker.
    void ChooseColour(const QColor& colour);
    void ChooseAutomatic();
    // Runs the colour dialog from the shown colour; a colour is chosen on OK.
    void ChooseOther();

    std::function<void()> m_onChosen;

private:
    void RebuildMenu();
    void UpdateSwatch();

    QMenu* m_pMenu;
    QColor m_colour;
    QColor m_automatic = Qt::black;
    QString m_automaticLabel = QStringLiteral("Automatic");
    QString m_otherLabel;
    int m_nColumns = 8;
};
