/*
 * Translates Qt key presses into the program's Mac-style keys, and picks out Ctrl (Command) menu
 * shortcuts. A table built on first use maps each known Qt key to a code, an optional fixed text
 * and a modifier flag. mac_key looks a key up there and falls back to the event's own text with
 * code -1 for any key the table lacks. shortcut_key does not use the table: it reads only the
 * event's key value and modifiers.
 */
#include "platform/qt/keys.h"

#include <QKeyEvent>

#include <unordered_map>

namespace plat::qt {

namespace {

// One row of the table: the code to report, the text that replaces the event's own when it is not
// null, and whether the key only changes modifier state.
struct Entry {
    int code;
    const char* text; // nullptr: the event's own text
    bool modifier = false;
};

// Letters, digits and punctuation go by their place on the Mac ANSI keyboard, shifted symbols by
// the key they are typed on. The special keys carry the control characters a Mac sends for them.
const std::unordered_map<int, Entry>& table()
{
    // A function-local static, built once on the first call and shared by every lookup after. A
    // shifted symbol repeats the code of its unshifted key (Exclam and 1 are both 18), so the code
    // alone does not tell which character was typed; the text does.
    static const std::unordered_map<int, Entry> t = {
        {Qt::Key_A, {0, nullptr}}, {Qt::Key_S, {1, nullptr}}, {Qt::Key_D, {2, nullptr}},
        {Qt::Key_F, {3, nullptr}}, {Qt::Key_H, {4, nullptr}}, {Qt::Key_G, {5, nullptr}},
        {Qt::Key_Z, {6, nullptr}}, {Qt::Key_X, {7, nullptr}}, {Qt::Key_C, {8, nullptr}},
        {Qt::Key_V, {9, nullptr}}, {Qt::Key_B, {11, nullptr}}, {Qt::Key_Q, {12, nullptr}},
        {Qt::Key_W, {13, nullptr}}, {Qt::Key_E, {14, nullptr}}, {Qt::Key_R, {15, nullptr}},
        {Qt::Key_Y, {16, nullptr}}, {Qt::Key_T, {17, nullptr}}, {Qt::Key_O, {31, nullptr}},
        {Qt::Key_U, {32, nullptr}}, {Qt::Key_I, {34, nullptr}}, {Qt::Key_P, {35, nullptr}},
        {Qt::Key_L, {37, nullptr}}, {Qt::Key_J, {38, nullptr}}, {Qt::Key_K, {40, nullptr}},
        {Qt::Key_N, {45, nullptr}}, {Qt::Key_M, {46, nullptr}},

        {Qt::Key_1, {18, nullptr}}, {Qt::Key_2, {19, nullptr}}, {Qt::Key_3, {20, nullptr}},
        {Qt::Key_4, {21, nullptr}}, {Qt::Key_6, {22, nullptr}}, {Qt::Key_5, {23, nullptr}},
        {Qt::Key_9, {25, nullptr}}, {Qt::Key_7, {26, nullptr}}, {Qt::Key_8, {28, nullptr}},
        {Qt::Key_0, {29, nullptr}},
        {Qt::Key_Exclam, {18, nullptr}}, {Qt::Key_At, {19, nullptr}}, {Qt::Key_NumberSign, {20, nullptr}},
        {Qt::Key_Dollar, {21, nullptr}}, {Qt::Key_AsciiCircum, {22, nullptr}}, {Qt::Key_Percent, {23, nullptr}},
        {Qt::Key_ParenLeft, {25, nullptr}}, {Qt::Key_Ampersand, {26, nullptr}}, {Qt::Key_Asterisk, {28, nullptr}},
        {Qt::Key_ParenRight, {29, nullptr}},

        {Qt::Key_Equal, {24, nullptr}}, {Qt::Key_Plus, {24, nullptr}},
        {Qt::Key_Minus, {27, nullptr}}, {Qt::Key_Underscore, {27, nullptr}},
        {Qt::Key_BracketRight, {30, nullptr}}, {Qt::Key_BraceRight, {30, nullptr}},
        {Qt::Key_BracketLeft, {33, nullptr}}, {Qt::Key_BraceLeft, {33, nullptr}},
        {Qt::Key_Apostrophe, {39, nullptr}}, {Qt::Key_QuoteDbl, {39, nullptr}},
        {Qt::Key_Semicolon, {41, nullptr}}, {Qt::Key_Colon, {41, nullptr}},
        {Qt::Key_Backslash, {42, nullptr}}, {Qt::Key_Bar, {42, nullptr}},
        {Qt::Key_Comma, {43, nullptr}}, {Qt::Key_Less, {43, nullptr}},
        {Qt::Key_Slash, {44, nullptr}}, {Qt::Key_Question, {44, nullptr}},
        {Qt::Key_Period, {47, nullptr}}, {Qt::Key_Greater, {47, nullptr}},
        {Qt::Key_QuoteLeft, {50, nullptr}}, {Qt::Key_AsciiTilde, {50, nullptr}},
        {Qt::Key_Space, {49, " "}},

        {Qt::Key_Return, {36, "\r"}}, {Qt::Key_Enter, {76, "\x03"}}, {Qt::Key_Tab, {48, "\t"}},
        {Qt::Key_Backtab, {48, "\t"}}, {Qt::Key_Escape, {53, "\x1b"}},
        // Backspace is the Mac's Delete (51). A PC keyboard's Delete key is where users look to
        // delete, so it raises the same code; the Mac's forward delete (117) has no key here.
        {Qt::Key_Backspace, {51, "\x08"}}, {Qt::Key_Delete, {51, "\x7f"}},
        {Qt::Key_Left, {123, "\x1c"}}, {Qt::Key_Right, {124, "\x1d"}},
        {Qt::Key_Up, {126, "\x1e"}}, {Qt::Key_Down, {125, "\x1f"}},
        {Qt::Key_PageUp, {116, "\x0b"}}, {Qt::Key_PageDown, {121, "\x0c"}},
        {Qt::Key_Home, {115, "\x01"}}, {Qt::Key_End, {119, "\x04"}}, {Qt::Key_Help, {114, "\x05"}},

        {Qt::Key_F1, {122, "\x10"}}, {Qt::Key_F2, {120, "\x10"}}, {Qt::Key_F3, {99, "\x10"}},
        {Qt::Key_F4, {118, "\x10"}}, {Qt::Key_F5, {96, "\x10"}}, {Qt::Key_F6, {97, "\x10"}},
        {Qt::Key_F7, {98, "\x10"}}, {Qt::Key_F8, {100, "\x10"}}, {Qt::Key_F9, {101, "\x10"}},
        {Qt::Key_F10, {109, "\x10"}}, {Qt::Key_F11, {103, "\x10"}}, {Qt::Key_F12, {111, "\x10"}},

        {Qt::Key_Shift, {56, "", true}}, {Qt::Key_Control, {55, "", true}},
        {Qt::Key_Meta, {59, "", true}}, {Qt::Key_Alt, {58, "", true}}, {Qt::Key_AltGr, {58, "", true}},
        {Qt::Key_CapsLock, {57, "", true}},
    };
    // Returned by reference, so no lookup copies the map.
    return t;
}

} // namespace

MacKey mac_key(int qt_key, const QString& text)
{
    // Begins with the event's text and MacKey's defaults, so a key missing from the table comes
    // back with its typed text, code -1 and modifier false.
    MacKey k;
    k.text = text.toStdString();
    // find rather than operator[]: the map is const, and an unknown key must not be added to it.
    auto it = table().find(qt_key);
    if (it == table().end())
        return k;
    k.code = it->second.code;
    k.modifier = it->second.modifier;
    // Only a non-null text replaces the event's. Letter, digit and symbol rows keep what was
    // typed, with its case and shift. Modifier rows hold "", so the text Qt attached to a bare
    // modifier press is cleared.
    if (it->second.text)
        k.text = it->second.text;
    return k;
}

// Takes the key and text from the event and applies the same table.
MacKey mac_key(const QKeyEvent& e) { return mac_key(e.key(), e.text()); }

std::optional<std::string> shortcut_key(const QKeyEvent& e)
{
    // Qt reports Command as Control on macOS, so one test covers both.
    const auto mods = e.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // Shift and keypad are masked away first, so Ctrl+Shift+O and Ctrl with a keypad digit still
    // count. Any further modifier beside Control, or no Control at all, gives nothing.
    if (mods != Qt::ControlModifier)
        return std::nullopt;
    const int key = e.key();
    // Qt numbers its letter keys A to Z in a row, so the offset gives the capital: Key_O minus
    // Key_A is 14, and 'A' + 14 is 'O'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::string(1, char('A' + (key - Qt::Key_A)));
    // Digits run the same way, giving "0" to "9".
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return std::string(1, char('0' + (key - Qt::Key_0)));
    // For the remaining printable ASCII keys, Qt's key value is the character itself, so
    // Key_Period gives ".". Keys above this range, such as arrows and function keys, give nothing.
    if (key > 0x20 && key < 0x7f)
        return std::string(1, char(key));
    return std::nullopt;
}

} // namespace plat::qt
