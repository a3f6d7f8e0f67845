#pragma once
// The program's main window: the ribbon with its application button and
// panel images, the movement palettes and the ribbon elements that other
// parts of the program read and set (tempo, instrument, part, the palette
// galleries with their item counts).
//
// The ribbon is an embedded widget: the window that shows it must hand it
// back (setParent(nullptr)) before that window is destroyed.

#include "app/AppMainFrame.h"
#include "app/RibbonApplicationButton.h"
#include "app/RibbonBar.h"
#include "app/TVQToolbar.h"
#include "app/ToolbarImages.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>

class RibbonCategory;
class RibbonComboBox;
class RibbonEdit;
class RibbonGallery;
class RibbonPanel;
class RibbonSlider;

class CMainFrame : public AppMainFrame {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Lays out the whole ribbon; called once while the frame is created.
    void BuildRibbon();
    void BuildMainPanel();
    void BuildInsertCategory();
    void BuildEditCategory();
    void BuildPlayCategory();
    void BuildToolsCategory();
    void BuildDesktopCategory();

    // A bitmap resource by its number (":/bitmaps/<n>.png"); replaceable for tests.
    static QImage LoadBitmap(int id);
    static inline std::function<QImage(int)> s_bitmapLoader;

    RibbonBar m_wndRibbonBar;
    RibbonApplicationButton m_MainButton;
    ToolbarImages m_PanelImages;  // 16 x 16 panel icons

    std::unique_ptr<CTVQToolbar> m_pPalettes;  // null until the ribbon is built
    // Ribbon elements, owned by the ribbon.
    RibbonEdit* m_pTempoEdit = nullptr;
    RibbonSlider* m_pTempoSlider = nullptr;
    RibbonGallery* m_pInstrumentGallery = nullptr;
    RibbonComboBox* m_pPartCombo = nullptr;
    RibbonGallery* m_pNotesGallery = nullptr;
    RibbonGallery* m_pDoublingsGallery = nullptr;
    RibbonGallery* m_pEmbellishmentsGallery = nullptr;
    RibbonGallery* m_pPiobaireachdGallery = nullptr;

    // The Insert category's own images come first in its large images, the
    // palettes' item pictures after them; the four counts divide the
    // palettes' combined button list.
    int m_nInsertImageCount = 0;
    int m_nNotesCount = 0;
    int m_nDoublingsCount = 0;
    int m_nEmbellishmentsCount = 0;
    int m_nPiobaireachdCount = 0;

    // Index = instrument number.
    QStringList m_arrInstrumentNames;

private:
    // One palette's gallery in the Notation panel; total is the number of
    // buttons of the palettes before it, count receives its own.
    RibbonGallery* AddPaletteGallery(RibbonCategory* category, RibbonPanel* panel, int id, const QString& name,
                                     int image, int iconsInRow, int selected, const QString& prompt, int total,
                                     int& count);
};
