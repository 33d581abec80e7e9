// The menu bar: File and Controls, with their items in order.
#include "app/menu_bar.h"

#include "platform/application.h"

namespace {

using Kind = plat::MenuItem::Kind;

// One menu item. name is the key that menu_handlers and the accessors below look it up by, so it
// must match those strings exactly. Only Quit has auto_enable set.
struct ItemRow {
    const char* name;
    Kind kind;
    const char* text;
    const char* shortcut; // the key pressed with Command (Ctrl here)
    bool auto_enable;
};

struct MenuRow {
    const char* name;
    const char* text;
    std::initializer_list<ItemRow> items;
};

// Menus and items appear in the order given here. A name that matches no handler gives an item
// that does nothing.
const MenuRow kMenus[] = {
    {"UntitledMenu1",
     "File",
     {
         {"FileOpen", Kind::Plain, "Open File", "O", false},
         {"FileClose", Kind::Plain, "Close", "W", false},
         {"FileSave", Kind::Plain, "Save As", "S", false},
         {"FileQuit", Kind::Quit, "Quit", "Q", true},
     }},
    {"UntitledMenu0",
     "Controls",
     {
         {"ControlsPause", Kind::Plain, "Pause", ".", false},
         {"ControlsPresetsWindow", Kind::Plain, "Presets Window", "", false},
         {"ControlsMakeYourOwnChimes", Kind::Plain, "Make Your Own Chimes", "", false},
         {"ControlsInfo", Kind::Plain, "Info", "", false},
         {"AppleAboutAerolune", Kind::About, "About Aerolune", "", false},
     }},
};

} // namespace

// The menu bar's constructor: each menu, then its items, appended in order.
void BuildMenuBar(plat::MenuBar& bar)
{
    // Cleared first, so building the bar again replaces the menus instead of adding a second copy.
    bar.menus.clear();
    for (const auto& m : kMenus) {
        plat::Menu menu{m.name, m.text, {}};
        for (const auto& i : m.items)
            menu.items.push_back({i.name, i.text, i.shortcut, i.auto_enable, true, i.kind});
        bar.menus.push_back(std::move(menu));
    }
}

namespace {
// Returns nullptr until _Startup has installed the application object, and also for an unknown
// name.
plat::MenuItem* item(const char* name)
{
    auto* a = plat::app_if_any();
    return a ? a->menu_item(name) : nullptr;
}
} // namespace

// Callers such as Event_EnableMenuItems pass the result through plat::deref with the item's name.
plat::MenuItem* FileOpen() { return item("FileOpen"); }
plat::MenuItem* FileClose() { return item("FileClose"); }
plat::MenuItem* FileSave() { return item("FileSave"); }
plat::MenuItem* FileQuit() { return item("FileQuit"); }
plat::MenuItem* ControlsPause() { return item("ControlsPause"); }
plat::MenuItem* ControlsPresetsWindow() { return item("ControlsPresetsWindow"); }
plat::MenuItem* ControlsInfo() { return item("ControlsInfo"); }
plat::MenuItem* AppleAboutAerolune() { return item("AppleAboutAerolune"); }
