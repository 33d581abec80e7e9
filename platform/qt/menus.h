#pragma once
// The model's menu bar mirrored into Qt menus: a per-window QMenuBar, or the tray icon's menu.
// Enabling and texts come from the model's pass, run just before a menu opens.
#include "platform/menu.h"

#include <functional>
#include <string>

class QMenu;
class QMenuBar;

namespace plat::qt {

struct MenuHooks {
    std::function<void()> before_show;                     // the enabling pass
    std::function<void(const std::string& item)> command; // an item was chosen
};

// The key of an item's shortcut as the program writes it ("O" or "Cmd+O" alike), or "".
std::string shortcut_key_of(const MenuItem& item);
// The item a Ctrl (Command) key stands for, or nothing.
MenuItem* item_for_key(MenuBar& bar, const std::string& key);

// Changes whenever menus or items are added, removed or renamed.
std::string menu_signature(const MenuBar& bar);

// Replaces the contents of a menu bar, or of a menu (one submenu per model menu).
void fill_menus(QMenuBar& target, const MenuBar& model, const MenuHooks& hooks);
void fill_menus(QMenu& target, const MenuBar& model, const MenuHooks& hooks);

} // namespace plat::qt
