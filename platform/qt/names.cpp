/*
 * Converts paths between the system's byte names and Qt's QString, using Qt's file-name codec in
 * both directions. local_path recovers a name that did not survive that round trip by searching
 * its folder for the single entry that decodes to the same text. display_text turns the program's
 * UTF-8 text into a QString for the screen.
 */
#include "platform/qt/names.h"

#include "platform/utf8.h"

#include <QFile>

#include <system_error>

namespace plat::qt {

QString qt_path(const std::filesystem::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.native())); }

std::filesystem::path local_path(const QString& path)
{
    const std::filesystem::path bytes(QFile::encodeName(path).toStdString());
    std::error_code ec;
    // Nothing more is needed if the text has no replacement character, or if the bytes already
    // name something. symlink_status counts even a dangling link as present.
    if (!path.contains(QChar::ReplacementCharacter) || std::filesystem::exists(std::filesystem::symlink_status(bytes, ec)))
        return bytes;
    const QString name = QFile::decodeName(QByteArray::fromStdString(bytes.filename().native()));
    std::filesystem::path found;
    // Entries are compared by decoded name, as Qt shows them. If the folder cannot be read, ec
    // ends the loop and the plain bytes are returned.
    for (std::filesystem::directory_iterator it(bytes.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        if (QFile::decodeName(QByteArray::fromStdString(it->path().filename().native())) != name)
            continue;
        if (!found.empty())
            return bytes; // more than one: which was meant cannot be told
        found = it->path();
    }
    return found.empty() ? bytes : found;
}

QString display_text(const std::string& text)
{
    std::u32string code_points = utf8_code_points(text);
    // Values outside Unicode, or in the surrogate range, cannot be held in a QString, so each
    // becomes U+FFFD.
    for (char32_t& c : code_points)
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = QChar::ReplacementCharacter;
    return QString::fromUcs4(code_points.data(), qsizetype(code_points.size()));
}

} // namespace plat::qt
