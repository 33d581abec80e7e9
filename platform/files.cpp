#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace plat {

bool FolderItem::Exists() const
{
    std::error_code ec;
    return valid() && fs::exists(fs::symlink_status(path_, ec)) && !ec;
}

bool FolderItem::Directory() const
{
    std::error_code ec;
    return valid() && fs::is_directory(path_, ec);
}

bool FolderItem::regular_file() const
{
    std::error_code ec;
    return valid() && fs::is_regular_file(path_, ec);
}

std::vector<FolderItem> FolderItem::items() const
{
    std::vector<FolderItem> out;
    std::error_code ec;
    if (!Directory())
        return out;
    for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
        out.emplace_back(it->path());
    // A fixed order the user can predict: by name ignoring case, then by code point.
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    std::sort(out.begin(), out.end(), [&](const FolderItem& a, const FolderItem& b) {
        auto la = lower(a.Name()), lb = lower(b.Name());
        return la != lb ? la < lb : a.Name() < b.Name();
    });
    return out;
}

int FolderItem::Count() const { return int(items().size()); }

FolderItem FolderItem::Item(int i) const
{
    auto all = items();
    if (i < 1 || i > int(all.size()))
        return {};
    return all[i - 1];
}

namespace folders {
namespace {
fs::path& app_root()
{
    static fs::path p;
    return p;
}
fs::path& prefs_root()
{
    static fs::path p;
    return p;
}
fs::path executable_folder()
{
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}
} // namespace

FolderItem application()
{
    if (app_root().empty())
        app_root() = executable_folder().parent_path();
    return FolderItem(app_root());
}

FolderItem applications() { return application().Parent(); }
FolderItem resources() { return application().Child("Resources"); }

FolderItem preferences()
{
    fs::path p = prefs_root();
    if (p.empty()) {
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        if (xdg && *xdg) {
            p = xdg;
        } else {
            const char* home = std::getenv("HOME");
            p = fs::path(home && *home ? home : ".") / ".config";
        }
    }
    std::error_code ec;
    fs::create_directories(p, ec);
    return FolderItem(p);
}

FolderItem get(const std::string& path)
{
    if (path.empty())
        return {};
    fs::path p(path);
    return p.is_absolute() ? FolderItem(p) : application().Child(path);
}

void set_application(fs::path p) { app_root() = std::move(p); }
void set_preferences(fs::path p) { prefs_root() = std::move(p); }
} // namespace folders

namespace {
// Reads a regular file, or its first max_bytes bytes, without ever blocking on a FIFO or device.
std::optional<std::vector<uint8_t>> read_regular(const fs::path& p, std::size_t max_bytes = SIZE_MAX)
{
    int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    while (data.size() < max_bytes) {
        ssize_t n = ::read(fd, buf, std::min(sizeof buf, max_bytes - data.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        data.insert(data.end(), buf, buf + n);
    }
    ::close(fd);
    return data;
}

constexpr char kTemporaryTag[] = ".aerolune-part-";

bool all_digits(std::string_view s)
{
    return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "<pid>-<n>" at the end of a temporary file's name: its writer's process id; 0 for anything else.
pid_t writer_of(std::string_view pid_and_counter)
{
    const auto dash = pid_and_counter.find('-');
    if (dash == std::string_view::npos || !all_digits(pid_and_counter.substr(0, dash)) ||
        !all_digits(pid_and_counter.substr(dash + 1)))
        return 0;
    return pid_t(std::stol(std::string(pid_and_counter.substr(0, dash))));
}

// The writer of one of our temporary files, ".<name>.aerolune-part-<pid>-<n>"; 0 for any other name.
pid_t temporary_file_writer(std::string_view name)
{
    const auto tag = name.rfind(kTemporaryTag);
    if (name.empty() || name[0] != '.' || tag == std::string_view::npos || tag == 0)
        return 0;
    return writer_of(name.substr(tag + sizeof kTemporaryTag - 1));
}

// A temporary file's writer is gone when no process has its id. Ours is never writing one while
// this runs (writes run one at a time, and this runs only beside one); any other process that
// lives, or that we may not signal (another user's), may be another copy writing it right now.
bool writer_gone(pid_t writer)
{
    return writer == ::getpid() || (::kill(writer, 0) != 0 && errno == ESRCH);
}

void clear_interrupted_writes_except(const fs::path& folder, const fs::path& except)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == except.filename().string())
            continue;
        const pid_t writer = temporary_file_writer(name);
        std::error_code ignored;
        if (writer > 0 && writer_gone(writer) && fs::is_regular_file(it->symlink_status(ignored)))
            fs::remove(it->path(), ignored);
    }
}

// The temporary file of a write of `target`: hidden, so that no listing takes it for a file of the
// folder, and beside the target, so that renaming it over the target is one step on one file
// system. A name too long to fit is cut: the temporary name needs only to be unique.
fs::path temporary_file_for(const fs::path& target, unsigned counter)
{
    const std::string tail = kTemporaryTag + std::to_string(::getpid()) + "-" + std::to_string(counter);
    std::string name = target.filename().string();
    constexpr std::size_t kLongestFileName = 255;
    if (1 + name.size() + tail.size() > kLongestFileName)
        name.resize(kLongestFileName - 1 - tail.size());
    return target.parent_path() / ("." + name + tail);
}
} // namespace

std::optional<fs::path> final_target(const fs::path& path)
{
    fs::path at = path;
    // The kernel's own bound on a chain of links; a longer chain is a loop.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(at, ec);
        if (!fs::is_symlink(st))
            return at;
        const fs::path to = fs::read_symlink(at, ec);
        if (ec)
            return std::nullopt;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return std::nullopt;
}

void clear_interrupted_writes(const fs::path& folder)
{
    clear_interrupted_writes_except(folder, {});
}

std::optional<fs::path> set_aside(const fs::path& file, const std::string& suffix)
{
    // Many names are tried at most: past that the folder is full of them, or not writable at all.
    constexpr int kMostTries = 1000;
    for (int n = 1; n <= kMostTries; ++n) {
        fs::path aside = file;
        aside += n == 1 ? suffix : suffix + "-" + std::to_string(n);
        // One step that fails where the name is taken, so a name set aside meanwhile by another
        // copy is not replaced either. A file system that cannot rename so is asked whether the
        // name is free first.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return std::nullopt;
        std::error_code ec;
        if (fs::exists(fs::symlink_status(aside, ec)))
            continue;
        fs::rename(file, aside, ec);
        return ec ? std::nullopt : std::optional<fs::path>(aside);
    }
    return std::nullopt;
}

bool write_file_atomically(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // A link is kept: the file written is the one it leads to (a settings file kept in another
    // folder and linked to from here goes on being that file). A link to nothing creates the file
    // it names.
    const std::optional<fs::path> target = final_target(path);
    if (!target)
        return false;
    std::error_code ec;
    if (fs::is_directory(*target, ec))
        return false;
    // A fresh temporary file beside the target (never an existing file or link), filled, flushed
    // to disk and then renamed over the target in one step.
    static unsigned counter = 0;
    fs::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = temporary_file_for(*target, counter++);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // The replacement keeps the permissions of the file it replaces: a settings file a user made
    // private stays private. A new file gets the usual ones, less the user's umask.
    struct stat old_file {};
    if (::stat(target->c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode))
        (void)::fchmod(fd, old_file.st_mode & 07777);
    clear_interrupted_writes_except(target->parent_path(), tmp);
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += std::size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        fs::rename(tmp, *target, ec);
        ok = !ec;
    }
    if (!ok)
        fs::remove(tmp, ec);
    return ok;
}

std::unique_ptr<BinaryStream> BinaryStream::Open(const FolderItem& f, std::size_t max_bytes)
{
    if (!f.valid())
        return nullptr;
    auto data = read_regular(f.path(), max_bytes);
    if (!data)
        return nullptr;
    std::unique_ptr<BinaryStream> s(new BinaryStream());
    s->data_ = std::move(*data);
    return s;
}

std::unique_ptr<BinaryStream> BinaryStream::Create(const FolderItem& f, const FileType&)
{
    if (!f.valid() || f.Directory())
        return nullptr;
    std::error_code ec;
    auto parent = f.path().parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec))
        return nullptr;
    std::unique_ptr<BinaryStream> s(new BinaryStream());
    s->writing_ = true;
    s->target_ = f.path();
    return s;
}

BinaryStream::~BinaryStream()
{
    // A stream dropped without Close was not finished: the old file stays as it was.
}

std::vector<uint8_t> BinaryStream::ReadRest()
{
    std::vector<uint8_t> rest(data_.begin() + static_cast<std::ptrdiff_t>(std::min(pos_, data_.size())), data_.end());
    pos_ = data_.size();
    return rest;
}

int BinaryStream::ReadByte()
{
    if (pos_ >= data_.size()) {
        pos_++;
        return 0;
    }
    return data_[pos_++];
}

int32_t BinaryStream::ReadLong()
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | uint32_t(ReadByte());
    return int32_t(v);
}

void BinaryStream::WriteByte(int v)
{
    if (pos_ >= data_.size())
        data_.resize(pos_ + 1);
    data_[pos_++] = uint8_t(v & 0xff);
}

void BinaryStream::WriteLong(int32_t v)
{
    uint32_t u = uint32_t(v);
    for (int shift = 24; shift >= 0; shift -= 8)
        WriteByte(int((u >> shift) & 0xff));
}

bool BinaryStream::Close()
{
    if (closed_)
        return !failed_;
    closed_ = true;
    if (writing_)
        failed_ = !write_file_atomically(target_, data_);
    return !failed_;
}

std::unique_ptr<TextInputStream> TextInputStream::Open(const FolderItem& f)
{
    if (!f.valid())
        return nullptr;
    auto data = read_regular(f.path());
    if (!data)
        return nullptr;
    std::unique_ptr<TextInputStream> s(new TextInputStream());
    s->text_.assign(data->begin(), data->end());
    return s;
}

std::string TextInputStream::ReadLine()
{
    if (pos_ >= text_.size())
        return "";
    auto end = text_.find_first_of("\r\n", pos_);
    std::string line = text_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
    if (end == std::string::npos) {
        pos_ = text_.size();
    } else {
        pos_ = end + 1;
        if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n')
            ++pos_;
    }
    return line;
}

} // namespace plat
