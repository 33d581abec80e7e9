#pragma once
// The single-instance socket on plain descriptors, with no toolkit in it, so that tests reach every
// rule without a display: where the socket may live, whose connections count, how the running
// instance serves them within bounds and deadlines, how a second start hands its message over, and
// how it waits for an instance that is quitting.
// The Qt view only watches the descriptors and the next deadline (single_instance.cpp).
//
// Every rule here stands against another local user: the socket lives in a folder only the user
// may write, a connection counts only from the user's own uid (either way round), a message and
// the connections served at once are bounded, an unfinished message is dropped after 2 s, and the
// listener lives through the system running short of descriptors or memory.
#include "platform/qt/hand_over.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace plat::qt {

using SteadyTime = std::chrono::steady_clock::time_point;

// ---------------------------------------------------------------- where the socket lives

// A folder as lstat finds it (a symbolic link is not followed): only a folder the user owns and no
// one else may write is Private.
enum class FolderVerdict { Private, Missing, NotAFolder, OthersOwnIt, OthersMayWrite, Unreadable };
FolderVerdict judge_folder(const std::filesystem::path& folder, uid_t uid);

// Whether a socket can be bound at the path: its bytes must fit a socket address, 107 at most.
bool fits_socket_address(const std::filesystem::path& socket);

struct SocketPlace {
    std::filesystem::path socket; // empty when no folder may hold the socket
    std::string refused;          // then why, for the user
};

// Where the socket named `name` lives: in $XDG_RUNTIME_DIR (as the environment gives it, maybe
// empty) when it is private, else in a folder of the user's own, "aerolune-<uid>", in $TMPDIR, or
// in /tmp where $TMPDIR is unset, empty or relative (a relative one would give each working folder
// a socket of its own), made 0700 when missing. A place whose socket path would not fit a socket
// address is passed over for the next, so that a long folder name does not turn the guard off. Any
// folder of ours that is there already but not private is refused: it is not ours, or others may
// write it.
SocketPlace socket_place(const std::string& runtime_dir, const std::string& temp_dir, uid_t uid,
                         const std::string& name);

// ---------------------------------------------------------------- whose connections count

// The uid of the process at the other end of a connected local socket (SO_PEERCRED): for a
// listener, of the process that made it listen.
std::optional<uid_t> peer_uid(int fd);

// ---------------------------------------------------------------- the running instance

// Listens at a socket path and serves second starts' messages. It is driven from outside: whoever
// watches its descriptors calls accept_pending() when the listener is readable (while accepting()),
// read() when a connection is, and drop_overdue() at next_wake(), each with the time now.
class HandOverServer {
public:
    static constexpr std::size_t kMostConnections = 8; // more wait in the backlog, not accepted
    static constexpr int kBacklog = 32;
    static constexpr std::chrono::milliseconds kUnfinishedLimit{2000}; // from the connection's accept
    static constexpr std::chrono::milliseconds kAcceptPause{250};      // after the system ran short
    static constexpr std::size_t kGiveBackAfter = 64 * 1024; // a connection that held more: memory given back

    using OnMessage = std::function<void(std::vector<std::filesystem::path>)>;
    // A pending connection's descriptor (non-blocking, close-on-exec), or -1 with errno set.
    using Accept = std::function<int(int listener)>;
    static int accept_connection(int listener);

    // Listens at the path, or gives nothing with errno saying why (EADDRINUSE: something is there).
    static std::unique_ptr<HandOverServer> listen_at(const std::filesystem::path& socket, uid_t own_uid,
                                                     OnMessage on_message, Accept accept = accept_connection);
    // Closes every connection and the listener, and removes the socket file if it is still the one
    // this server made (another instance may have put its own in its place since).
    ~HandOverServer();
    HandOverServer(const HandOverServer&) = delete;
    HandOverServer& operator=(const HandOverServer&) = delete;

    const std::filesystem::path& socket() const { return socket_; }
    int listener() const { return listener_; }
    bool accepting(SteadyTime now) const;
    void accept_pending(SteadyTime now);

    struct Connection {
        uint64_t id;
        int fd;
    };
    std::vector<Connection> connections() const;
    // Reads what the connection has; a whole message is answered and handed on, and the connection
    // ends, as it does on a refused message, the sender hanging up, or its time running out.
    void read(uint64_t id, SteadyTime now);
    void drop_overdue(SteadyTime now);
    // When drop_overdue() or accepting() next has something to do.
    std::optional<SteadyTime> next_wake() const;

private:
    struct Open {
        uint64_t id;
        int fd;
        SteadyTime deadline;
        std::unique_ptr<HandOverReader> reader;
    };
    HandOverServer(std::filesystem::path socket, int listener, dev_t dev, ino_t ino, uid_t own_uid,
                   OnMessage on_message, Accept accept);
    void close_connection(std::size_t index);

    std::filesystem::path socket_;
    int listener_;
    dev_t dev_;
    ino_t ino_;
    uid_t own_uid_;
    OnMessage on_message_;
    Accept accept_;
    std::vector<Open> open_;
    uint64_t next_id_ = 1;
    std::optional<SteadyTime> paused_until_;
};

// Removes what is at the path if it is a socket (one an instance that died left, as the caller
// found by connecting): true when the path is free afterwards; false, with errno set, when it is
// not (EEXIST: what is there is no socket). Only by the holder of the InstanceLock: between the
// caller's look and the removal, another start may have put its live socket there.
bool remove_stale_socket(const std::filesystem::path& socket);

// ---------------------------------------------------------------- the one instance

// An flock on "<socket>.lock", in the socket's own private folder, held by the instance from before
// it listens until its process ends, however it ends: through its quit too, after it has stopped
// listening and while it writes the settings. Only its holder listens at the socket or removes what
// is there. So a start that finds nobody listening but the lock held has met an instance that is
// quitting (or a start about to listen): it waits for the lock rather than run beside that
// instance with settings it has yet to write. And of two starts at once over a socket an instance
// that died left, only one takes it for stale and listens; the other hands its files over to it.
class InstanceLock {
public:
    enum class State {
        Held,        // this process is, or is about to be, the instance
        Busy,        // another process holds it
        Unavailable, // no lock file can be made there: the socket alone decides, as before locks
    };
    InstanceLock() = default; // none tried
    // One try, never waiting.
    explicit InstanceLock(const std::filesystem::path& socket);
    ~InstanceLock();
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;

    State state() const { return state_; }
    static std::filesystem::path lock_file(const std::filesystem::path& socket);

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};

// ---------------------------------------------------------------- a second start

enum class Handed {
    Taken,    // the instance answered that it holds the message
    NoServer, // nobody listens there (no socket, or one an instance that died left)
    Dropped,  // the connection ended unanswered: the instance stopped listening with it waiting, or
              // refused the message
    NoAnswer, // something listens but took no message by the deadline (stopped, hung)
    Foreign,  // the listener is another user's: no instance of ours, and it is told nothing
};
// Hands one message to the instance listening at the socket, as the user own_uid, and waits for its
// answer until the deadline. Not a byte is written before the listener's uid is known to be ours.
Handed hand_over_to(const std::filesystem::path& socket, std::string_view message, uid_t own_uid,
                    SteadyTime deadline);

struct StartWaits {
    std::chrono::milliseconds answer; // for the instance's answer to each message
    std::chrono::milliseconds ending; // for an instance that no longer listens (it quits) to end
};

// What a start comes to.
struct Start {
    enum class As {
        HandedOver, // the running instance took the messages: this process should exit
        NoAnswer,   // an instance listens but did not take them (stopped, or hung)
        Instance,   // this process is the instance: it listens, and holds the lock
        Alone,      // runs on its own, listening nowhere
    };
    As as = As::Alone;
    std::string why; // Alone: why, for the user
    std::unique_ptr<HandOverServer> server;
    InstanceLock lock; // to be held until the process ends
};
// Hands the messages (hand_over_messages()) to the instance at the socket, or becomes the instance
// there, serving later starts with on_message. A quitting instance is waited for until it ends, at
// most waits.ending; past that the start runs alone, and says why.
Start start_at(const std::filesystem::path& socket, const std::vector<std::string>& messages, uid_t own_uid,
               HandOverServer::OnMessage on_message, StartWaits waits);

} // namespace plat::qt
