/*
 * Converts between the note-name file's text and the 120 names. Decoding splits lines at LF, CR or
 * CR LF and cuts each line at a UTF-8 boundary; encoding ends every name with LF.
 */
#include "core/note_names.h"

namespace {

// The first kLongestNoteName bytes of a line, less a UTF-8 character the cut would split.
std::string_view CutName(std::string_view line)
{
    if (line.size() <= kLongestNoteName)
        return line;
    std::size_t end = kLongestNoteName;
    // Steps back over continuation bytes (10xxxxxx). For example, with a two-byte character at
    // bytes 254..255, byte 255 is a continuation, so end becomes 254 and 254 bytes are kept.
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        --end;
    return line.substr(0, end);
}

} // namespace

NoteNames DecodeNoteNames(std::string_view text)
{
    NoteNames names;
    std::size_t pos = 0;
    for (std::string& name : names) {
        if (pos >= text.size())
            break;
        const std::size_t end = text.find_first_of("\r\n", pos);
        name = std::string(CutName(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos)));
        if (end == std::string_view::npos) {
            pos = text.size();
        } else {
            pos = end + 1;
            // A CR directly followed by LF counts as one line end, not as an empty line between
            // them.
            if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
                ++pos;
        }
    }
    return names;
}

std::string EncodeNoteNames(const NoteNames& names)
{
    std::string text;
    for (const std::string& name : names)
        text += name + '\n';
    return text;
}
