/*
 * Runs open and save dialogs and message boxes through Qt, each as a nested modal loop, and can
 * end all of them at once. run builds a QFileDialog from the options, calling before_ first and
 * parenting it to whatever parent_ gives, and returns the first chosen file or nothing.
 * name_filters and label_for turn the file types into Qt's filter strings, and cancel rejects
 * every visible dialog.
 */
#include "platform/qt/file_dialogs.h"

#include "platform/qt/names.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <map>

namespace plat::qt {

namespace {

QString label_for(const FileType& t)
{
    static const std::map<std::string, QString> labels = {
        {".alf", QStringLiteral("Chime sets")},
        {".alp", QStringLiteral("Aerolune preferences")},
    };
    auto it = labels.find(t.extension);
    if (it != labels.end())
        return it->second;
    // Unknown extensions are labelled by their upper-cased text without the dot: ".txt" gives "TXT
    // files", and a bare "." gives "Aerolune files".
    QString ext = QString::fromStdString(t.extension).remove(0, 1).toUpper();
    return ext.isEmpty() ? QStringLiteral("Aerolune files") : ext + QStringLiteral(" files");
}

} // namespace

QStringList name_filters(const std::vector<FileType>& types)
{
    QStringList filters;
    for (const auto& t : types)
        if (!t.extension.empty())
            filters << label_for(t) + QStringLiteral(" (*") + QString::fromStdString(t.extension) + QChar(')');
    // The catch-all filter is always added last, even for an empty list.
    filters << QStringLiteral("All files (*)");
    return filters;
}

QtDialogs::QtDialogs(std::function<QWidget*()> parent, std::function<void()> before)
    : parent_(std::move(parent)), before_(std::move(before))
{
}

std::optional<FolderItem> QtDialogs::run(const FileDialogOptions& o, bool save)
{
    if (before_)
        before_();
    QFileDialog dialog(parent_ ? parent_() : nullptr, QString::fromStdString(o.title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(name_filters(o.filter));
    if (o.initial_folder.valid() && o.initial_folder.Directory())
        dialog.setDirectory(qt_path(o.initial_folder.path()));
    if (save) {
        // The suffix is given without its dot, and only when the extension has more than the dot:
        // ".alf" sets "alf".
        if (!o.filter.empty() && o.filter.front().extension.size() > 1)
            dialog.setDefaultSuffix(QString::fromStdString(o.filter.front().extension.substr(1)));
        if (!o.suggested_name.empty())
            dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(o.suggested_name)));
    }
    // A cancelled dialog, or one with no selection, gives nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FolderItem(local_path(dialog.selectedFiles().front()));
}

std::optional<FolderItem> QtDialogs::open_file(const FileDialogOptions& o) { return run(o, false); }
std::optional<FolderItem> QtDialogs::save_file(const FileDialogOptions& o) { return run(o, true); }

void QtDialogs::message(const std::string& text)
{
    if (before_)
        before_();
    QString t = display_text(text);
    t.replace(QChar('\r'), QChar('\n'));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Aerolune"), t, QMessageBox::Ok, parent_ ? parent_() : nullptr);
    box.exec();
}

void QtDialogs::cancel()
{
    // The dialogs are gathered before any is rejected. A QPointer becomes null when its dialog is
    // destroyed in the meantime, and those are skipped.
    QList<QPointer<QDialog>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            open << d;
    // In any order: each rejection only tells its loop to end, and the loop beneath ends once the
    // inner one has returned. Whatever a file dialog makes of its inner box's answer, the model
    // takes a dialog the termination ended as cancelled.
    for (const QPointer<QDialog>& d : open)
        if (d)
            d->reject();
}

} // namespace plat::qt
