#pragma once
// The ribbon's categories, their panels and the elements of each panel, as
// data: the main frame builds the ribbon from it, and tests read it. An
// element's label may carry its key tip after a line feed ("Paste\nv"); its
// prompt is the string of its command, "description\ntooltip title".

#include "app/RibbonElement.h"

#include <vector>

namespace RibbonTable {

struct Element {
    RibbonElement::Kind kind = RibbonElement::Kind::Button;
    int id = 0;
    const char* label = "";
    int smallImage = -1;  // in the category's strips; -1 none
    int largeImage = -1;
    const char* prompt = "";
    int width = 0;                  // an edit, slider or combo box
    int iconsInRow = 0;             // a gallery
    int selected = 0;               // a gallery's item chosen at start
    std::vector<Element> subItems;  // a button's menu
};

struct Panel {
    const char* name;  // with its key tip after a line feed
    int icon;          // in the main frame's panel images
    std::vector<Element> elements;
};

struct Category {
    const char* name;
    int smallStrip;  // bitmap ids of the category's image strips
    int largeStrip;
    std::vector<Panel> panels;
};

// The categories in the order of their tabs.
const std::vector<Category>& Categories();
enum CategoryIndex { Insert, Edit, Play, Tools, Desktop };

}  // namespace RibbonTable
