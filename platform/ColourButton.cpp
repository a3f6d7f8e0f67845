/*
 * Keeps the button's icon and drop-down menu in step with its colours. Changing the automatic
 * colour, the column count or the Other label rebuilds the whole menu, and changing a colour
 * repaints the swatch icon. Every pick goes through ChooseColour, which stores the colour and then
 * calls m_onChosen. That includes the Automatic entry, a grid cell and the colour dialog.
 */
#include "platform/ColourButton.h"

#include "platform/ColourDialog.h"
#include "platform/Ui.h"

#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

namespace {
constexpr int kSwatch = 16;

QIcon SwatchIcon(const QColor& colour)
{
    QPixmap picture(kSwatch, kSwatch);
    picture.fill(colour);
    QPainter painter(&picture);
    painter.setPen(Qt::gray);
    // With a one-pixel pen, a rectangle from 0 to 15 outlines the last column and row of the
    // 16-pixel picture. The grey edge shows the bounds of colours near the menu's background.
    painter.drawRect(0, 0, kSwatch - 1, kSwatch - 1);
    return QIcon(picture);
}
}  // namespace

ColourButton::ColourButton(const QString& text, QWidget* parent) : QPushButton(text, parent), m_pMenu(new QMenu(this))
{
    setMenu(m_pMenu);
    RebuildMenu();
    UpdateSwatch();
}

const std::vector<QColor>& ColourButton::StandardColours()
{
    static const std::vector<QColor> colours = [] {
        std::vector<QColor> list;
        // A row of greys from white to black, then ten hues in three shades.
        const int hues[] = {0, 30, 60, 90, 120, 160, 200, 230, 270, 310};
        // Greys use value 255 - i*255/9, which runs 255, 227, 199 and so on down to 0 at i = 9.
        for (int i = 0; i < 10; ++i)
            list.push_back(QColor::fromHsv(0, 0, 255 - i * 255 / 9));
        for (int value : {255, 200, 140})
            for (int hue : hues)
                list.push_back(QColor::fromHsv(hue, value == 255 ? 120 : 255, value));
        return list;
    }();
    return colours;
}

void ColourButton::SetAutomaticColour(const QColor& colour, const QString& label)
{
    m_automatic = colour;
    m_automaticLabel = label;
    RebuildMenu();
    UpdateSwatch();
}

void ColourButton::EnableOtherButton(const QString& label)
{
    m_otherLabel = label;
    RebuildMenu();
}

void ColourButton::SetColumnsNumber(int columns)
{
    // The count is held to at least one, because the grid placement divides by it.
    m_nColumns = std::max(columns, 1);
    RebuildMenu();
}

void ColourButton::SetColour(const QColor& colour)
{
    m_colour = colour;
    UpdateSwatch();
}

void ColourButton::ChooseColour(const QColor& colour)
{
    SetColour(colour);
    if (m_onChosen)
        m_onChosen();
}

void ColourButton::ChooseAutomatic()
{
    // An invalid colour stands for Automatic, and GetEffectiveColour then answers m_automatic.
    ChooseColour(QColor());
}

void ColourButton::ChooseOther()
{
    ColourDialog dialog;
    dialog.m_colour = GetEffectiveColour();
    // The dialog starts from the shown colour. Cancel or an invalid answer leaves the choice as it
    // was and does not call m_onChosen.
    if (dialog.DoModal() == IDOK && dialog.m_colour.isValid())
        ChooseColour(dialog.m_colour);
}

void ColourButton::UpdateSwatch()
{
    setIcon(SwatchIcon(GetEffectiveColour()));
}

void ColourButton::RebuildMenu()
{
    m_pMenu->clear();
    m_pMenu->addAction(SwatchIcon(m_automatic), m_automaticLabel, this, [this] { ChooseAutomatic(); });

    auto* grid = new QWidget(m_pMenu);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);
    const std::vector<QColor>& colours = StandardColours();
    for (size_t i = 0; i < colours.size(); ++i) {
        auto* cell = new QToolButton(grid);
        cell->setIcon(SwatchIcon(colours[i]));
        cell->setAutoRaise(true);
        cell->setToolTip(colours[i].name());
        const QColor colour = colours[i];
        // The colour is captured by value, so each cell keeps its own. The menu is closed by hand
        // before the choice is made.
        connect(cell, &QToolButton::clicked, this, [this, colour] {
            m_pMenu->close();
            ChooseColour(colour);
        });
        // Cells fill row by row: with 8 columns, colour 10 goes to row 1, column 2.
        layout->addWidget(cell, int(i) / m_nColumns, int(i) % m_nColumns);
    }
    auto* action = new QWidgetAction(m_pMenu);
    action->setDefaultWidget(grid);
    m_pMenu->addAction(action);

    if (!m_otherLabel.isEmpty())
        m_pMenu->addAction(m_otherLabel, this, [this] { ChooseOther(); });
}
