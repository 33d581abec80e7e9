#pragma once
// The menu bar: menus of named items. Items are enabled by the EnableMenuItems pass that runs
// before a menu opens and before a shortcut is dispatched.
#include <string>
#include <vector>

namespace plat {

struct MenuItem {
    enum class Kind { Plain, About, Quit };
    std::string name;
    std::string text;
    std::string shortcut; // the key with Command (Ctrl on Linux): "O", "W", "S", "Q", "."
    bool auto_enable = false;
    bool enabled = true;
    Kind kind = Kind::Plain;

    bool Enabled() const { return enabled; }
    void set_enabled(bool v) { enabled = v; }
    const std::string& Text() const { return text; }
    void set_text(std::string t) { text = std::move(t); }
};

struct Menu {
    std::string name;
    std::string text;
    std::vector<MenuItem> items;
};

class MenuBar {
public:
    std::vector<Menu> menus;
    // The item of that name, or nothing.
    MenuItem* item(const std::string& name);
    // The item bound to a shortcut key, or nothing.
    MenuItem* item_for_shortcut(const std::string& key);
    int revision = 0;
};

} // namespace plat
