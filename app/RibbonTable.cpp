/*
 * Describes every ribbon category as data. Each category holds a name, two numbers and its panels;
 * each panel holds a name, a number and its elements. Small builder functions fill Element records
 * so that each row reads like the ribbon it describes. Categories builds the whole table once and
 * hands out that same instance afterwards.
 */
#include "app/RibbonTable.h"

#include "document/CommandIds.h"

#include <utility>

namespace RibbonTable {
namespace {
using Kind = RibbonElement::Kind;

// Every builder starts here, so any field it does not set keeps Element's default. The prompt
// defaults to an empty string.
Element Make(Kind kind, int id, const char* label, const char* prompt = "")
{
    Element element;
    element.kind = kind;
    element.id = id;
    element.label = label;
    element.prompt = prompt;
    return element;
}
Element Button(int id, const char* label, int smallImage, int largeImage, const char* prompt = "")
{
    Element element = Make(Kind::Button, id, label, prompt);
    element.smallImage = smallImage;
    element.largeImage = largeImage;
    return element;
}
Element Separator()
{
    // Separators and labels carry no command id and no text.
    return Make(Kind::Separator, 0, "");
}
Element Label()
{
    // Has no text; the table places it between two fields of a panel.
    return Make(Kind::Label, 0, "");
}
Element CheckBox(int id, const char* label)
{
    // Check boxes carry only an id and a label; their images keep Element's defaults.
    return Make(Kind::CheckBox, id, label);
}
// An edit, slider or combo box of the given width.
Element Field(Kind kind, int id, const char* label, int width, const char* prompt)
{
    // The width is the only field added beyond Make's. The Tempo edit gets 50, its slider 100 and
    // the Play combo box 60.
    Element element = Make(kind, id, label, prompt);
    element.width = width;
    return element;
}
// A gallery whose picture doubles as small and large.
Element Gallery(int id, const char* label, int image, int iconsInRow, int selected, const char* prompt)
{
    // Built as a button first so the image and prompt are set the usual way, then retagged as a
    // gallery. Notes gets image 26 for both sizes, 7 items per row and item 2 selected.
    Element element = Button(id, label, image, image, prompt);
    element.kind = Kind::Gallery;
    element.iconsInRow = iconsInRow;
    element.selected = selected;
    return element;
}
Element WithMenu(Element button, std::vector<Element> items)
{
    // The menu items move into the button, whose other fields stay as given.
    button.subItems = std::move(items);
    return button;
}

// One row per element, as the ribbon shows them.
// clang-format off
std::vector<Category> Build()
{
    // Categories, panels and elements keep the order listed here. Within a panel that order
    // decides the grid columns, since RibbonPanel stacks small elements three to a column and
    // gives large ones and separators a column of their own.
    return {
        {"Insert", 341, 339,
         {{"Area", 17,
           {Button(ID_INSERT_PAGE, "Page", 5, 5, "Page\nAdd a new page"), Separator(),
            Button(ID_INSERT_TEXT, "Text", 6, 6, "Text\nAdd a new text area"),
            Button(ID_INSERT_MUSIC, "Music", 7, 7, "Music\nAdd a new music area"),
            Button(ID_INSERT_IMAGE, "Image", 9, 9, "Image\nInsert a new image area")}},
          {"Notation", 32,
           {Gallery(ID_PALETTE_NOTES, "Notes", 26, 7, 2, "Notes\nInsert new notes"),
            Gallery(ID_PALETTE_DOUBLINGS, "Doublings", 27, 3, 0, "Doublings\nInsert new doublings"),
            Gallery(ID_PALETTE_EMBELLISHMENTS, "Embellishments", 28, 4, 4,
                    "Embellishments\nInsert new embellishments"),
            Gallery(ID_PALETTE_PIOBAIREACHD, "Piobaireachd", 29, 4, 10,
                    "Piobaireachd\nInsert new piobaireachd movements")}}}},
        {"Edit", 341, 339,
         {{"Clipboard\nd", 27,
           {Button(ID_EDIT_PASTE, "Paste\nv", 0, 0, "Insert Clipboard contents\nPaste"),
            Button(ID_EDIT_CUT, "Cut\nx", 30, -1, "Cut the selection and put it on the Clipboard\nCut"),
            Button(ID_EDIT_COPY, "Copy\nc", 1, -1, "Copy the selection and put it on the Clipboard\nCopy"),
            Button(ID_EDIT_SELECT_ALL, "Select All\na", -1, -1, "Select the entire document\nSelect All")}},
          {"Notation", 31,
           {Button(ID_EDIT_GROUP, "Group", 11, 11, "Group\nGroup notes together"),
            Button(ID_EDIT_UNGROUP, "Ungroup", 12, 12, "Ungroup\nRemove note grouping"),
            Button(ID_EDIT_TIE, "Tie", 15, 15, "Tie\nToggle note tie"),
            Button(ID_EDIT_DOT, "Dot", 13, 13, "Dot\nToggle note dot"),
            Button(ID_EDIT_NOTE_CUT, "Cut", 14, 14, "Cut\nToggle note cut")}},
          {"Bars", 7,
           {Button(ID_EDIT_INSERT_BAR, "Insert bar", 16, 16, "Insert\nAdd new bar before selected one"),
            Button(ID_EDIT_INSERT_REPEATS, "Insert repeats", 3, 3, "Repeats\nInsert 1st and 2nd repeat markers"),
            Button(ID_EDIT_DELETE_REPEATS, "Delete repeats", 21, 21,
                   "Delete repeats\nDelete 1st and 2nd repeat markers")}},
          {"Text", 2,
           {Button(ID_EDIT_TEXT_LEFT, "Left", 17, 17, "Left\nLeft justify text"),
            Button(ID_EDIT_TEXT_CENTRE, "Centre", 19, 19, "Centre\nCentre justify text"),
            Button(ID_EDIT_TEXT_RIGHT, "Right", 18, 18, "Right\nRight justify text")}},
          {"Actions", 22,
           {Button(ID_EDIT_DELETE, "Delete", 20, 20, "Delete\nDelete selected item"),
            Button(ID_EDIT_BRING_TO_FRONT, "Bring to front", 22, 22, "Bring item layer forward\nBring to front"),
            Button(ID_EDIT_SEND_TO_BACK, "Send to back", 23, 23, "Send item layer backward\nSend to back"),
            Button(ID_EDIT_AUTO_ORGANISE, "Auto organise", 24, 24,
                   "Auto organise\nArrange selected item automatically"),
            Button(ID_EDIT_CHECK_VALUES, "Check values", 25, 25, "Toggle note values check\nCheck values"),
            Button(ID_EDIT_PROPERTIES, "Properties\nProperties of Selected Item", 2, 2,
                   "Properties\nProperties of selected item"),
            Button(ID_TOOLS_LOCK, "Lock", 4, 4, "Lock\nLock tune against edits")}}}},
        {"&Play", 322, 321,
         {{"Control", 28,
           {Button(ID_PLAY_REWIND, "Rewind", 0, 0, "Rewind play to start of tune\nRewind"),
            Button(ID_PLAY_STOP, "Stop", 2, 2, "Stop playing\nStop"),
            Button(ID_PLAY_PLAY, "&Play", 3, 3, "Play music\nPlay"),
            Button(ID_PLAY_PAUSE, "Pause", 4, 4, "Pause play\nPause"), Separator(),
            Button(ID_PLAY_LOOP, "Loop", 7, 7, "Play continuously\nLoop")}},
          {"Tempo", 29,
           {Field(Kind::Edit, ID_PLAY_TEMPO, "Tempo:", 50, "Set overal tune tempo\nTempo"), Label(),
            Field(Kind::Slider, ID_PLAY_TEMPO_SLIDER, "", 100, "\n Set Tempo (bpm)")}},
          {"Instrument Selection", 30,
           {Gallery(ID_PLAY_INSTRUMENT, "Select", 8, 2, 0, "Instrument selected"), Label(),
            Field(Kind::ComboBox, ID_PLAY_PART, "Play:", 60, "Play specific part or all parts/nSelect part(s)")}}}},
        {"Tools", 327, 326,
         {{"Import", 26,
           {Button(ID_IMPORT_VERSION2, "TQB v3", 0, 0, "Read Talvaskerr v2 music files\nImport Talvaskerr 2"),
            Button(ID_IMPORT_BWW, "BWW", 1, 1, "Read Bagpiper Music Writer files\nImport BWW")}},
          {"Export", 33,
           {Button(ID_EXPORT_WAV, "WAV", 4, 4, "Export tune as WAV audio file\nExport WAV audio"),
            Button(ID_EXPORT_PLAYER_FILE, "TQP", 3, 3, "Export TalvaskerrPro Player TQP files\nExport TQP Pro")}}}},
        {"&Desktop", 110, 111,
         {{"Configuration", 16,
           {CheckBox(ID_VIEW_AUTO_ZOOM, "Load tunes zoomed to page width"),
            CheckBox(ID_VIEW_MARGINS, "Show page margins")}},
          {"View", 34, {CheckBox(ID_VIEW_STATUS_BAR, "Status Bar")}},
          {"Window\nw", 35,
           {WithMenu(Button(ID_WINDOW_MANAGER, "Windows\ni", -1, 1), {Button(ID_WINDOW_NEW, "&New Window", -1, -1)})}}}},
    };
}
// clang-format on
}  // namespace

const std::vector<Category>& Categories()
{
    // A function-local static is built on the first call only, and C++ initialises it once even
    // under concurrent first calls. It lives until the program exits, and callers share it by
    // reference.
    static const std::vector<Category> categories = Build();
    return categories;
}

}  // namespace RibbonTable
