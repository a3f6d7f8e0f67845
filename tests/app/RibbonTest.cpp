/*
 * Checks the ribbon that CMainFrame::BuildRibbon builds against RibbonTable and the movement
 * palettes in the store, and how its elements talk to a command route. Each RibbonTest has an
 * in-memory Registry and a ScriptedUi installed for its whole life through the Scoped members, so
 * palettes come only from what a test imports or adds, and message boxes end up in
 * ui.MessageBoxes(). A test builds a fresh frame and reads back categories, panels, elements,
 * image strips, galleries and key tips. The command test first wires a Handlers target in through
 * SetCommandHandlers and only then calls UpdateCommandUI.
 */
#include "OpenScoreFixture.h"

#include "app/MainFrame.h"
#include "app/RibbonButton.h"
#include "app/RibbonCategory.h"
#include "app/RibbonCheckBox.h"
#include "app/RibbonComboBox.h"
#include "app/RibbonEdit.h"
#include "app/RibbonGallery.h"
#include "app/RibbonMainPanel.h"
#include "app/RibbonPanel.h"
#include "app/RibbonRecentFilesList.h"
#include "app/RibbonSeparator.h"
#include "app/RibbonSlider.h"
#include "app/RibbonTable.h"
#include "document/CommandIds.h"
#include "model/MovementDefinitions.h"
#include "platform/CommandRouter.h"
#include "platform/CommandTarget.h"
#include "platform/Registry.h"
#include "platform/ScriptedUi.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using Kind = RibbonElement::Kind;

// Members are built in the order they are declared: registry before useRegistry, which installs
// it, and ui before useUi. They are destroyed in reverse, so each Scoped lets go before the store
// it installed is gone.
class RibbonTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Without the build's fonts the test stops here, before any frame is built.
        ASSERT_TRUE(TestSupport::RegisterBuildFonts());
        // Cleared so that a loader set by an earlier test is not carried into this one.
        CMainFrame::s_bitmapLoader = nullptr;
    }
    // Cleared again, because the loader is static and a test such as UnequalInsertStrips sets its
    // own.
    void TearDown() override { CMainFrame::s_bitmapLoader = nullptr; }

    void ImportShippedPalettes()
    {
        // Loads the movement definitions from the data file in the source tree and writes them
        // into this test's in-memory registry.
        MovementDefinitions definitions;
        ASSERT_TRUE(definitions.Load(QStringLiteral(TVQ_SOURCE_DIR "/data/movements.json")));
        // At least one entry must be imported, so an empty or unreadable file fails here and not
        // later as odd gallery counts. These are ASSERTs in a helper, so a failure returns only
        // from this function, and the test that called it goes on.
        ASSERT_GT(definitions.ImportInto(registry), 0);
    }
    // A palette of count movements (single notes) in the store.
    void AddPalette(const QString& palette, int count)
    {
        // One key per palette under the movement root, with one subkey per movement.
        const RegKey key = registry.CreateKey(MovementDefinitions::RootPath() << palette);
        for (int i = 0; i < count; ++i) {
            // Subkeys are named after the palette and the number, e.g. "Doublings 2". The name
            // later shows as the gallery tooltip, as "Piobaireachd 11" does below.
            const RegKey movement = key.CreateSubKey(QStringLiteral("%1 %2").arg(palette).arg(i));
            movement.SetString(QStringLiteral("Chars"), QStringLiteral("$"));
            movement.SetString(QStringLiteral("RelativeNotePositions"), QStringLiteral("4"));
            movement.SetDword(QStringLiteral("DrawStave"), 1);
            movement.SetDword(QStringLiteral("FixedStavePosition"), 0);
            // ToolbarIndex follows the loop counter, so the movements keep the order in which they
            // were created.
            movement.SetDword(QStringLiteral("ToolbarIndex"), uint32_t(i));
        }
    }

    // Must stay above useRegistry, which takes it at construction.
    Registry registry;  // in memory
    Registry::Scoped useRegistry{registry};
    // Must stay above useUi for the same reason.
    ScriptedUi ui;
    Ui::Scoped useUi{ui};
};

// A label or a prompt cut at its line feed.
QString Before(const char* text)
{
    // section(…, 0, 0) keeps what comes before the first line feed, or the whole string if there
    // is none. "Clipboard\nd" gives "Clipboard", and "\na" gives an empty string.
    return QString::fromUtf8(text).section(QLatin1Char('\n'), 0, 0);
}
QString After(const char* text)
{
    // section(…, 1) keeps everything after the first line feed, later line feeds included. It is
    // empty when the label has none, as "&Play" has none.
    return QString::fromUtf8(text).section(QLatin1Char('\n'), 1);
}

// The element built for one of the table and the table's element agree.
void ExpectBuiltAsInTable(const RibbonElement* element, const RibbonTable::Element& row)
{
    // Nested calls add their own traces, so a mismatch deep in the sub items is reported with the
    // whole chain of labels.
    SCOPED_TRACE(row.label);
    EXPECT_EQ(element->GetKind(), row.kind);
    EXPECT_EQ(element->GetID(), row.id);
    EXPECT_EQ(element->GetText(), Before(row.label));
    EXPECT_EQ(element->GetKeys(), After(row.label));
    EXPECT_EQ(element->GetDescription(), Before(row.prompt));
    EXPECT_EQ(element->GetToolTip(), After(row.prompt));
    if (row.kind != Kind::Gallery) {  // a palette shows the picture of its chosen item
        EXPECT_EQ(element->GetImageIndex(true), row.largeImage);
    }
    // The small picture is checked for galleries too; only the large one follows the selection.
    EXPECT_EQ(element->GetImageIndex(false), row.smallImage);
    // ASSERT here so that the loop below only indexes sub items that exist; it then recurses into
    // each of them.
    ASSERT_EQ(element->GetSubItems().size(), row.subItems.size());
    for (size_t i = 0; i < row.subItems.size(); ++i)
        ExpectBuiltAsInTable(element->GetSubItems()[i], row.subItems[i]);
}

TEST_F(RibbonTest, TheCategoriesAreBuiltFromTheRibbonTable)
{
    // The shipped palettes are imported so that the gallery elements have items, as they do in the
    // program.
    ImportShippedPalettes();
    CMainFrame frame;
    frame.BuildRibbon();
    // With the shipped data, building raises no message box. Compare UnequalInsertStrips, where a
    // short strip raises one.
    EXPECT_EQ(ui.MessageBoxes().size(), 0u);

    const RibbonBar& bar = frame.m_wndRibbonBar;
    const std::vector<RibbonTable::Category>& table = RibbonTable::Categories();
    // One category per table row, in table order, so index c matches in both.
    ASSERT_EQ(bar.GetCategoryCount(), int(table.size()));
    for (int c = 0; c < bar.GetCategoryCount(); ++c) {
        const RibbonTable::Category& categoryRow = table[size_t(c)];
        const RibbonCategory* category = bar.GetCategory(c);
        SCOPED_TRACE(categoryRow.name);
        EXPECT_EQ(category->GetName(), QString::fromUtf8(categoryRow.name));
        // The tab text keeps the '&' exactly as the table has it.
        EXPECT_EQ(bar.GetTabBar()->tabText(c), QString::fromUtf8(categoryRow.name));
        ASSERT_EQ(category->GetPanels().size(), categoryRow.panels.size());
        for (size_t p = 0; p < categoryRow.panels.size(); ++p) {
            const RibbonTable::Panel& panelRow = categoryRow.panels[p];
            const RibbonPanel* panel = category->GetPanels()[p];
            SCOPED_TRACE(panelRow.name);
            EXPECT_EQ(panel->GetName(), Before(panelRow.name));
            EXPECT_EQ(panel->GetKeys(), After(panelRow.name));
            // A panel's icon is the entry at panelRow.icon in the frame's shared strip of panel
            // pictures.
            EXPECT_EQ(panel->GetIcon(), frame.m_PanelImages.GetImage(panelRow.icon));
            ASSERT_EQ(panel->GetElements().size(), panelRow.elements.size());
            for (size_t e = 0; e < panelRow.elements.size(); ++e)
                ExpectBuiltAsInTable(panel->GetElements()[e], panelRow.elements[e]);
        }
    }
    // The Edit category shows its own small and large strips, 31 each.
    EXPECT_EQ(bar.GetCategory(1)->GetImages(false).GetCount(), 31);
    // Large and small strip counts are only partly checked for the other categories, one or both
    // sizes each.
    EXPECT_EQ(bar.GetCategory(1)->GetImages(true).GetCount(), 31);
    EXPECT_EQ(bar.GetCategory(2)->GetImages(false).GetCount(), 14);
    EXPECT_EQ(bar.GetCategory(3)->GetImages(true).GetCount(), 6);
    EXPECT_EQ(bar.GetCategory(4)->GetImages(false).GetCount(), 11);
    EXPECT_EQ(bar.GetCategory(4)->GetImages(true).GetCount(), 2);
    // The shared panel strip holds one picture for each index the table can name.
    EXPECT_EQ(frame.m_PanelImages.GetCount(), 36);

    // The Windows split button runs 131 and drops down New Window.
    const auto* windows = dynamic_cast<const RibbonButton*>(bar.FindByID(ID_WINDOW_MANAGER));
    // ASSERT, so that a missing or differently typed element stops the test before it is
    // dereferenced.
    ASSERT_TRUE(windows);
    // In Qt's MenuButtonPopup mode, the face runs the command and the arrow opens the menu.
    EXPECT_EQ(windows->GetToolButton()->popupMode(), QToolButton::MenuButtonPopup);
    // Commands the ribbon leaves out.
    EXPECT_EQ(bar.FindByID(ID_INSERT_ABBREVIATION), nullptr);
    // These IDs exist but have no element anywhere in the bar.
    EXPECT_EQ(bar.FindByID(ID_PLAY_SINGLE), nullptr);
}

// What a piper relies on in every panel: each picture is one its category
// has, and each key tip leads to one element only.
TEST_F(RibbonTest, EveryPictureIsInItsStripAndEveryKeyTipLeadsToOneElement)
{
    ImportShippedPalettes();
    CMainFrame frame;
    frame.BuildRibbon();
    const RibbonBar& bar = frame.m_wndRibbonBar;
    for (int c = 0; c < bar.GetCategoryCount(); ++c) {
        const RibbonCategory* category = bar.GetCategory(c);
        SCOPED_TRACE(category->GetName().toStdString());
        for (const RibbonPanel* panel : category->GetPanels()) {
            SCOPED_TRACE(panel->GetName().toStdString());
            EXPECT_FALSE(panel->GetIcon().isNull());
            QStringList keys;
            // The list starts with the panel's top-level elements and grows as each one adds its
            // sub items, so every nesting level is walked breadth-first.
            std::vector<const RibbonElement*> elements(panel->GetElements().begin(), panel->GetElements().end());
            for (size_t i = 0; i < elements.size(); ++i) {
                // The pointer is copied out before the insert below, which can reallocate the
                // vector.
                const RibbonElement* element = elements[i];
                SCOPED_TRACE(element->GetText().toStdString());
                for (bool large : {false, true}) {
                    // -1 is accepted, and any other index must fall inside the category's strip of
                    // the same size.
                    EXPECT_GE(element->GetImageIndex(large), -1);
                    EXPECT_LT(element->GetImageIndex(large), category->GetImages(large).GetCount());
                }
                if (!element->GetKeys().isEmpty()) {
                    // Keys are collected per panel, so the same key tip in two different panels
                    // passes; elements with no keys are skipped.
                    EXPECT_FALSE(keys.contains(element->GetKeys())) << element->GetKeys().toStdString();
                    keys << element->GetKeys();
                }
                elements.insert(elements.end(), element->GetSubItems().begin(), element->GetSubItems().end());
            }
        }
    }
}

TEST_F(RibbonTest, MainPanelTabRowAndQuickAccess)
{
    // No palettes are imported here; this test only concerns the main panel, the tab row and quick
    // access.
    CMainFrame frame;
    frame.BuildRibbon();
    RibbonBar& bar = frame.m_wndRibbonBar;

    EXPECT_EQ(frame.m_MainButton.GetKeys(), QStringLiteral("f"));
    EXPECT_EQ(frame.m_MainButton.GetImage().size(), QSize(28, 28));
    EXPECT_EQ(bar.GetApplicationToolButton()->size(), QSize(45, 45));

    const RibbonMainPanel* panel = bar.GetMainPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetCategory()->GetImages(false).GetCount(), 16);
    EXPECT_EQ(panel->GetCategory()->GetImages(true).GetCount(), 15);
    // Each tuple is kind, command ID, text and image index, one per main-panel element in order.
    // The separator has ID 0 and no picture.
    const std::vector<std::tuple<Kind, int, QString, int>> expected{
        {Kind::Button, 57600, "&New", 0},        {Kind::Button, 57601, "&Open...", 1},
        {Kind::Button, 57603, "&Save", 2},       {Kind::Button, 57604, "Save &As...", 3},
        {Kind::Button, 57605, "Page Setup...", 14}, {Kind::Button, 57607, "Print", 6},
        {Kind::Separator, 0, "", -1},            {Kind::Button, 57602, "&Close", 9}};
    ASSERT_EQ(panel->GetElements().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const RibbonElement* element = panel->GetElements()[i];
        EXPECT_EQ(element->GetKind(), std::get<0>(expected[i]));
        EXPECT_EQ(element->GetID(), std::get<1>(expected[i]));
        EXPECT_EQ(element->GetText(), std::get<2>(expected[i]));
        EXPECT_EQ(element->GetImageIndex(false), std::get<3>(expected[i]));
        // Main-panel elements use the same index in their small and large strips.
        EXPECT_EQ(element->GetImageIndex(true), std::get<3>(expected[i]));
    }
    // Element 6 is the separator in the expected list, which is what makes this cast match.
    EXPECT_TRUE(static_cast<const RibbonSeparator*>(panel->GetElements()[6])->IsHorizontal());
    const auto* print = static_cast<const RibbonButton*>(panel->GetElements()[5]);
    EXPECT_EQ(print->GetKeys(), QStringLiteral("p"));
    EXPECT_EQ(print->GetMenuKeys(), QStringLiteral("w"));
    // The label comes first and is followed by the two print commands.
    ASSERT_EQ(print->GetSubItems().size(), 3u);
    EXPECT_EQ(print->GetSubItems()[0]->GetKind(), Kind::Label);
    EXPECT_EQ(print->GetSubItems()[0]->GetText(), QStringLiteral("Preview and print the document"));
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(print->GetSubItems()[i]->GetID(), i == 1 ? 57608 : 57609);
        EXPECT_TRUE(print->GetSubItems()[i]->IsAlwaysShowDescription());
        // The picture index rises with the sub item: 7 for item 1 and 8 for item 2.
        EXPECT_EQ(print->GetSubItems()[i]->GetImageIndex(true), int(6 + i));
    }
    ASSERT_TRUE(panel->GetRecentFilesList());
    EXPECT_EQ(panel->GetRecentFilesList()->GetWidth(), 300);
    EXPECT_EQ(panel->GetRecentFilesList()->GetText(), QStringLiteral("Recent Documents"));
    // Exit is the only element in the bottom row, and its small picture is index 15.
    ASSERT_EQ(panel->GetBottomElements().size(), 1u);
    EXPECT_EQ(panel->GetBottomElements()[0]->GetKind(), Kind::MainPanelButton);
    EXPECT_EQ(panel->GetBottomElements()[0]->GetID(), ID_APP_EXIT);
    EXPECT_EQ(panel->GetBottomElements()[0]->GetImageIndex(false), 15);

    // Style, then Help, at the right end of the tab row.
    ASSERT_EQ(bar.GetTabElements().size(), 2u);
    const auto* style = static_cast<const RibbonButton*>(bar.GetTabElements()[0]);
    EXPECT_EQ(style->GetText(), QStringLiteral("Style"));
    EXPECT_EQ(style->GetToolTip(), QStringLiteral("Modify Visual Style"));
    EXPECT_EQ(style->GetDescription(), QStringLiteral("Choose one of the Office 2007 themes"));
    EXPECT_TRUE(style->IsRightAlignedMenu());
    std::vector<int> styles;
    for (const RibbonElement* item : style->GetSubItems())
        styles.push_back(item->GetID());
    // These are the four IDs that Handlers below covers with its range 215–218.
    EXPECT_EQ(styles, (std::vector<int>{215, 216, 217, 218}));
    const auto* help = static_cast<const RibbonButton*>(bar.GetTabElements()[1]);
    // Help has no caption on its face and is reached by its key tip "a".
    EXPECT_EQ(help->GetText(), QString());
    EXPECT_EQ(help->GetKeys(), QStringLiteral("a"));
    EXPECT_TRUE(help->IsRightAlignedMenu());
    ASSERT_EQ(help->GetSubItems().size(), 2u);
    EXPECT_EQ(help->GetSubItems()[0]->GetID(), ID_HELP_FILE);
    EXPECT_EQ(help->GetSubItems()[0]->GetToolTip(), QStringLiteral("Help"));
    EXPECT_EQ(help->GetSubItems()[1]->GetID(), ID_APP_ABOUT);

    // Exactly New, Open, Save and Quick Print, above the tab row.
    EXPECT_EQ(bar.GetQuickAccessCommands(), (std::vector<int>{57600, 57601, 57603, 57608}));
    // The bar gets a size and is shown so that its layout runs; before that, button geometry
    // cannot be compared.
    bar.resize(1200, bar.sizeHint().height());
    bar.show();
    for (int id : bar.GetQuickAccessCommands()) {
        QToolButton* button = bar.GetQuickAccessButton(id);
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->icon().isNull());
        // Each quick access button ends above the top of the tab bar.
        EXPECT_LT(button->geometry().bottom(), bar.GetTabBar()->geometry().top());
    }
}

// The command route the ribbon talks to: a target handling some commands.
class Handlers : public CommandTarget {
public:
    // Each handler below stands in for the program's own, so the test can see which commands ran
    // and in what order.
    Handlers()
    {
        // Each of these commands only appends its ID to run.
        for (int id : {ID_EDIT_PASTE, ID_FILE_NEW, ID_PLAY_TEMPO, ID_PLAY_TEMPO_SLIDER, ID_PLAY_PART})
            OnCommand(id, [this, id] { run.push_back(id); });
        OnCommand(ID_VIEW_MARGINS, [this] { margins = !margins; });
        // The check state comes from margins and not from the widget, so a check box shows
        // whatever the handler decided.
        OnUpdate(ID_VIEW_MARGINS, [this](CmdUI& cmdUI) { cmdUI.SetCheck(margins ? 1 : 0); });
        OnCommand(ID_EDIT_TIE, [this] { run.push_back(ID_EDIT_TIE); });
        // Tie has a command handler but is always disabled by its update handler, so its element
        // must be disabled even though a handler exists.
        OnUpdate(ID_EDIT_TIE, [](CmdUI& cmdUI) { cmdUI.Enable(false); });
        // Picking a style stores its ID; SetRadio then marks only the stored one among 215–218.
        OnCommandRange(215, 218, [this](int id) { look = id; });
        OnUpdateRange(215, 218, [this](CmdUI& cmdUI) { cmdUI.SetRadio(cmdUI.m_nID == look); });
    }
    // 216 is the second style, so the Style menu shows action 1 checked.
    int look = 216;
    // Command IDs in the order they ran.
    std::vector<int> run;
    bool margins = false;
};

TEST_F(RibbonTest, ElementsRunTheirCommandsAndTakeTheirStatesFromTheRoute)
{
    CMainFrame frame;
    frame.BuildRibbon();
    RibbonBar& bar = frame.m_wndRibbonBar;
    Handlers handlers;
    const CommandRouter::Route route{&handlers};
    // The first functor runs a command along the route and the second asks it for the command's
    // state. Both hold route and handlers by reference, so those two must outlive the bar's use of
    // them.
    bar.SetCommandHandlers([&](int id) { CommandRouter::Execute(route, id); },
                           [&](int id) { return CommandRouter::Update(route, id); });
    // Enabled and check states are read only here, so the checks below rely on this call coming
    // after SetCommandHandlers.
    bar.UpdateCommandUI();

    // No handler anywhere: disabled (Select All); an update handler decides.
    EXPECT_FALSE(bar.FindByID(ID_EDIT_SELECT_ALL)->isEnabled());
    EXPECT_TRUE(bar.FindByID(ID_EDIT_PASTE)->isEnabled());
    EXPECT_FALSE(bar.FindByID(ID_EDIT_TIE)->isEnabled());
    // Save has no handler on this route, so its quick access button is disabled too.
    EXPECT_FALSE(bar.GetQuickAccessButton(ID_FILE_SAVE)->isEnabled());
    EXPECT_TRUE(bar.GetQuickAccessButton(ID_FILE_NEW)->isEnabled());

    static_cast<RibbonButton*>(bar.FindByID(ID_EDIT_PASTE))->GetToolButton()->click();
    bar.GetQuickAccessButton(ID_FILE_NEW)->click();

    // A check box shows the handler's state after its command, not its own toggle.
    auto* margins = static_cast<RibbonCheckBox*>(bar.FindByID(ID_VIEW_MARGINS));
    // After the click the check box shows margins as read back from the update handler, true and
    // then false.
    margins->GetCheckBox()->click();
    EXPECT_TRUE(handlers.margins);
    EXPECT_TRUE(margins->IsChecked());
    margins->GetCheckBox()->click();
    EXPECT_FALSE(margins->IsChecked());

    // Tempo: the edit runs its command when edited, the slider when moved by
    // hand (not when set), the part combo when an item is picked.
    frame.m_pTempoEdit->GetLineEdit()->setText(QStringLiteral("90 bpm"));
    // setText alone does not mark the text as typed; setModified and then editingFinished stand in
    // for a piper typing and leaving the field.
    frame.m_pTempoEdit->GetLineEdit()->setModified(true);
    emit frame.m_pTempoEdit->GetLineEdit()->editingFinished();
    // SetPos moves the slider without running a command, so only the triggered step below adds
    // ID_PLAY_TEMPO_SLIDER. 100 plus one single step gives 101.
    frame.m_pTempoSlider->SetPos(100);
    frame.m_pTempoSlider->GetSlider()->triggerAction(QSlider::SliderSingleStepAdd);
    EXPECT_EQ(frame.m_pTempoSlider->GetPos(), 101);
    // activated is Qt's signal for an item picked by the user, here item 2.
    emit frame.m_pPartCombo->GetComboBox()->activated(2);
    // Each route fires exactly once, in this order.
    EXPECT_EQ(handlers.run, (std::vector<int>{ID_EDIT_PASTE, ID_FILE_NEW, ID_PLAY_TEMPO, ID_PLAY_TEMPO_SLIDER,
                                              ID_PLAY_PART}));

    // Key tips: a category by its '&' letter, an element of the active one by its own.
    bar.SetActiveCategory(1);
    // In category 1, "v" is Paste's key tip.
    EXPECT_TRUE(bar.ActivateKeyTip(QStringLiteral("v")));
    EXPECT_EQ(handlers.run.back(), ID_EDIT_PASTE);
    // "p" matches no element of category 1 here and selects category 2 by its letter.
    EXPECT_TRUE(bar.ActivateKeyTip(QStringLiteral("p")));
    EXPECT_EQ(bar.GetActiveCategory(), 2);
    // A letter that leads nowhere reports false.
    EXPECT_FALSE(bar.ActivateKeyTip(QStringLiteral("q")));

    // The Style menu: the styles with the current one marked, opening to the
    // left of the button's right edge; choosing one runs its command.
    bar.resize(bar.screen()->availableGeometry().width(), bar.sizeHint().height());
    bar.show();
    auto* style = static_cast<RibbonButton*>(bar.GetTabElements()[0]);
    QMenu* menu = style->GetToolButton()->menu();
    ASSERT_TRUE(menu);
    // The button's bottom-right corner in screen coordinates.
    const QPoint corner = style->GetToolButton()->mapToGlobal(
        QPoint(style->GetToolButton()->width(), style->GetToolButton()->height()));
    // The menu is asked to open at (0, 0), yet the check below expects it at the button's edge.
    // Qt's geometry().right() is x + width − 1, hence the + 1.
    menu->popup(QPoint(0, 0));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Office 2007 (B&lack Style)"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(actions[i]->isChecked(), i == 1) << i;
    EXPECT_EQ(menu->geometry().right() + 1, corner.x());
    // The last style, 218, is chosen, and the handler stores it in look.
    actions[3]->trigger();
    menu->hide();
    EXPECT_EQ(handlers.look, 218);
}

TEST_F(RibbonTest, PlayControlsStartAtTheirSettings)
{
    CMainFrame frame;
    frame.BuildRibbon();

    // A new frame starts at 74 bpm, and the slider stands at the same value within its range of
    // 20–200.
    EXPECT_EQ(frame.m_pTempoEdit->GetEditText(), QStringLiteral("74 bpm"));
    EXPECT_EQ(frame.m_pTempoEdit->GetWidth(), 50);
    EXPECT_EQ(frame.m_pTempoSlider->GetWidth(), 100);
    EXPECT_TRUE(frame.m_pTempoSlider->HasZoomButtons());
    EXPECT_EQ(frame.m_pTempoSlider->GetRangeMin(), 20);
    EXPECT_EQ(frame.m_pTempoSlider->GetRangeMax(), 200);
    EXPECT_EQ(frame.m_pTempoSlider->GetPos(), 74);

    // "All" followed by four parts, with "All" selected.
    ASSERT_EQ(frame.m_pPartCombo->GetCount(), 5);
    EXPECT_FALSE(frame.m_pPartCombo->HasEditBox());
    EXPECT_EQ(frame.m_pPartCombo->GetWidth(), 60);
    EXPECT_EQ(frame.m_pPartCombo->GetCurSel(), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(frame.m_pPartCombo->GetItem(i), i == 0 ? QStringLiteral("All") : QStringLiteral("Part %1").arg(i));
        // Item data is the part number minus one: "All" carries -1, and "Part 3" carries 2.
        EXPECT_EQ(frame.m_pPartCombo->GetItemData(i), i - 1);
    }

    RibbonGallery* instruments = frame.m_pInstrumentGallery;
    // Two groups of 2 and 4 items, six instruments in all; index 5 is the last Smallpipes item.
    ASSERT_EQ(instruments->GetGroupCount(), 2);
    EXPECT_EQ(instruments->GetGroupName(0), QStringLiteral("Pipes"));
    EXPECT_EQ(instruments->GetGroupItemCount(0), 2);
    EXPECT_EQ(instruments->GetGroupName(1), QStringLiteral("Smallpipes"));
    EXPECT_EQ(instruments->GetGroupItemCount(1), 4);
    EXPECT_EQ(instruments->GetItemImage(5).size(), QSize(48, 48));
    EXPECT_EQ(instruments->GetSelectedItem(), 0);
    EXPECT_EQ(instruments->GetIconsInRow(), 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(instruments->GetItemToolTip(i), frame.m_arrInstrumentNames[i]);
}

TEST_F(RibbonTest, PaletteGalleriesDivideTheButtonListAndShowTheirSelectedItem)
{
    ImportShippedPalettes();
    CMainFrame frame;
    frame.BuildRibbon();

    const std::vector<int> counts{frame.m_nNotesCount, frame.m_nDoublingsCount, frame.m_nEmbellishmentsCount,
                                  frame.m_nPiobaireachdCount};
    // 7 + 24 + 40 + 36 = 107, which is the button count checked next.
    EXPECT_EQ(counts, (std::vector<int>{7, 24, 40, 36}));  // the shipped definitions
    ASSERT_TRUE(frame.m_pPalettes);
    ASSERT_EQ(frame.m_pPalettes->m_buttons.size(), 107u);
    EXPECT_EQ(frame.m_nInsertImageCount, 31);
    const RibbonCategory* insert = frame.m_wndRibbonBar.GetCategory(0);
    // The large strip holds the 31 pictures of the Insert category, then one per palette button in
    // button order. The small strip has only the 31.
    EXPECT_EQ(insert->GetImages(true).GetCount(), 31 + 107);
    EXPECT_EQ(insert->GetImages(false).GetCount(), 31);

    const std::vector<RibbonGallery*> galleries{frame.m_pNotesGallery, frame.m_pDoublingsGallery,
                                                frame.m_pEmbellishmentsGallery, frame.m_pPiobaireachdGallery};
    const int inRow[] = {7, 3, 4, 4};
    const int selected[] = {2, 0, 4, 10};
    // A running offset of the palette's first button in m_buttons and, after 31, in the large
    // strip.
    int first = 0;
    for (size_t p = 0; p < 4; ++p) {
        const RibbonGallery* gallery = galleries[p];
        SCOPED_TRACE(gallery->GetText().toStdString());
        ASSERT_EQ(gallery->GetCount(), counts[p]);
        EXPECT_EQ(gallery->GetGroupCount(), 1);
        EXPECT_EQ(gallery->GetGroupName(0), QString());
        EXPECT_EQ(gallery->GetIconsInRow(), inRow[p]);
        EXPECT_EQ(gallery->GetSelectedItem(), selected[p]);
        for (int i = 0; i < counts[p]; ++i) {
            EXPECT_EQ(gallery->GetItemToolTip(i), frame.m_pPalettes->m_buttons[size_t(first + i)].m_strName);
            EXPECT_EQ(insert->GetImages(true).GetImage(31 + first + i), gallery->GetItemImage(i));
        }
        // The gallery's face is the picture of its selected item. Notes gives 31 + 0 + 2 = 33,
        // Doublings 31 + 7 + 0 = 38, Embellishments 31 + 31 + 4 = 66, and Piobaireachd 31 + 71 +
        // 10 = 112.
        EXPECT_EQ(gallery->GetImageIndex(true), 31 + first + selected[p]);
        first += counts[p];
    }
    // The Notes gallery shows the third note, the crotchet.
    EXPECT_EQ(frame.m_pPalettes->m_buttons[2].m_strName, QStringLiteral("Crotchet"));
}

TEST_F(RibbonTest, AGalleryWithFewerPicturesThanButtonsOrNoneStillKeepsTheIndexes)
{
    // No Notes palette at all; 3 Doublings (no stored strip for 3 buttons);
    // 7 Embellishments (a stored strip); 12 Piobaireachd.
    AddPalette(QStringLiteral("Doublings"), 3);
    AddPalette(QStringLiteral("Embellishments"), 7);
    AddPalette(QStringLiteral("Piobaireachd"), 12);
    CMainFrame frame;
    frame.BuildRibbon();

    // With no Notes key at all, the count is 0 and nothing fails.
    EXPECT_EQ(frame.m_nNotesCount, 0);
    EXPECT_EQ(frame.m_nDoublingsCount, 3);
    EXPECT_EQ(frame.m_nEmbellishmentsCount, 7);
    EXPECT_EQ(frame.m_nPiobaireachdCount, 12);
    const RibbonCategory* insert = frame.m_wndRibbonBar.GetCategory(0);
    // 31 Insert pictures plus 3 + 7 + 12 = 22 palette pictures.
    ASSERT_EQ(insert->GetImages(true).GetCount(), 31 + 22);

    // Empty Notes: nothing selected, its own picture kept.
    EXPECT_EQ(frame.m_pNotesGallery->GetCount(), 0);
    // An empty gallery selects nothing, and its face keeps picture 26 of the Insert strip.
    EXPECT_EQ(frame.m_pNotesGallery->GetSelectedItem(), -1);
    EXPECT_EQ(frame.m_pNotesGallery->GetImageIndex(true), 26);
    // Doublings: placeholders for its three buttons, item 0 shown.
    EXPECT_EQ(frame.m_pDoublingsGallery->GetCount(), 3);
    // Each button still gets a non-null picture, so the indexes of the later palettes hold.
    EXPECT_FALSE(frame.m_pDoublingsGallery->GetItemImage(2).isNull());
    EXPECT_EQ(frame.m_pDoublingsGallery->GetImageIndex(true), 31 + 0);
    // Embellishments: item 4 is its fifth picture, after the three Doublings.
    EXPECT_EQ(frame.m_pEmbellishmentsGallery->GetImageIndex(true), 31 + 3 + 4);
    EXPECT_EQ(insert->GetImages(true).GetImage(31 + 3 + 4), frame.m_pEmbellishmentsGallery->GetItemImage(4));
    // Piobaireachd: item 10 of 12.
    EXPECT_EQ(frame.m_pPiobaireachdGallery->GetCount(), 12);
    EXPECT_EQ(frame.m_pPiobaireachdGallery->GetSelectedItem(), 10);
    // The offset skips 3 Doublings and 7 Embellishments, then adds the selected item 10: 31 + 10 +
    // 10 = 51.
    EXPECT_EQ(frame.m_pPiobaireachdGallery->GetImageIndex(true), 31 + 10 + 10);
    EXPECT_EQ(frame.m_pPiobaireachdGallery->GetItemToolTip(11), QStringLiteral("Piobaireachd 11"));

    // A palette smaller than its initial selection keeps its own picture too.
    Registry fresh;
    // From here to the end of the test, frames read this registry, which holds only a two-movement
    // Piobaireachd palette.
    Registry::Scoped useFresh{fresh};
    const RegKey key = fresh.CreateKey(MovementDefinitions::RootPath() << QStringLiteral("Piobaireachd"));
    for (int i = 0; i < 2; ++i) {
        const RegKey movement = key.CreateSubKey(QStringLiteral("P%1").arg(i));
        movement.SetString(QStringLiteral("Chars"), QStringLiteral("$"));
        movement.SetString(QStringLiteral("RelativeNotePositions"), QStringLiteral("4"));
        // No stave values are set here; only the characters, note positions and toolbar index.
        movement.SetDword(QStringLiteral("ToolbarIndex"), uint32_t(i));
    }
    CMainFrame small;
    small.BuildRibbon();
    EXPECT_EQ(small.m_nPiobaireachdCount, 2);
    // Two items are fewer than the Piobaireachd selection of 10, so nothing is selected and the
    // face keeps picture 29.
    EXPECT_EQ(small.m_pPiobaireachdGallery->GetSelectedItem(), -1);
    EXPECT_EQ(small.m_pPiobaireachdGallery->GetImageIndex(true), 29);
}

TEST_F(RibbonTest, UnequalInsertStripsAreReportedAndTheRestIsBuilt)
{
    // Each strip is loaded from the resources by ID, except strip 341, which is cut to 30 pictures
    // of 16 pixels.
    CMainFrame::s_bitmapLoader = [](int id) {
        QImage strip(QStringLiteral(":/bitmaps/%1.png").arg(id));
        return id == 341 ? strip.copy(0, 0, 16 * 30, 16) : strip;  // one picture short
    };
    CMainFrame frame;
    frame.BuildRibbon();

    // Exactly one exclamation box is shown, with the text and buttons below.
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, QStringLiteral("Error in GUI image creation."));
    EXPECT_EQ(ui.MessageBoxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
    // The Insert image count stays 31 even though the strips do not match.
    EXPECT_EQ(frame.m_nInsertImageCount, 31);
    // No small Insert strip is kept, but the two panels, all five categories and both tab elements
    // are still built.
    EXPECT_EQ(frame.m_wndRibbonBar.GetCategory(0)->GetImages(false).GetCount(), 0);
    EXPECT_EQ(frame.m_wndRibbonBar.GetCategory(0)->GetPanels().size(), 2u);
    EXPECT_EQ(frame.m_wndRibbonBar.GetCategoryCount(), 5);
    EXPECT_EQ(frame.m_wndRibbonBar.GetTabElements().size(), 2u);
}

TEST_F(RibbonTest, PicturesOfEachCategory)
{
    ImportShippedPalettes();
    CMainFrame frame;
    frame.BuildRibbon();
    RibbonBar& bar = frame.m_wndRibbonBar;
    // Wide enough that the categories are grabbed as they lay themselves out, not collapsed.
    bar.resize(1500, bar.sizeHint().height());
    bar.show();
    for (int c = 0; c < bar.GetCategoryCount(); ++c) {
        bar.SetActiveCategory(c);
        // Pending layout and paint events run first, so the grab shows the newly active category.
        QApplication::processEvents();
        const QImage picture = bar.grab().toImage();
        EXPECT_FALSE(picture.isNull());
        TestSupport::SavePicture(picture, QStringLiteral("ribbon-%1").arg(c));
    }
    // Narrow: the panels collapse from the right into their icons.
    bar.SetActiveCategory(1);
    // At 420 pixels the last panel of the Edit category collapses and the first one stays open.
    bar.resize(420, bar.sizeHint().height());
    QApplication::processEvents();
    EXPECT_TRUE(bar.GetCategory(1)->GetPanels().back()->IsCollapsed());
    EXPECT_FALSE(bar.GetCategory(1)->GetPanels().front()->IsCollapsed());
    TestSupport::SavePicture(bar.grab().toImage(), QStringLiteral("ribbon-narrow"));
    bar.ShowKeyTips(true);
    EXPECT_TRUE(bar.AreKeyTipsShown());
    TestSupport::SavePicture(bar.grab().toImage(), QStringLiteral("ribbon-narrow-keytips"));
    bar.ShowKeyTips(false);

    // While the main panel is open, key tips are gathered from it alone.
    bar.OpenMainPanel();
    QApplication::processEvents();
    // Key tips of the open main panel: only its own (Print "p").
    const auto tips = bar.GetKeyTips();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].first, QStringLiteral("p"));
    bar.ShowKeyTips(true);
    EXPECT_TRUE(bar.AreKeyTipsShown());
    TestSupport::SavePicture(bar.GetMainPanel()->grab().toImage(), QStringLiteral("ribbon-main-panel-keytips"));
    bar.ShowKeyTips(false);
    TestSupport::SavePicture(bar.GetMainPanel()->grab().toImage(), QStringLiteral("ribbon-main-panel"));
    // The main panel is hidden before the gallery popup is opened, so the two never show at once.
    bar.GetMainPanel()->hide();
    // ShowPopup returns the popup widget, which is grabbed and then closed.
    QWidget* popup = frame.m_pNotesGallery->ShowPopup();
    QApplication::processEvents();
    TestSupport::SavePicture(popup->grab().toImage(), QStringLiteral("ribbon-notes-gallery"));
    popup->close();
}

}  // namespace

namespace {

TEST(RibbonLabelTest, KeyTipAfterTheLineFeedAndMenuMarksHiddenOnTheFace)
{
    const std::vector<std::tuple<QString, QString, QString, QString>> cases{
        // label, text, key tip, face
        {"Clipboard\nd", "Clipboard", "d", "Clipboard"},
        {"\na", "", "a", ""},
        {"&Play", "&Play", "", "Play"},
        {"Save &As...", "Save &As...", "", "Save As..."},
        {"Rock && Roll", "Rock && Roll", "", "Rock && Roll"},  // one '&' shown
        {"Properties\nProperties of Selected Item", "Properties", "Properties of Selected Item", "Properties"},
    };
    // Each label is split first, and the face is then made from the text part only.
    for (const auto& [label, text, keys, face] : cases) {
        const auto [splitText, splitKeys] = RibbonElement::SplitLabel(label);
        EXPECT_EQ(splitText, text);
        EXPECT_EQ(splitKeys, keys);
        // DisplayText drops a single '&' and keeps '&&' as it is, so "Save &As..." shows "Save
        // As..." and "Rock && Roll" is unchanged.
        EXPECT_EQ(RibbonElement::DisplayText(splitText), face);
    }
    RibbonButton play(ID_PLAY_PLAY, QStringLiteral("&Play"), 3, 3);
    // A RibbonButton built on its own already shows the display text on its tool button.
    EXPECT_EQ(play.GetToolButton()->text(), QStringLiteral("Play"));
}

// Every command of the ribbon has a handler along the route of a score's
// window, so none is left disabled for want of one; only Select All is,
// as the ribbon has always shown it.
class RibbonCommandsTest : public OpenScoreTest {};

TEST_F(RibbonCommandsTest, EveryCommandOfTheRibbonHasAHandler)
{
    // A score is opened so that the route includes the targets of its window.
    OpenScore();
    const CommandRouter::Route route = app->GetCommandRoute();
    // Top-level table elements first; sub items are appended as the loop below reaches each
    // element.
    std::vector<const RibbonTable::Element*> elements;
    for (const RibbonTable::Category& category : RibbonTable::Categories())
        for (const RibbonTable::Panel& panel : category.panels)
            for (const RibbonTable::Element& element : panel.elements)
                elements.push_back(&element);
    for (size_t i = 0; i < elements.size(); ++i) {
        // Sub items live in the table and not in this vector, so their addresses stay valid while
        // the vector grows.
        for (const RibbonTable::Element& item : elements[i]->subItems)
            elements.push_back(&item);
        const int id = elements[i]->id;
        // ID 0 stands for separators and labels, which run no command.
        if (id == 0)
            continue;  // a separator or a label
        // A command counts as handled when any target on the route has a handler for it.
        const bool handled = std::any_of(route.begin(), route.end(),
                                         [id](CommandTarget* t) { return t->HasHandler(id); });
        // Every ID must be handled, except Select All, which must have no handler at all.
        EXPECT_EQ(handled, id != ID_EDIT_SELECT_ALL) << elements[i]->label << " (" << id << ")";
    }
}

}  // namespace
