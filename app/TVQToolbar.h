#pragma once
// The holder of the four movement palettes (Notes, Doublings, Embellishments,
// Piobaireachd). It is never shown: the main frame loads the palettes into it
// from the movement definitions in the registry store and builds its ribbon
// galleries from the button list and the images it fills.
//
// The button list holds all palettes one after the other, each in the order
// of its buttons' slots; a position in it is the combined button index that
// the galleries and the view's insert commands use. Every button has a name
// and a template object to insert copies of: no slot is ever empty.

#include "platform/RegKey.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CNoteBase;
class QObject;
class QPainter;
class QRect;
class ToolbarImages;

class CTVQToolbar {
public:
    struct ButtonInfo {
        QString m_strName;                       // the movement key's name
        uint32_t m_nRunningNumber = 0;           // order in which the movement keys were opened
        std::unique_ptr<CNoteBase> m_pTemplate;  // owned by the holder
    };

    // Empty; the running-number counter starts again at 0.
    CTVQToolbar();
    virtual ~CTVQToolbar();
    CTVQToolbar(const CTVQToolbar&) = delete;
    CTVQToolbar& operator=(const CTVQToolbar&) = delete;

    // Loads the palette of that name (compared case-sensitively) from the
    // store's movement root: appends its buttons and fills the images, drawn
    // for "Notes", from the stored strip for its button count otherwise.
    // With no root or no such palette nothing is loaded.
    void LoadPalette(QObject* owner, const QString& paletteName, ToolbarImages* images);
    // Reads the movements of the palette key just found and appends their
    // buttons in slot order; answers how many. A movement key that cannot be
    // opened, lacks a numeric "ToolbarIndex", takes a slot another movement of
    // the palette took first, or defines a movement without notes gets no
    // button: the palette closes up over it.
    int LoadMovements();
    // Draws the pictures of the last count buttons into the palette's images.
    void DrawButtonImages(int count);
    // Loads the stored strip for a palette of count buttons into the
    // palette's images; for a count that has none, the palette gets none.
    void LoadButtonBitmaps(int count);
    // The stored strip of a palette of count buttons (a resource path), or an
    // empty string: 7 -> 359, 24 -> 361, 36 -> 363, 40 -> 362.
    static QString ButtonBitmapFor(int count);

    // The background fill of a toolbar window: the button face colour. The
    // holder never becomes a window, so nothing calls it.
    virtual void FillBackground(QPainter& painter, const QRect& rect);

    // Read directly by the galleries and the view: the combined button list.
    std::vector<ButtonInfo> m_buttons;
    ToolbarImages* m_pImages = nullptr;  // of the palette being loaded; not owned
    QObject* m_pOwner = nullptr;         // the window that asked; kept, not used
    RegKey m_paletteKey;                 // the last palette found
    uint32_t m_nPaletteToolbarIndex = 0;
    uint32_t m_nPaletteMenuButtonIndex = 0;

    // The running-number counter: every movement key opened advances it, all
    // palettes of all holders counting on from where the last stopped; a new
    // holder sets it to 0.
    static inline uint32_t s_nMovementCounter = 0;
};
