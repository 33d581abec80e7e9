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
int open_dialogs = 0;

bool terminating()
{
    const auto* a = app_if_any();
    return a && a->terminating();
}

void print_message(const std::string& text) { std::fprintf(stderr, "aerolune: %s\n", text.c_str()); }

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
        ++open_dialogs;
        struct Leave {
            ~Leave()
            {
                --open_dialogs;
                loop().leave_modal();
            }
        } leave;
        return f();
    }();
    if (auto* a = app_if_any())
        a->reactivate();
    return result;
}

// A file dialog; ended by the program's termination, it is cancelled whatever its port answered.
template <class F>
std::optional<FolderItem> file_dialog(F&& ask)
{
    if (terminating())
        return std::nullopt;
    auto chosen = modal([&] { return port ? ask(*port) : std::nullopt; });
    if (terminating())
        return std::nullopt;
    return chosen;
}
} // namespace

void set_dialog_port(DialogPort* p) { port = p; }

void cancel_open_dialog()
{
    if (open_dialogs > 0 && port)
        port->cancel();
}

std::optional<FolderItem> GetOpenFolderItem(const FileDialogOptions& o)
{
    return file_dialog([&](DialogPort& p) { return p.open_file(o); });
}

std::optional<FolderItem> GetSaveFolderItem(const FileDialogOptions& o)
{
    return file_dialog([&](DialogPort& p) { return p.save_file(o); });
}

void MsgBox(const std::string& text)
{
    // Ending, the program shows nothing more; what it had to say still reaches the log.
    if (terminating()) {
        print_message(text);
        return;
    }
    modal([&] {
        if (port)
            port->message(text);
        else
            print_message(text);
        return 0;
    });
}

} // namespace plat
