#include "platform/dialogs.h"

#include "platform/application.h"
#include "platform/event_loop.h"

#include <cstdio>

namespace plat {

std::vector<std::string> ScriptedDialogs::messages() const
{
    std::vector<std::string> out;
    for (const auto& a : asked)
        if (a.kind == Asked::Kind::Message)
            out.push_back(a.text);
    return out;
}

std::optional<FolderItem> ScriptedDialogs::answer(Asked::Kind k, const FileDialogOptions& o)
{
    asked.push_back({k, o, {}});
    if (answers.empty())
        return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
}

namespace {
DialogPort* port = nullptr;

// Runs a dialog modally: nothing else runs meanwhile. The active window hears Deactivate as the
// dialog opens and Activate again as it closes, before the handler that opened it goes on: what
// that handler does after the dialog is not undone by the window's activation.
template <class F>
auto modal(F&& f)
{
    if (auto* a = app_if_any())
        a->dialog_opened();
    auto result = [&] {
        loop().enter_modal();
        struct Leave {
            ~Leave() { loop().leave_modal(); }
        } leave;
        return f();
    }();
    if (auto* a = app_if_any())
        a->reactivate();
    return result;
}
} // namespace

void set_dialog_port(DialogPort* p) { port = p; }

std::optional<FolderItem> GetOpenFolderItem(const FileDialogOptions& o)
{
    return modal([&] { return port ? port->open_file(o) : std::nullopt; });
}

std::optional<FolderItem> GetSaveFolderItem(const FileDialogOptions& o)
{
    return modal([&] { return port ? port->save_file(o) : std::nullopt; });
}

void MsgBox(const std::string& text)
{
    modal([&] {
        if (port)
            port->message(text);
        else
            std::fprintf(stderr, "aerolune: %s\n", text.c_str());
        return 0;
    });
}

} // namespace plat
