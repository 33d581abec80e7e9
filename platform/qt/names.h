#pragma once
// Names between the system and Qt. On Linux a file name is bytes, which the model keeps as they
// are; Qt holds names as text, and a name that is no UTF-8 does not come back whole from it.
#include <QString>

#include <filesystem>
#include <string>

namespace plat::qt {

// A path as Qt's file functions take it.
QString qt_path(const std::filesystem::path& p);

// A path Qt gives (a file dialog's choice, a file-open event) as the system's bytes. Qt shows a
// name that is no UTF-8 with replacement characters and gives it back so; when the folder holds
// exactly one item that Qt shows by that name, that item is meant.
std::filesystem::path local_path(const QString& path);

// A text of the program for the screen. The program's texts are UTF-8, but a file name in one
// (the set's name, a message naming a file) may hold other bytes: those show as Latin-1, as the
// preferences file keeps the set's name.
QString display_text(const std::string& text);

} // namespace plat::qt
