// The main frame's ribbon: application button and main panel, the categories
// Insert, Edit, Play, Tools and Desktop, the Style and Help buttons and the
// quick-access row.

#include "app/MainFrame.h"
#include "app/RibbonButton.h"
#include "app/RibbonCategory.h"
#include "app/RibbonCheckBox.h"
#include "app/RibbonComboBox.h"
#include "app/RibbonEdit.h"
#include "app/RibbonGallery.h"
#include "app/RibbonLabel.h"
#include "app/RibbonMainPanel.h"
#include "app/RibbonMainPanelButton.h"
#include "app/RibbonPanel.h"
#include "app/RibbonSeparator.h"
#include "app/RibbonSlider.h"
#include "app/RibbonTable.h"
#include "document/CommandIds.h"
#include "platform/Ui.h"

#include <QPainter>

namespace {

// The picture of a palette item its palette has none for: an empty frame, so
// that item still has a place in the gallery and the item pictures after it
// keep their indexes.
QImage PlaceholderImage(QSize size)
{
    // The image is created transparent first, so only the frame shows and the palette item keeps a
    // place in the gallery without a picture of its own.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(160, 160, 160));
    // The rectangle is inset by 2 pixels at the top and left and 3 at the bottom and right,
    // leaving an empty margin around the grey frame.
    painter.drawRect(image.rect().adjusted(2, 2, -3, -3));
    return image;
}

}  // namespace

QImage CMainFrame::LoadBitmap(int id)
{
    // Tests set s_bitmapLoader to supply images; otherwise the numbered PNG is read from the
    // resources, and a missing resource gives a null QImage.
    if (s_bitmapLoader)
        return s_bitmapLoader(id);
    return QImage(QStringLiteral(":/bitmaps/%1.png").arg(id));
}

void CMainFrame::BuildRibbon()
{
    // The panel icons must be loaded before any category is built, because AddPanels takes each
    // panel's icon from m_PanelImages, and the Help button below takes image 0 from it.
    m_PanelImages.SetImageSize(QSize(16, 16));
    m_PanelImages.Load(LoadBitmap(113));

    BuildMainPanel();

    // Insert is built first and apart from the other categories, because it creates m_pPalettes
    // and sets m_nInsertImageCount and the palette counts that PaletteOf and ChoosePaletteItem
    // rely on.
    BuildInsertCategory();
    for (int category : {RibbonTable::Edit, RibbonTable::Play, RibbonTable::Tools, RibbonTable::Desktop})
        BuildCategory(category);

    // Id 0 and images -1 give a button with no command and no picture; only its sub-items carry
    // the look commands that OnApplicationLook handles.
    auto* style = new RibbonButton(0, QStringLiteral("Style"), -1, -1);
    style->SetRightAlignedMenu();
    style->SetPrompt(QStringLiteral("Choose one of the Office 2007 themes\nModify Visual Style"));
    style->AddSubItem(new RibbonButton(ID_VIEW_APPLOOK_OFF_2007_BLUE, QStringLiteral("Office 2007 (&Blue Style)")));
    style->AddSubItem(new RibbonButton(ID_VIEW_APPLOOK_OFF_2007_BLACK, QStringLiteral("Office 2007 (B&lack Style)")));
    style->AddSubItem(new RibbonButton(ID_VIEW_APPLOOK_OFF_2007_SILVER, QStringLiteral("Office 2007 (&Silver Style)")));
    style->AddSubItem(new RibbonButton(ID_VIEW_APPLOOK_OFF_2007_AQUA, QStringLiteral("Office 2007 (&Aqua Style)")));
    m_wndRibbonBar.AddToTabs(style);

    m_wndRibbonBar.SetQuickAccessCommands({ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT_DIRECT});

    auto* help = new RibbonButton(0, QStringLiteral("\na"), -1, -1);
    help->SetIcon(m_PanelImages.GetImage(0));
    help->SetRightAlignedMenu();
    auto* helpFile = new RibbonButton(ID_HELP_FILE, QStringLiteral("Help"));
    helpFile->SetPrompt(QStringLiteral("Open Help file\nHelp"));
    help->AddSubItem(helpFile);
    help->AddSubItem(new RibbonButton(ID_APP_ABOUT, QStringLiteral("About")));
    m_wndRibbonBar.AddToTabs(help);

    // The layout is recalculated once, after every category and tab button has been added.
    m_wndRibbonBar.RecalcLayout();
}

void CMainFrame::BuildMainPanel()
{
    m_MainButton.SetImage(LoadBitmap(112));
    m_MainButton.SetText(QStringLiteral("\nf"));
    m_MainButton.SetToolTipText(QString());
    m_wndRibbonBar.SetApplicationButton(&m_MainButton, QSize(45, 45));

    // The application button's menu panel uses bitmaps 115 and 114 as its two image strips; the
    // buttons' numbers index into those strips.
    RibbonMainPanel* panel = m_wndRibbonBar.AddMainCategory(QString(), LoadBitmap(115), LoadBitmap(114));
    panel->Add(new RibbonButton(ID_FILE_NEW, QStringLiteral("&New"), 0, 0));
    panel->Add(new RibbonButton(ID_FILE_OPEN, QStringLiteral("&Open..."), 1, 1));
    panel->Add(new RibbonButton(ID_FILE_SAVE, QStringLiteral("&Save"), 2, 2));
    panel->Add(new RibbonButton(ID_FILE_SAVE_AS, QStringLiteral("Save &As..."), 3, 3));
    panel->Add(new RibbonButton(ID_FILE_PAGE_SETUP, QStringLiteral("Page Setup..."), 14, 14));

    auto* print = new RibbonButton(ID_FILE_PRINT, QStringLiteral("Print\np"), 6, 6);
    print->SetMenuKeys(QStringLiteral("w"));
    print->AddSubItem(new RibbonLabel(QStringLiteral("Preview and print the document")));
    print->AddSubItem(new RibbonButton(ID_FILE_PRINT_DIRECT, QStringLiteral("&Quick Print"), 7, 7, true));
    print->AddSubItem(new RibbonButton(ID_FILE_PRINT_PREVIEW, QStringLiteral("Print Pre&view"), 8, 8, true));
    panel->Add(print);

    panel->Add(new RibbonSeparator(true));
    panel->Add(new RibbonButton(ID_FILE_CLOSE, QStringLiteral("&Close"), 9, 9));
    panel->AddRecentFilesList(QStringLiteral("Recent Documents"), 300);
    panel->AddToBottom(new RibbonMainPanelButton(ID_APP_EXIT, QStringLiteral("E&xit"), 15));
}

void CMainFrame::BuildInsertCategory()
{
    // Insert is built by hand rather than by BuildCategory, because its large image list must be
    // extended with the palette pictures.
    const RibbonTable::Category& table = RibbonTable::Categories()[RibbonTable::Insert];
    RibbonCategory* category = m_wndRibbonBar.AddCategory(QString::fromUtf8(table.name));

    ToolbarImages large;
    large.SetImageSize(QSize(32, 32));
    large.Load(LoadBitmap(table.largeStrip));
    // This count is the offset where the palettes' appended item pictures begin in the category's
    // large images.
    m_nInsertImageCount = large.GetCount();
    for (int i = 0; i < large.GetCount(); ++i)
        category->GetImages(true).AddImage(large.GetImage(i));

    ToolbarImages small;
    small.SetImageSize(QSize(16, 16));
    small.Load(LoadBitmap(table.smallStrip));
    // The small strip is used only when it has as many images as the large one; otherwise the
    // error message is shown, the category gets no small images, and the large images are kept.
    if (small.GetCount() == m_nInsertImageCount) {
        for (int i = 0; i < small.GetCount(); ++i)
            category->GetImages(false).AddImage(small.GetImage(i));
    } else {
        Ui::Get().AppMessageBox(QStringLiteral("Error in GUI image creation."), MB_OK | MB_ICONEXCLAMATION);
    }

    // The toolbar must exist before AddPanels runs, because each palette gallery appends its
    // buttons to m_pPalettes->m_buttons.
    m_pPalettes = std::make_unique<CTVQToolbar>();
    AddPanels(category, table);

    // Each gallery shows the picture of its initially selected item, the
    // copy appended after the Insert category's own images. A palette too
    // small to have that item keeps its own picture.
    for (const RibbonTable::Panel& panel : table.panels) {
        for (const RibbonTable::Element& element : panel.elements) {
            // Elements that are not palette galleries get an empty Palette with a null gallery and
            // are skipped.
            const Palette palette = PaletteOf(element.id);
            if (palette.gallery && element.selected < palette.count)
                palette.gallery->SetButtonImage(m_nInsertImageCount + palette.first + element.selected);
        }
    }
}

void CMainFrame::AddPanels(RibbonCategory* category, const RibbonTable::Category& table)
{
    // Each table panel becomes a ribbon panel, with its icon taken from the 16 x 16 panel images.
    for (const RibbonTable::Panel& panelRow : table.panels) {
        RibbonPanel* panel = category->AddPanel(QString::fromUtf8(panelRow.name),
                                                m_PanelImages.GetImage(panelRow.icon));
        for (const RibbonTable::Element& element : panelRow.elements)
            AddElement(category, panel, element);
    }
}

void CMainFrame::AddElement(RibbonCategory* category, RibbonPanel* panel, const RibbonTable::Element& element)
{
    using Kind = RibbonElement::Kind;
    const QString label = QString::fromUtf8(element.label);
    // Edits, sliders and combo boxes are always taken as the tempo edit, tempo slider and part
    // combo, so a table with a second one of these would replace the stored pointer.
    switch (element.kind) {
    case Kind::Separator: panel->AddSeparator(); return;
    case Kind::Label: panel->Add(new RibbonLabel(label)); return;
    case Kind::CheckBox: panel->Add(new RibbonCheckBox(element.id, label)); return;
    case Kind::Edit: panel->Add(AddTempoEdit(element)); return;
    case Kind::Slider: panel->Add(AddTempoSlider(element)); return;
    case Kind::ComboBox: panel->Add(AddPartCombo(element)); return;
    case Kind::Gallery:
        // ID_PLAY_INSTRUMENT is the one gallery that is not a palette.
        panel->Add(element.id == ID_PLAY_INSTRUMENT ? AddInstrumentGallery(element)
                                                    : AddPaletteGallery(category, element));
        return;
    default: panel->Add(MakeButton(element)); return;
    }
}

RibbonButton* CMainFrame::MakeButton(const RibbonTable::Element& element)
{
    auto* button = new RibbonButton(element.id, QString::fromUtf8(element.label), element.smallImage,
                                    element.largeImage);
    // The prompt is dereferenced, so the table must give every element a string, even an empty
    // one; an empty prompt leaves the button without a prompt.
    if (*element.prompt)
        button->SetPrompt(QString::fromUtf8(element.prompt));
    // Sub-items are built by the same function, so nested menus are built to any depth.
    for (const RibbonTable::Element& item : element.subItems)
        button->AddSubItem(MakeButton(item));
    return button;
}

RibbonGallery* CMainFrame::AddPaletteGallery(RibbonCategory* category, const RibbonTable::Element& element)
{
    const QString name = QString::fromUtf8(element.label);
    auto* gallery = new RibbonGallery(element.id, name, element.smallImage, element.largeImage);
    gallery->SetPrompt(QString::fromUtf8(element.prompt));
    ToolbarImages images;
    images.SetImageSize(QSize(32, 32));
    // The buttons of the palettes before this one come first.
    const int total = int(m_pPalettes->m_buttons.size());
    m_pPalettes->LoadPalette(&m_wndRibbonBar, name, &images);

    const int count = int(m_pPalettes->m_buttons.size()) - total;
    // One picture per button: a palette with fewer pictures than buttons gets
    // placeholders, so every button can be chosen and the appended copies of
    // the later palettes stay where the view looks for them.
    std::vector<QImage> items;
    for (int i = 0; i < count; ++i) {
        const QImage picture = images.GetImage(i);
        // A null picture is replaced with a frame of the strip's image size, so the gallery has
        // one item per button.
        items.push_back(picture.isNull() ? PlaceholderImage(images.GetImageSize()) : picture);
    }
    gallery->AddGroup(QString(), items);
    for (int i = 0; i < count; ++i) {
        gallery->SetItemToolTip(i, m_pPalettes->m_buttons[size_t(total + i)].m_strName);
        // The copies are appended in button order, so item i sits at m_nInsertImageCount + total +
        // i. This matches PaletteOf only when the galleries are built in the order Notes,
        // Doublings, Embellishments, Piobaireachd.
        category->GetImages(true).AddImage(items[size_t(i)]);
    }
    gallery->SelectItem(element.selected);
    gallery->SetIconsInRow(element.iconsInRow);

    switch (element.id) {
    // The comma operator stores both the gallery and its count in a single statement.
    case ID_PALETTE_NOTES: m_pNotesGallery = gallery, m_nNotesCount = count; break;
    case ID_PALETTE_DOUBLINGS: m_pDoublingsGallery = gallery, m_nDoublingsCount = count; break;
    case ID_PALETTE_EMBELLISHMENTS: m_pEmbellishmentsGallery = gallery, m_nEmbellishmentsCount = count; break;
    case ID_PALETTE_PIOBAIREACHD: m_pPiobaireachdGallery = gallery, m_nPiobaireachdCount = count; break;
    default: break;
    }
    return gallery;
}

CNoteBase* CMainFrame::GetPaletteTemplate(int combinedIndex) const
{
    // Before the ribbon is built there is no toolbar, and any index outside the combined button
    // list gives null.
    if (!m_pPalettes || combinedIndex < 0 || combinedIndex >= int(m_pPalettes->m_buttons.size()))
        return nullptr;
    return m_pPalettes->m_buttons[size_t(combinedIndex)].m_pTemplate.get();
}

CMainFrame::Palette CMainFrame::PaletteOf(int insertCommandId) const
{
    // Each palette's items follow those of the palettes before it.
    const int doublings = m_nNotesCount;
    const int embellishments = doublings + m_nDoublingsCount;
    const int piobaireachd = embellishments + m_nEmbellishmentsCount;
    switch (insertCommandId) {
    case ID_PALETTE_NOTES: return {m_pNotesGallery, 0, m_nNotesCount};
    case ID_PALETTE_DOUBLINGS: return {m_pDoublingsGallery, doublings, m_nDoublingsCount};
    case ID_PALETTE_EMBELLISHMENTS: return {m_pEmbellishmentsGallery, embellishments, m_nEmbellishmentsCount};
    case ID_PALETTE_PIOBAIREACHD: return {m_pPiobaireachdGallery, piobaireachd, m_nPiobaireachdCount};
    default: return {};
    }
}

int CMainFrame::ChoosePaletteItem(int insertCommandId)
{
    const Palette palette = PaletteOf(insertCommandId);
    if (!palette.gallery)
        return -1;
    const int item = palette.gallery->GetSelectedItem();
    // A selection outside this palette's own items, or no selection at all, gives -1 and leaves
    // the button image unchanged.
    if (item < 0 || item >= palette.count)
        return -1;
    const int combined = palette.first + item;
    // For example, with 20 Insert images and Embellishments starting at 18, item 3 is combined
    // index 21, and the button shows large image 41.
    palette.gallery->SetButtonImage(m_nInsertImageCount + combined);
    return combined;
}

// A category whose strips are whole bitmaps, built from its table.
void CMainFrame::BuildCategory(int index)
{
    // The index must be a valid category in the table; no bounds check is made here.
    const RibbonTable::Category& table = RibbonTable::Categories()[size_t(index)];
    AddPanels(m_wndRibbonBar.AddCategory(QString::fromUtf8(table.name), LoadBitmap(table.smallStrip),
                                         LoadBitmap(table.largeStrip)),
              table);
}

RibbonEdit* CMainFrame::AddTempoEdit(const RibbonTable::Element& element)
{
    m_pTempoEdit = new RibbonEdit(element.id, element.width, QString::fromUtf8(element.label));
    // The initial text matches the slider's starting position of 74.
    m_pTempoEdit->SetEditText(QStringLiteral("74 bpm"));
    // Wide enough for the slider's fastest tempo.
    m_pTempoEdit->SetWidestText(QStringLiteral("200 bpm"));
    m_pTempoEdit->SetPrompt(QString::fromUtf8(element.prompt));
    return m_pTempoEdit;
}

RibbonSlider* CMainFrame::AddTempoSlider(const RibbonTable::Element& element)
{
    m_pTempoSlider = new RibbonSlider(element.id, element.width);
    m_pTempoSlider->SetZoomButtons();
    m_pTempoSlider->SetRange(kMinTempo, kMaxTempo);
    m_pTempoSlider->SetStep(1);
    // The slider starts at the same tempo as the edit's text.
    m_pTempoSlider->SetPos(74);
    m_pTempoSlider->SetPrompt(QString::fromUtf8(element.prompt));
    return m_pTempoSlider;
}

RibbonGallery* CMainFrame::AddInstrumentGallery(const RibbonTable::Element& element)
{
    m_pInstrumentGallery = new RibbonGallery(element.id, QString::fromUtf8(element.label), element.smallImage,
                                             element.largeImage);
    m_pInstrumentGallery->SetPrompt(QString::fromUtf8(element.prompt));
    // Tooltips are indexed by instrument number, so m_arrInstrumentNames must be filled before the
    // ribbon is built; otherwise the items get no tooltips.
    for (int i = 0; i < m_arrInstrumentNames.size(); ++i)
        m_pInstrumentGallery->SetItemToolTip(i, m_arrInstrumentNames[i]);
    ToolbarImages pipes;
    pipes.SetImageSize(QSize(48, 48));
    pipes.Load(LoadBitmap(328));
    // The Pipes group is added before the Smallpipes group.
    m_pInstrumentGallery->AddGroup(QStringLiteral("Pipes"), pipes);
    ToolbarImages smallpipes;
    smallpipes.SetImageSize(QSize(48, 48));
    smallpipes.Load(LoadBitmap(344));
    m_pInstrumentGallery->AddGroup(QStringLiteral("Smallpipes"), smallpipes);
    m_pInstrumentGallery->SelectItem(element.selected);
    m_pInstrumentGallery->SetIconsInRow(element.iconsInRow);
    return m_pInstrumentGallery;
}

RibbonComboBox* CMainFrame::AddPartCombo(const RibbonTable::Element& element)
{
    m_pPartCombo = new RibbonComboBox(element.id, false, element.width, QString::fromUtf8(element.label));
    // Until a score is open: the four staves a line can have.
    OfferParts(4);
    m_pPartCombo->SetPrompt(QString::fromUtf8(element.prompt));
    return m_pPartCombo;
}
