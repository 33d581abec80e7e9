#include "platform/qt/instance_socket.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <optional>
#include <utility>
#include <vector>

namespace plat::qt {

namespace fs = std::filesystem;

namespace {

bool socket_address(const fs::path& socket, sockaddr_un& address)
{
    const std::string& name = socket.native();
    address = {};
    if (name.empty() || !fits_socket_address(socket)) {
        errno = ENAMETOOLONG;
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    return true;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Until the descriptor is ready for the events (or hung up), or the deadline passes.
bool wait_ready(int fd, short events, SteadyTime deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(std::clamp<long long>(left.count(), 0, INT_MAX)));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

// ---------------------------------------------------------------- where the socket lives

FolderVerdict judge_folder(const fs::path& folder, uid_t uid)
{
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return errno == ENOENT ? FolderVerdict::Missing : FolderVerdict::Unreadable;
    if (!S_ISDIR(st.st_mode))
        return FolderVerdict::NotAFolder; // a symbolic link too, wherever it leads
    if (st.st_uid != uid)
        return FolderVerdict::OthersOwnIt;
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return FolderVerdict::OthersMayWrite;
    return FolderVerdict::Private;
}

bool fits_socket_address(const fs::path& socket)
{
    return socket.native().size() < sizeof(sockaddr_un::sun_path);
}

namespace {

// The folder of the user's own in a temporary folder, made when missing: the socket's place, or
// why not.
SocketPlace own_folder(const fs::path& own, uid_t uid, const std::string& name)
{
    FolderVerdict verdict = judge_folder(own, uid);
    if (verdict == FolderVerdict::Missing) {
        if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
            return {{}, own.string() + " could not be made: " + std::strerror(errno)};
        verdict = judge_folder(own, uid); // whoever made it, it is judged as it is now
    }
    switch (verdict) {
    case FolderVerdict::Private: return {own / name, {}};
    case FolderVerdict::Missing: return {{}, own.string() + " went away as it was made"};
    case FolderVerdict::NotAFolder: return {{}, own.string() + " is a symbolic link or no folder"};
    case FolderVerdict::OthersOwnIt: return {{}, own.string() + " belongs to another user"};
    case FolderVerdict::OthersMayWrite: return {{}, "others may write in " + own.string()};
    case FolderVerdict::Unreadable: return {{}, own.string() + " cannot be looked at: " + std::strerror(errno)};
    }
    return {};
}

} // namespace

SocketPlace socket_place(const std::string& runtime_dir, const std::string& temp_dir, uid_t uid, const std::string& name)
{
    if (!runtime_dir.empty() && runtime_dir.front() == '/' && fits_socket_address(fs::path(runtime_dir) / name) &&
        judge_folder(runtime_dir, uid) == FolderVerdict::Private)
        return {fs::path(runtime_dir) / name, {}};
    const std::string own = "aerolune-" + std::to_string(uid);
    std::vector<fs::path> temps;
    if (!temp_dir.empty() && temp_dir.front() == '/')
        temps.push_back(fs::path(temp_dir) / own);
    temps.push_back(fs::path("/tmp") / own);
    // Only a place too long for a socket is passed over: one refused is refused for good, or two
    // starts that judged it at different moments could listen in different places.
    for (const fs::path& folder : temps)
        if (fits_socket_address(folder / name))
            return own_folder(folder, uid, name);
    return {{}, "no folder for the socket has a path short enough: " + (temps.front() / name).string()};
}

// ---------------------------------------------------------------- whose connections count

std::optional<uid_t> peer_uid(int fd)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return std::nullopt;
    return cred.uid;
}

// ---------------------------------------------------------------- the running instance

int HandOverServer::accept_connection(int listener)
{
    return ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

std::unique_ptr<HandOverServer> HandOverServer::listen_at(const fs::path& socket, uid_t own_uid, OnMessage on_message,
                                                          Accept accept)
{
    sockaddr_un address;
    if (!socket_address(socket, address))
        return nullptr;
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.get() < 0 || ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return nullptr;
    // The file this server made, known by its device and inode, so that the end removes only that.
    struct stat st {};
    if (::listen(fd.get(), kBacklog) != 0 || ::lstat(socket.c_str(), &st) != 0) {
        const int error = errno;
        ::unlink(socket.c_str());
        errno = error;
        return nullptr;
    }
    return std::unique_ptr<HandOverServer>(new HandOverServer(socket, fd.release(), st.st_dev, st.st_ino, own_uid,
                                                              std::move(on_message), std::move(accept)));
}

HandOverServer::HandOverServer(fs::path socket, int listener, dev_t dev, ino_t ino, uid_t own_uid,
                               OnMessage on_message, Accept accept)
    : socket_(std::move(socket)), listener_(listener), dev_(dev), ino_(ino), own_uid_(own_uid),
      on_message_(std::move(on_message)), accept_(std::move(accept))
{
}

HandOverServer::~HandOverServer()
{
    struct stat st {};
    if (::lstat(socket_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == dev_ && st.st_ino == ino_)
        ::unlink(socket_.c_str());
    for (const Open& c : open_)
        ::close(c.fd);
    ::close(listener_);
}

bool HandOverServer::accepting(SteadyTime now) const
{
    return open_.size() < kMostConnections && !(paused_until_ && now < *paused_until_);
}

void HandOverServer::accept_pending(SteadyTime now)
{
    if (paused_until_ && now >= *paused_until_)
        paused_until_.reset();
    // A bounded turn: connections refused one after another cannot hold the event loop, whose next
    // turn comes back here while the listener stays readable.
    for (int turn = 0; turn < kBacklog + 1 && accepting(now); ++turn) {
        const int fd = accept_(listener_);
        if (fd < 0) {
            switch (errno) {
            case EAGAIN: return; // none pending
            case EINTR:
            case ECONNABORTED:
            case EPROTO: continue; // that one went, or the call was cut short: the next may come
            default:
                // Out of descriptors (EMFILE, ENFILE) or of memory (ENOBUFS, ENOMEM), or worse. The
                // listener stays, the pending connection waits in the backlog, and accepting rests
                // a moment rather than spinning on a listener that stays readable.
                paused_until_ = now + kAcceptPause;
                return;
            }
        }
        const auto peer = peer_uid(fd);
        if (!peer || *peer != own_uid_) { // another user's: closed at once, nothing read
            ::close(fd);
            continue;
        }
        open_.push_back({next_id_++, fd, now + kUnfinishedLimit, std::make_unique<HandOverReader>()});
    }
}

std::vector<HandOverServer::Connection> HandOverServer::connections() const
{
    std::vector<Connection> list;
    for (const Open& c : open_)
        list.push_back({c.id, c.fd});
    return list;
}

void HandOverServer::close_connection(std::size_t index)
{
    ::close(open_[index].fd);
    const bool held_much = open_[index].reader->received() > kGiveBackAfter;
    open_.erase(open_.begin() + std::ptrdiff_t(index)); // its reader and what it held go with it
#if defined(__GLIBC__)
    // What the reader held was paths of a few kB each, which the allocator keeps for later rather
    // than giving back to the system: a sender of a megabyte would leave the process that much
    // larger for good. Given back now, once a connection that held that much has gone.
    if (held_much)
        ::malloc_trim(0);
#endif
}

void HandOverServer::read(uint64_t id, SteadyTime now)
{
    const auto found = std::find_if(open_.begin(), open_.end(), [id](const Open& c) { return c.id == id; });
    if (found == open_.end())
        return;
    const std::size_t i = std::size_t(found - open_.begin());
    if (now >= open_[i].deadline) {
        close_connection(i);
        return;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(open_[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // the rest comes later, or not before the deadline
        if (n <= 0) { // the sender hung up before the end: its message is dropped whole
            close_connection(i);
            return;
        }
        switch (open_[i].reader->feed(std::string_view(buffer, std::size_t(n)))) {
        case HandOverReader::State::Reading: continue;
        case HandOverReader::State::Refused: close_connection(i); return;
        case HandOverReader::State::Done: {
            [[maybe_unused]] auto sent = ::send(open_[i].fd, &kHandOverTaken, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::vector<fs::path> files = open_[i].reader->files();
            close_connection(i);
            if (on_message_)
                on_message_(std::move(files));
            return;
        }
        }
    }
}

void HandOverServer::drop_overdue(SteadyTime now)
{
    for (std::size_t i = open_.size(); i-- > 0;)
        if (now >= open_[i].deadline)
            close_connection(i);
    if (paused_until_ && now >= *paused_until_)
        paused_until_.reset();
}

std::optional<SteadyTime> HandOverServer::next_wake() const
{
    std::optional<SteadyTime> next = paused_until_;
    for (const Open& c : open_)
        if (!next || c.deadline < *next)
            next = c.deadline;
    return next;
}

bool remove_stale_socket(const fs::path& socket)
{
    struct stat st {};
    if (::lstat(socket.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISSOCK(st.st_mode)) { // not what an instance leaves: left for its owner to see
        errno = EEXIST;
        return false;
    }
    return ::unlink(socket.c_str()) == 0 || errno == ENOENT;
}

// ---------------------------------------------------------------- the one instance

fs::path InstanceLock::lock_file(const fs::path& socket)
{
    fs::path file = socket;
    file += ".lock";
    return file;
}

InstanceLock::InstanceLock(const fs::path& socket)
{
    const int fd = ::open(lock_file(socket).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    int taken;
    do
        taken = ::flock(fd, LOCK_EX | LOCK_NB);
    while (taken != 0 && errno == EINTR);
    if (taken != 0) {
        state_ = errno == EWOULDBLOCK ? State::Busy : State::Unavailable;
        ::close(fd);
        return;
    }
    fd_ = fd;
    state_ = State::Held;
}

InstanceLock::~InstanceLock()
{
    // The file stays: removing it would let a start that opened it before the removal hold a lock
    // on a file the next start no longer finds.
    if (fd_ >= 0)
        ::close(fd_);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(std::exchange(other.state_, State::Unavailable))
{
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::Unavailable);
    }
    return *this;
}

// ---------------------------------------------------------------- a second start

Handed hand_over_to(const fs::path& socket, std::string_view message, uid_t own_uid, SteadyTime deadline)
{
    sockaddr_un address;
    if (!socket_address(socket, address))
        return Handed::NoServer; // nothing can listen there either
    const Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return Handed::NoAnswer;
    while (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        switch (errno) {
        case ENOENT:
        case ECONNREFUSED: return Handed::NoServer;
        case EACCES:
        case EPERM: return Handed::Foreign; // a socket the user may not use is no instance of the user's
        case EAGAIN:
            // The backlog is full: the instance is serving others, or is stopped. Room may come.
            if (std::chrono::steady_clock::now() >= deadline)
                return Handed::NoAnswer;
            ::poll(nullptr, 0, 20);
            continue;
        default: return Handed::NoAnswer;
        }
    }
    const auto peer = peer_uid(fd.get());
    if (!peer || *peer != own_uid)
        return Handed::Foreign;
    // The connection ends before the answer when the instance hangs up: a listener closed with the
    // connection still in its backlog resets it, a refused message is closed on.
    const auto ended = [] { return errno == EPIPE || errno == ECONNRESET; };
    // A stopped instance still has its connection accepted and its bytes buffered by the system:
    // only its answer tells that it took the message.
    for (std::size_t sent = 0; sent < message.size();) {
        const ssize_t n = ::send(fd.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += std::size_t(n);
        else if (n < 0 && ended())
            return Handed::Dropped;
        else if (!(n < 0 && (errno == EINTR || (errno == EAGAIN && wait_ready(fd.get(), POLLOUT, deadline)))))
            return Handed::NoAnswer;
    }
    for (;;) {
        char answer = 0;
        const ssize_t n = ::recv(fd.get(), &answer, 1, 0);
        if (n == 1)
            return answer == kHandOverTaken ? Handed::Taken : Handed::NoAnswer;
        if (n == 0 || (n < 0 && ended()))
            return Handed::Dropped;
        if (!(n < 0 && (errno == EINTR || (errno == EAGAIN && wait_ready(fd.get(), POLLIN, deadline)))))
            return Handed::NoAnswer;
    }
}

namespace {

std::string spoken(std::chrono::milliseconds wait)
{
    return wait.count() % 1000 == 0 ? std::to_string(wait.count() / 1000) + " s" : std::to_string(wait.count()) + " ms";
}

// Each message with a wait of its own; the later ones only once the instance took the first.
Handed send_all(const fs::path& socket, const std::vector<std::string>& messages, uid_t own_uid,
                std::chrono::milliseconds wait)
{
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const Handed h = hand_over_to(socket, messages[i], own_uid, std::chrono::steady_clock::now() + wait);
        if (h != Handed::Taken)
            return i == 0 ? h : Handed::NoAnswer;
    }
    return Handed::Taken;
}

} // namespace

Start start_at(const fs::path& socket, const std::vector<std::string>& messages, uid_t own_uid,
               HandOverServer::OnMessage on_message, StartWaits waits)
{
    const auto alone = [](std::string why) {
        Start s;
        s.why = std::move(why);
        return s;
    };
    const auto cannot_listen = [&] { return alone("cannot listen at " + socket.string() + ": " + std::strerror(errno)); };
    bool dropped = false;
    std::optional<SteadyTime> ending_deadline;
    for (;;) {
        switch (send_all(socket, messages, own_uid, waits.answer)) {
        case Handed::Taken: return {Start::As::HandedOver, {}, nullptr, {}};
        case Handed::NoAnswer: return {Start::As::NoAnswer, {}, nullptr, {}};
        case Handed::Foreign: return alone(socket.string() + " is served by another user"); // told nothing
        case Handed::Dropped:
            // An instance that began to quit as the message waited: it listens no more now. One that
            // refused the message refuses it again, and has not taken it.
            if (dropped)
                return {Start::As::NoAnswer, {}, nullptr, {}};
            dropped = true;
            continue;
        case Handed::NoServer: break;
        }
        InstanceLock lock(socket);
        if (lock.state() != InstanceLock::State::Busy) {
            // Whatever is at the socket now was left by an instance that has ended.
            if (!remove_stale_socket(socket))
                return cannot_listen();
            auto server = HandOverServer::listen_at(socket, own_uid, on_message);
            if (!server)
                return cannot_listen();
            return {Start::As::Instance, {}, std::move(server), std::move(lock)};
        }
        // An instance still holds the lock but no longer listens: it is quitting, and writes the
        // settings this start is to read. Or a start is about to listen, and takes the message then.
        const SteadyTime now = std::chrono::steady_clock::now();
        if (!ending_deadline)
            ending_deadline = now + waits.ending;
        else if (now >= *ending_deadline)
            return alone("a copy that no longer listens at " + socket.string() + " has not ended within " +
                         spoken(waits.ending));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace plat::qt
