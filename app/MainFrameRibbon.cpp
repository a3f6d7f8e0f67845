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
#include "document/CommandIds.h"
#include "platform/Ui.h"

#include <QPainter>

namespace {

// A button of a panel with the string of its command ("description\ntitle").
RibbonButton* Button(int id, const QString& label, int smallImage, int largeImage, const QString& prompt)
{
    auto* button = new RibbonButton(id, label, smallImage, largeImage);
    button->SetPrompt(prompt);
    return button;
}

// The picture of a palette item its palette has none for: an empty frame, so
// that item still has a place in the gallery and the item pictures after it
// keep their indexes.
QImage PlaceholderImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(image.rect().adjusted(2, 2, -3, -3));
    return image;
}

}  // namespace

QImage CMainFrame::LoadBitmap(int id)
{
    if (s_bitmapLoader)
        return s_bitmapLoader(id);
    return QImage(QStringLiteral(":/bitmaps/%1.png").arg(id));
}

void CMainFrame::BuildRibbon()
{
    m_PanelImages.SetImageSize(QSize(16, 16));
    m_PanelImages.Load(LoadBitmap(113));

    BuildMainPanel();

    BuildInsertCategory();
    BuildEditCategory();
    BuildPlayCategory();
    BuildToolsCategory();
    BuildDesktopCategory();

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

    m_wndRibbonBar.RecalcLayout();
}

void CMainFrame::BuildMainPanel()
{
    m_MainButton.SetImage(LoadBitmap(112));
    m_MainButton.SetText(QStringLiteral("\nf"));
    m_MainButton.SetToolTipText(QString());
    m_wndRibbonBar.SetApplicationButton(&m_MainButton, QSize(45, 45));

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
    RibbonCategory* category = m_wndRibbonBar.AddCategory(QStringLiteral("Insert"));

    ToolbarImages large;
    large.SetImageSize(QSize(32, 32));
    large.Load(LoadBitmap(339));
    m_nInsertImageCount = large.GetCount();
    for (int i = 0; i < large.GetCount(); ++i)
        category->GetImages(true).AddImage(large.GetImage(i));

    ToolbarImages small;
    small.SetImageSize(QSize(16, 16));
    small.Load(LoadBitmap(341));
    if (small.GetCount() == m_nInsertImageCount) {
        for (int i = 0; i < small.GetCount(); ++i)
            category->GetImages(false).AddImage(small.GetImage(i));
    } else {
        Ui::Get().AppMessageBox(QStringLiteral("Error in GUI image creation."), MB_OK | MB_ICONEXCLAMATION);
    }

    RibbonPanel* area = category->AddPanel(QStringLiteral("Area"), m_PanelImages.GetImage(17));
    area->Add(Button(ID_INSERT_PAGE, QStringLiteral("Page"), 5, 5, QStringLiteral("Page\nAdd a new page")));
    area->AddSeparator();
    area->Add(Button(ID_INSERT_TEXT, QStringLiteral("Text"), 6, 6, QStringLiteral("Text\nAdd a new text area")));
    area->Add(Button(ID_INSERT_MUSIC, QStringLiteral("Music"), 7, 7, QStringLiteral("Music\nAdd a new music area")));
    area->Add(Button(ID_INSERT_IMAGE, QStringLiteral("Image"), 9, 9, QStringLiteral("Image\nInsert a new image area")));

    RibbonPanel* notation = category->AddPanel(QStringLiteral("Notation"), m_PanelImages.GetImage(32));
    m_pPalettes = std::make_unique<CTVQToolbar>();
    int total = 0;
    m_pNotesGallery = AddPaletteGallery(category, notation, ID_PALETTE_NOTES, QStringLiteral("Notes"), 26, 7, 2,
                                        QStringLiteral("Notes\nInsert new notes"), total, m_nNotesCount);
    total += m_nNotesCount;
    m_pDoublingsGallery = AddPaletteGallery(category, notation, ID_PALETTE_DOUBLINGS, QStringLiteral("Doublings"), 27,
                                            3, 0, QStringLiteral("Doublings\nInsert new doublings"), total,
                                            m_nDoublingsCount);
    total += m_nDoublingsCount;
    m_pEmbellishmentsGallery = AddPaletteGallery(
        category, notation, ID_PALETTE_EMBELLISHMENTS, QStringLiteral("Embellishments"), 28, 4, 4,
        QStringLiteral("Embellishments\nInsert new embellishments"), total, m_nEmbellishmentsCount);
    total += m_nEmbellishmentsCount;
    m_pPiobaireachdGallery = AddPaletteGallery(
        category, notation, ID_PALETTE_PIOBAIREACHD, QStringLiteral("Piobaireachd"), 29, 4, 10,
        QStringLiteral("Piobaireachd\nInsert new piobaireachd movements"), total, m_nPiobaireachdCount);

    // Each gallery shows the picture of its initially selected item, the
    // copy appended after the Insert category's own images. A palette too
    // small to have that item keeps its own picture.
    const auto showSelected = [this](RibbonGallery* gallery, int before, int count, int selected) {
        if (selected < count)
            gallery->SetButtonImage(m_nInsertImageCount + before + selected);
    };
    showSelected(m_pNotesGallery, 0, m_nNotesCount, 2);
    showSelected(m_pDoublingsGallery, m_nNotesCount, m_nDoublingsCount, 0);
    showSelected(m_pEmbellishmentsGallery, m_nNotesCount + m_nDoublingsCount, m_nEmbellishmentsCount, 4);
    showSelected(m_pPiobaireachdGallery, m_nNotesCount + m_nDoublingsCount + m_nEmbellishmentsCount,
                 m_nPiobaireachdCount, 10);
}

RibbonGallery* CMainFrame::AddPaletteGallery(RibbonCategory* category, RibbonPanel* panel, int id,
                                             const QString& name, int image, int iconsInRow, int selected,
                                             const QString& prompt, int total, int& count)
{
    auto* gallery = new RibbonGallery(id, name, image, image);
    gallery->SetPrompt(prompt);
    ToolbarImages images;
    images.SetImageSize(QSize(32, 32));
    m_pPalettes->LoadPalette(&m_wndRibbonBar, name, &images);

    count = int(m_pPalettes->m_buttons.size()) - total;
    // One picture per button: a palette with fewer pictures than buttons gets
    // placeholders, so every button can be chosen and the appended copies of
    // the later palettes stay where the view looks for them.
    std::vector<QImage> items;
    for (int i = 0; i < count; ++i) {
        const QImage picture = images.GetImage(i);
        items.push_back(picture.isNull() ? PlaceholderImage(images.GetImageSize()) : picture);
    }
    gallery->AddGroup(QString(), items);
    for (int i = 0; i < count; ++i) {
        gallery->SetItemToolTip(i, m_pPalettes->m_buttons[size_t(total + i)].m_strName);
        category->GetImages(true).AddImage(items[size_t(i)]);
    }
    gallery->SelectItem(selected);
    gallery->SetIconsInRow(iconsInRow);
    panel->Add(gallery);
    return gallery;
}

CNoteBase* CMainFrame::GetPaletteTemplate(int combinedIndex) const
{
    if (!m_pPalettes || combinedIndex < 0 || combinedIndex >= int(m_pPalettes->m_buttons.size()))
        return nullptr;
    return m_pPalettes->m_buttons[size_t(combinedIndex)].m_pTemplate.get();
}

int CMainFrame::ChoosePaletteItem(int insertCommandId)
{
    // Each palette's items follow those of the palettes before it.
    struct Palette {
        RibbonGallery* gallery;
        int first, count;
    };
    const int doublings = m_nNotesCount;
    const int embellishments = doublings + m_nDoublingsCount;
    const int piobaireachd = embellishments + m_nEmbellishmentsCount;
    Palette palette{};
    switch (insertCommandId) {
    case ID_PALETTE_NOTES: palette = {m_pNotesGallery, 0, m_nNotesCount}; break;
    case ID_PALETTE_DOUBLINGS: palette = {m_pDoublingsGallery, doublings, m_nDoublingsCount}; break;
    case ID_PALETTE_EMBELLISHMENTS: palette = {m_pEmbellishmentsGallery, embellishments, m_nEmbellishmentsCount}; break;
    case ID_PALETTE_PIOBAIREACHD: palette = {m_pPiobaireachdGallery, piobaireachd, m_nPiobaireachdCount}; break;
    default: return -1;
    }
    if (!palette.gallery)
        return -1;
    const int item = palette.gallery->GetSelectedItem();
    if (item < 0 || item >= palette.count)
        return -1;
    const int combined = palette.first + item;
    palette.gallery->SetButtonImage(m_nInsertImageCount + combined);
    return combined;
}

void CMainFrame::BuildEditCategory()
{
    RibbonCategory* category = m_wndRibbonBar.AddCategory(QStringLiteral("Edit"), LoadBitmap(341), LoadBitmap(339));

    RibbonPanel* clipboard = category->AddPanel(QStringLiteral("Clipboard\nd"), m_PanelImages.GetImage(27));
    clipboard->Add(Button(ID_EDIT_PASTE, QStringLiteral("Paste\nv"), 0, 0, QStringLiteral("Insert Clipboard contents\nPaste")));
    clipboard->Add(Button(ID_EDIT_CUT, QStringLiteral("Cut\nx"), 30, -1,
                          QStringLiteral("Cut the selection and put it on the Clipboard\nCut")));
    clipboard->Add(Button(ID_EDIT_COPY, QStringLiteral("Copy\nc"), 1, -1,
                          QStringLiteral("Copy the selection and put it on the Clipboard\nCopy")));
    clipboard->Add(Button(ID_EDIT_SELECT_ALL, QStringLiteral("Select All\na"), -1, -1,
                          QStringLiteral("Select the entire document\nSelect All")));

    RibbonPanel* notation = category->AddPanel(QStringLiteral("Notation"), m_PanelImages.GetImage(31));
    notation->Add(Button(ID_EDIT_GROUP, QStringLiteral("Group"), 11, 11, QStringLiteral("Group\nGroup notes together")));
    notation->Add(Button(ID_EDIT_UNGROUP, QStringLiteral("Ungroup"), 12, 12, QStringLiteral("Ungroup\nRemove note grouping")));
    notation->Add(Button(ID_EDIT_TIE, QStringLiteral("Tie"), 15, 15, QStringLiteral("Tie\nToggle note tie")));
    notation->Add(Button(ID_EDIT_DOT, QStringLiteral("Dot"), 13, 13, QStringLiteral("Dot\nToggle note dot")));
    notation->Add(Button(ID_EDIT_NOTE_CUT, QStringLiteral("Cut"), 14, 14, QStringLiteral("Cut\nToggle note cut")));

    RibbonPanel* bars = category->AddPanel(QStringLiteral("Bars"), m_PanelImages.GetImage(7));
    bars->Add(Button(ID_EDIT_INSERT_BAR, QStringLiteral("Insert bar"), 16, 16,
                     QStringLiteral("Insert\nAdd new bar before selected one")));
    bars->Add(Button(ID_EDIT_INSERT_REPEATS, QStringLiteral("Insert repeats"), 3, 3,
                     QStringLiteral("Repeats\nInsert 1st and 2nd repeat markers")));
    bars->Add(Button(ID_EDIT_DELETE_REPEATS, QStringLiteral("Delete repeats"), 21, 21,
                     QStringLiteral("Delete repeats\nDelete 1st and 2nd repeat markers")));

    RibbonPanel* text = category->AddPanel(QStringLiteral("Text"), m_PanelImages.GetImage(2));
    text->Add(Button(ID_EDIT_TEXT_LEFT, QStringLiteral("Left"), 17, 17, QStringLiteral("Left\nLeft justify text")));
    text->Add(Button(ID_EDIT_TEXT_CENTRE, QStringLiteral("Centre"), 19, 19, QStringLiteral("Centre\nCentre justify text")));
    text->Add(Button(ID_EDIT_TEXT_RIGHT, QStringLiteral("Right"), 18, 18, QStringLiteral("Right\nRight justify text")));

    RibbonPanel* actions = category->AddPanel(QStringLiteral("Actions"), m_PanelImages.GetImage(22));
    actions->Add(Button(ID_EDIT_DELETE, QStringLiteral("Delete"), 20, 20, QStringLiteral("Delete\nDelete selected item")));
    actions->Add(Button(ID_EDIT_BRING_TO_FRONT, QStringLiteral("Bring to front"), 22, 22,
                        QStringLiteral("Bring item layer forward\nBring to front")));
    actions->Add(Button(ID_EDIT_SEND_TO_BACK, QStringLiteral("Send to back"), 23, 23,
                        QStringLiteral("Send item layer backward\nSend to back")));
    actions->Add(Button(ID_EDIT_AUTO_ORGANISE, QStringLiteral("Auto organise"), 24, 24,
                        QStringLiteral("Auto organise\nArrange selected item automatically")));
    actions->Add(Button(ID_EDIT_CHECK_VALUES, QStringLiteral("Check values"), 25, 25,
                        QStringLiteral("Toggle note values check\nCheck values")));
    actions->Add(Button(ID_EDIT_PROPERTIES, QStringLiteral("Properties\nProperties of Selected Item"), 2, 2,
                        QStringLiteral("Properties\nProperties of selected item")));
    actions->Add(Button(ID_TOOLS_LOCK, QStringLiteral("Lock"), 4, 4, QStringLiteral("Lock\nLock tune against edits")));
}

void CMainFrame::BuildPlayCategory()
{
    RibbonCategory* category = m_wndRibbonBar.AddCategory(QStringLiteral("&Play"), LoadBitmap(322), LoadBitmap(321));

    RibbonPanel* control = category->AddPanel(QStringLiteral("Control"), m_PanelImages.GetImage(28));
    control->Add(Button(ID_PLAY_REWIND, QStringLiteral("Rewind"), 0, 0, QStringLiteral("Rewind play to start of tune\nRewind")));
    control->Add(Button(ID_PLAY_STOP, QStringLiteral("Stop"), 2, 2, QStringLiteral("Stop playing\nStop")));
    control->Add(Button(ID_PLAY_PLAY, QStringLiteral("&Play"), 3, 3, QStringLiteral("Play music\nPlay")));
    control->Add(Button(ID_PLAY_PAUSE, QStringLiteral("Pause"), 4, 4, QStringLiteral("Pause play\nPause")));
    control->AddSeparator();
    control->Add(Button(ID_PLAY_LOOP, QStringLiteral("Loop"), 7, 7, QStringLiteral("Play continuously\nLoop")));

    RibbonPanel* tempo = category->AddPanel(QStringLiteral("Tempo"), m_PanelImages.GetImage(29));
    m_pTempoEdit = new RibbonEdit(ID_PLAY_TEMPO, 50, QStringLiteral("Tempo:"));
    m_pTempoEdit->SetEditText(QStringLiteral("74 bpm"));
    // Wide enough for the slider's fastest tempo.
    m_pTempoEdit->SetWidestText(QStringLiteral("200 bpm"));
    m_pTempoEdit->SetPrompt(QStringLiteral("Set overal tune tempo\nTempo"));
    tempo->Add(m_pTempoEdit);
    tempo->Add(new RibbonLabel(QString()));
    m_pTempoSlider = new RibbonSlider(ID_PLAY_TEMPO_SLIDER, 100);
    m_pTempoSlider->SetZoomButtons();
    m_pTempoSlider->SetRange(20, 200);
    m_pTempoSlider->SetStep(1);
    m_pTempoSlider->SetPos(74);
    m_pTempoSlider->SetPrompt(QStringLiteral("\n Set Tempo (bpm)"));
    tempo->Add(m_pTempoSlider);

    RibbonPanel* instrument = category->AddPanel(QStringLiteral("Instrument Selection"), m_PanelImages.GetImage(30));
    m_pInstrumentGallery = new RibbonGallery(ID_PLAY_INSTRUMENT, QStringLiteral("Select"), 8, 8);
    m_pInstrumentGallery->SetPrompt(QStringLiteral("Instrument selected"));
    for (int i = 0; i < m_arrInstrumentNames.size(); ++i)
        m_pInstrumentGallery->SetItemToolTip(i, m_arrInstrumentNames[i]);
    ToolbarImages pipes;
    pipes.SetImageSize(QSize(48, 48));
    pipes.Load(LoadBitmap(328));
    m_pInstrumentGallery->AddGroup(QStringLiteral("Pipes"), pipes);
    ToolbarImages smallpipes;
    smallpipes.SetImageSize(QSize(48, 48));
    smallpipes.Load(LoadBitmap(344));
    m_pInstrumentGallery->AddGroup(QStringLiteral("Smallpipes"), smallpipes);
    m_pInstrumentGallery->SelectItem(0);
    m_pInstrumentGallery->SetIconsInRow(2);
    instrument->Add(m_pInstrumentGallery);
    instrument->Add(new RibbonLabel(QString()));
    m_pPartCombo = new RibbonComboBox(ID_PLAY_PART, false, 60, QStringLiteral("Play:"));
    // Until a score is open: the four staves a line can have.
    OfferParts(4);
    m_pPartCombo->SetPrompt(QStringLiteral("Play specific part or all parts/nSelect part(s)"));
    instrument->Add(m_pPartCombo);
}

void CMainFrame::BuildToolsCategory()
{
    RibbonCategory* category = m_wndRibbonBar.AddCategory(QStringLiteral("Tools"), LoadBitmap(327), LoadBitmap(326));

    RibbonPanel* import = category->AddPanel(QStringLiteral("Import"), m_PanelImages.GetImage(26));
    import->Add(Button(ID_IMPORT_VERSION2, QStringLiteral("TQB v3"), 0, 0,
                       QStringLiteral("Read Talvaskerr v2 music files\nImport Talvaskerr 2")));
    import->Add(Button(ID_IMPORT_BWW, QStringLiteral("BWW"), 1, 1,
                       QStringLiteral("Read Bagpiper Music Writer files\nImport BWW")));

    RibbonPanel* exportPanel = category->AddPanel(QStringLiteral("Export"), m_PanelImages.GetImage(33));
    exportPanel->Add(Button(ID_EXPORT_WAV, QStringLiteral("WAV"), 4, 4,
                            QStringLiteral("Export tune as WAV audio file\nExport WAV audio")));
    exportPanel->Add(Button(ID_EXPORT_PLAYER_FILE, QStringLiteral("TQP"), 3, 3,
                            QStringLiteral("Export TalvaskerrPro Player TQP files\nExport TQP Pro")));
}

void CMainFrame::BuildDesktopCategory()
{
    RibbonCategory* category = m_wndRibbonBar.AddCategory(QStringLiteral("&Desktop"), LoadBitmap(110), LoadBitmap(111));

    RibbonPanel* configuration = category->AddPanel(QStringLiteral("Configuration"), m_PanelImages.GetImage(16));
    configuration->Add(new RibbonCheckBox(ID_VIEW_AUTO_ZOOM, QStringLiteral("Load tunes zoomed to page width")));
    configuration->Add(new RibbonCheckBox(ID_VIEW_MARGINS, QStringLiteral("Show page margins")));

    RibbonPanel* view = category->AddPanel(QStringLiteral("View"), m_PanelImages.GetImage(34));
    view->Add(new RibbonCheckBox(ID_VIEW_STATUS_BAR, QStringLiteral("Status Bar")));

    RibbonPanel* window = category->AddPanel(QStringLiteral("Window\nw"), m_PanelImages.GetImage(35));
    auto* windows = new RibbonButton(ID_WINDOW_MANAGER, QStringLiteral("Windows\ni"), -1, 1);
    windows->AddSubItem(new RibbonButton(ID_WINDOW_NEW, QStringLiteral("&New Window")));
    window->Add(windows);
}
