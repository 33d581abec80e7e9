#pragma once
// Files and folders the way the program uses them: items by name, special folders, folder
// listings in a fixed order, binary and text streams, file types and the dialogs that pick files.
#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct FileType {
    std::string name;      // "aerolune/binary"
    std::string extension; // ".alf"
    std::string mac_type, mac_creator; // kept as data; meaningless here
};

class FolderItem {
public:
    FolderItem() = default;
    explicit FolderItem(std::filesystem::path p) : path_(std::move(p)) {}

    bool valid() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    std::string AbsolutePath() const { return path_.string(); }
    // The full name with its extension.
    std::string Name() const { return path_.filename().string(); }
    bool Exists() const;
    bool Directory() const;
    bool regular_file() const;
    FolderItem Child(const std::string& name) const { return FolderItem(path_ / name); }
    FolderItem Parent() const { return FolderItem(path_.parent_path()); }
    // Every item of the folder, by name, case-insensitively (ties by code point). 0 when missing.
    int Count() const;
    // Item i of that listing, counted from 1; an invalid item outside it.
    FolderItem Item(int i) const;
    std::vector<FolderItem> items() const;
    bool operator==(const FolderItem&) const = default;

private:
    std::filesystem::path path_;
};

// The folders the program knows. Roots can be set (tests, the program's start-up).
namespace folders {
// $XDG_CONFIG_HOME, or ~/.config when unset; created when missing.
FolderItem preferences();
// The folder that holds the application's folder.
FolderItem applications();
// The application's own folder: the parent of the executable's folder.
FolderItem application();
// "Resources" in the application's folder.
FolderItem resources();
// An item by a path relative to the application's folder, or an absolute path; "" gives none.
FolderItem get(const std::string& path);

void set_application(std::filesystem::path p);
void set_preferences(std::filesystem::path p); // empty: back to the environment's
} // namespace folders

// A binary stream. Reading past the end gives 0 without failing; 32-bit words are big-endian.
// A stream created for writing goes to a temporary file that replaces the target only on Close,
// so an interrupted write never leaves a half-written file behind.
class BinaryStream {
public:
    // An existing regular file, or nothing (missing, a folder, a FIFO, unreadable). Holds at most
    // its first max_bytes bytes, so a reader that needs only a record never reads a huge file whole.
    static std::unique_ptr<BinaryStream> Open(const FolderItem& f, std::size_t max_bytes = SIZE_MAX);
    // A new file replacing any file of that name, or nothing when it cannot be written.
    static std::unique_ptr<BinaryStream> Create(const FolderItem& f, const FileType& type);
    ~BinaryStream();

    int ReadByte();                  // 0..255
    std::vector<uint8_t> ReadRest(); // every byte from the position on, for a reader of bytes
    int32_t ReadLong();
    void WriteByte(int v);           // the low 8 bits
    void WriteLong(int32_t v);
    bool EOF_() const { return pos_ >= data_.size(); }
    std::size_t Length() const { return data_.size(); }
    std::size_t Position() const { return pos_; }
    void set_position(std::size_t p) { pos_ = p; }
    // Commits a written file; true when the file is in place.
    bool Close();
    bool failed() const { return failed_; }

private:
    BinaryStream() = default;
    std::vector<uint8_t> data_;
    std::size_t pos_ = 0;
    bool writing_ = false;
    bool closed_ = false;
    bool failed_ = false;
    std::filesystem::path target_;
};

// A text stream read line by line; CR, LF and CRLF end a line; past the end gives "".
class TextInputStream {
public:
    static std::unique_ptr<TextInputStream> Open(const FolderItem& f);
    std::string ReadLine();
    bool EOF_() const { return pos_ >= text_.size(); }
    void Close() {}

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// Writes a whole file at once: a hidden temporary file beside the target
// (".<name>.aerolune-part-<pid>-<n>"), renamed over the target. Where the path is a symbolic link
// the link stays and the file it leads to is written (a link to nothing creates that file); a loop
// of links is not written. A writer killed before its rename leaves its temporary file behind; each
// write clears those of its folder whose writer is gone. True on success.
bool write_file_atomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The file a path names once every symbolic link on the way is followed (a relative link from the
// link's own folder): the path itself when it is no link, the path a link to nothing points at.
// Nothing for a loop of links.
std::optional<std::filesystem::path> final_target(const std::filesystem::path& path);

// Renames a file to its own name followed by `suffix` ("Settings.alp.damaged") in its folder, or,
// where that name is taken, followed by the suffix and "-2", "-3" and so on: a file set aside earlier
// is never replaced. The name given, or nothing when the file could not be renamed.
std::optional<std::filesystem::path> set_aside(const std::filesystem::path& file, const std::string& suffix);

// Removes from a folder the temporary files of writes that were cut short, whose writer is no
// longer running: only names this program gives (".<name>.aerolune-part-<pid>-<n>"), so a user's
// file is never taken for one, whatever it is called. A writer that still runs may be another copy
// of the program writing right now: its files stay. Nothing else in the folder is touched.
void clear_interrupted_writes(const std::filesystem::path& folder);

} // namespace plat
