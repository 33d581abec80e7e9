#pragma once
// The dialog port with real dialogs: QFileDialog for open and save, QMessageBox for messages.
// The model has already marked the loop modal; these run nested event loops.
#include "platform/dialogs.h"

#include <QStringList>

#include <functional>

class QWidget;

namespace plat::qt {

// "Chime sets (*.alf)" per file type, then "All files (*)".
QStringList name_filters(const std::vector<FileType>& types);

class QtDialogs final : public DialogPort {
public:
    // parent: the window the dialog belongs to (may give nothing); before: brings the view up to
    // date, since a dialog can open in the middle of an event that has just shown a window.
    QtDialogs(std::function<QWidget*()> parent, std::function<void()> before);

    std::optional<FolderItem> open_file(const FileDialogOptions& o) override;
    std::optional<FolderItem> save_file(const FileDialogOptions& o) override;
    void message(const std::string& text) override;
    // Rejects every dialog showing, Qt's own inside ours too (a file dialog's "replace?" box), so
    // each nested loop ends: a message box simply closes, a file dialog gives nothing.
    void cancel() override;

private:
    std::optional<FolderItem> run(const FileDialogOptions& o, bool save);
    std::function<QWidget*()> parent_;
    std::function<void()> before_;
};

} // namespace plat::qt
