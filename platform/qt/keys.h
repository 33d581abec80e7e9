#pragma once
// Keys as the program knows them: Mac virtual key codes (positions on the ANSI layout) and the
// characters a Mac key event carries for the special keys.
#include <QString>

#include <optional>
#include <string>

class QKeyEvent;

namespace plat::qt {

struct MacKey {
    int code = -1;        // -1: a key the program has no code for
    std::string text;     // what KeyDown receives
    bool modifier = false; // Shift, Control, Option, Command: state only, no KeyDown
};

MacKey mac_key(const QKeyEvent& e);
MacKey mac_key(int qt_key, const QString& text);

// The menu-shortcut key of a Ctrl (Command) key press ("O", "."), or nothing.
std::optional<std::string> shortcut_key(const QKeyEvent& e);

} // namespace plat::qt
