/*
 * Finds menu items by name or by shortcut, searching the menus and their items in order.
 */
#include "platform/menu.h"

namespace plat {

MenuItem* MenuBar::item(const std::string& name)
{
    for (auto& m : menus)
        for (auto& i : m.items)
            if (i.name == name)
                return &i;
    return nullptr;
}

MenuItem* MenuBar::item_for_shortcut(const std::string& key)
{
    for (auto& m : menus)
        for (auto& i : m.items)
            if (!i.shortcut.empty() && i.shortcut == key)
                return &i;
    return nullptr;
}

} // namespace plat
