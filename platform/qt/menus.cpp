/*
 * Builds Qt menus from the model's MenuBar and keeps their texts and enabling in step with it.
 * Each QAction carries its model item's name as data. When a menu is about to show, the hooks'
 * enabling pass runs, and then refresh looks each action's name up in the application's menu bar
 * and copies the text and the enabled state. Choosing an action sends that name to the command
 * hook. Shortcut keys are parsed here both for display and for item_for_key. menu_signature lets a
 * caller tell when fill_menus must rebuild the menus.
 */
#include "platform/qt/menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "platform/application.h"

namespace plat::qt {

namespace {

// Doubling every & makes Qt show it literally instead of underlining the letter after it.
QString escaped(const std::string& s)
{
    // A single & in a Qt menu text marks a mnemonic; the program's texts have none.
    return QString::fromStdString(s).replace(QChar('&'), QStringLiteral("&&"));
}

// The shortcut is shown in the menu but not registered with Qt: a disabled QAction would swallow
// its key before the enabling pass could enable it. The application's key filter dispatches it.
QString action_text(const MenuItem& item)
{
    QString text = escaped(item.text);
    const std::string key = shortcut_key_of(item);
    // An item with a shortcut shows it after a tab, as a Ctrl key sequence rendered in the
    // platform's native form.
    if (!key.empty())
        text += QChar('\t') + QKeySequence::fromString(QStringLiteral("Ctrl+") + QString::fromStdString(key))
                                  .toString(QKeySequence::NativeText);
    return text;
}

void refresh(QMenu& menu, MenuBar& model)
{
    // Separators are actions with no data, so their empty name skips them. A name the model no
    // longer has leaves its action as it was.
    for (QAction* a : menu.actions()) {
        const std::string name = a->data().toString().toStdString();
        if (name.empty())
            continue;
        if (const MenuItem* item = model.item(name)) {
            a->setText(action_text(*item));
            a->setEnabled(item->enabled);
        }
    }
}

QMenu* make_menu(QWidget* parent, const Menu& m, const MenuHooks& hooks)
{
    // The menu is parented to the target, so drop_old_menus finds it as a direct child on the next
    // rebuild.
    auto* menu = new QMenu(escaped(m.text), parent);
    for (const MenuItem& item : m.items) {
        // A text of "-" in the model stands for a separator rather than an item.
        if (item.text == "-") {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(action_text(item));
        a->setData(QString::fromStdString(item.name));
        a->setEnabled(item.enabled);
        // About and Quit roles let Qt place those items where the platform expects them (on macOS,
        // in the application menu).
        a->setMenuRole(item.kind == MenuItem::Kind::About  ? QAction::AboutRole
                       : item.kind == MenuItem::Kind::Quit ? QAction::QuitRole
                                                           : QAction::NoRole);
        // The name is copied into the lambda, so the connection does not depend on the model item
        // living on.
        const std::string name = item.name;
        // The menu is the connection's context object, so the connection ends when the menu is
        // deleted.
        QObject::connect(a, &QAction::triggered, menu, [hooks, name] { hooks.command(name); });
    }
    // Runs on every opening. The enabling pass comes first so that refresh reads the states it has
    // just set. Refresh reads the application's own menu bar, not the model given to fill_menus.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, hooks] {
        hooks.before_show();
        refresh(*menu, app().menu_bar());
    });
    return menu;
}

} // namespace

std::string shortcut_key_of(const MenuItem& item)
{
    // The prefixes are tried in turn, each removed when it starts the string, so "Cmd+o" becomes
    // "o" before the case step.
    std::string k = item.shortcut;
    for (const char* prefix : {"Cmd+", "Cmd-", "Ctrl+"})
        if (k.rfind(prefix, 0) == 0)
            k = k.substr(std::char_traits<char>::length(prefix));
    // A single lowercase letter is capitalised to match shortcut_key's output: "Cmd+o" gives "O",
    // while "Ctrl+." stays ".".
    if (k.size() == 1 && k[0] >= 'a' && k[0] <= 'z')
        k[0] = char(k[0] - 'a' + 'A');
    return k;
}

MenuItem* item_for_key(MenuBar& bar, const std::string& key)
{
    // The first item in menu order whose key matches wins. Items without a shortcut are skipped so
    // that an empty key never matches them.
    for (auto& m : bar.menus)
        for (auto& i : m.items)
            if (!i.shortcut.empty() && shortcut_key_of(i) == key)
                return &i;
    return nullptr;
}

std::string menu_signature(const MenuBar& bar)
{
    // Joins menu names and captions, and item names, shortcuts and kinds, with the ASCII unit,
    // record and group separators between fields. Item texts and enabling are left out; refresh
    // updates those each time a menu opens.
    std::string s;
    for (const auto& m : bar.menus) {
        s += m.name + '\x1f' + m.text + '\x1e';
        for (const auto& i : m.items)
            s += i.name + '\x1f' + i.shortcut + '\x1f' + char('0' + int(i.kind)) + '\x1e';
        s += '\x1d';
    }
    return s;
}

namespace {

// clear() removes the actions but does not delete the submenus the target owns as children. Those
// go through deleteLater, which defers deletion to the event loop, so a menu whose signal is still
// being handled outlives this call.
template <class Target>
void drop_old_menus(Target& target)
{
    target.clear();
    // Only direct children: nested menus are owned by their own parent menus and go with them. The
    // template keyword is needed because Target is a dependent type.
    for (QMenu* old : target.template findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
}

} // namespace

// Rebuilds a window's menu bar with one top-level menu per model menu.
void fill_menus(QMenuBar& target, const MenuBar& model, const MenuHooks& hooks)
{
    drop_old_menus(target);
    for (const Menu& m : model.menus)
        target.addMenu(make_menu(&target, m, hooks));
}

// Same as the bar form, for a menu, such as the tray icon's, that holds one submenu per model
// menu.
void fill_menus(QMenu& target, const MenuBar& model, const MenuHooks& hooks)
{
    drop_old_menus(target);
    for (const Menu& m : model.menus)
        target.addMenu(make_menu(&target, m, hooks));
}

} // namespace plat::qt
