#pragma once
// Modal dialogs behind a port: the view shows real file dialogs and message boxes, tests script
// the answers. While one is open no other model event runs.
#include "platform/files.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct FileDialogOptions {
    std::string title;
    std::vector<FileType> filter;
    FolderItem initial_folder; // missing: the platform's default
    std::string suggested_name; // save dialogs only
};

class DialogPort {
public:
    virtual ~DialogPort() = default;
    virtual std::optional<FolderItem> open_file(const FileDialogOptions& o) = 0;
    virtual std::optional<FolderItem> save_file(const FileDialogOptions& o) = 0;
    virtual void message(const std::string& text) = 0;
    // The program is ending: close the dialog now showing as the user's Cancel (or a message
    // box's OK) would, so the call that shows it returns at once.
    virtual void cancel() {}
};

// Answers in order from a script and records what was asked.
class ScriptedDialogs final : public DialogPort {
public:
    struct Asked {
        enum class Kind { Open, Save, Message } kind;
        FileDialogOptions options;
        std::string text;
    };
    std::deque<std::optional<FolderItem>> answers; // per file dialog; cancel when it runs out
    std::vector<Asked> asked;

    std::optional<FolderItem> open_file(const FileDialogOptions& o) override { return answer(Asked::Kind::Open, o); }
    std::optional<FolderItem> save_file(const FileDialogOptions& o) override { return answer(Asked::Kind::Save, o); }
    void message(const std::string& text) override { asked.push_back({Asked::Kind::Message, {}, text}); }
    std::vector<std::string> messages() const;

private:
    std::optional<FolderItem> answer(Asked::Kind k, const FileDialogOptions& o);
};

void set_dialog_port(DialogPort* port); // nullptr: every dialog is cancelled, messages go to stderr

// Closes the dialog now open, if any, as cancelled (the application's termination).
void cancel_open_dialog();

// The program's calls: modal; the active window is deactivated while the dialog is open and
// activated again as it closes, before the call returns. Once the application is terminating, a
// file dialog gives no file (whatever its port answered) and a message goes to stderr unshown.
std::optional<FolderItem> GetOpenFolderItem(const FileDialogOptions& o);
std::optional<FolderItem> GetSaveFolderItem(const FileDialogOptions& o);
void MsgBox(const std::string& text);

} // namespace plat
