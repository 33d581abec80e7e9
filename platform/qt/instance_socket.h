#pragma once
// The single-instance socket on plain descriptors, with no toolkit in it, so that tests reach every
// rule without a display: where the socket may live, whose connections count, how the running
// instance serves them within bounds and deadlines, and how a second start hands its message over.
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

struct SocketFolder {
    std::filesystem::path folder; // empty when no folder may hold the socket
    std::string refused;          // then why, for the user
};

// $XDG_RUNTIME_DIR (as the environment gives it, maybe empty) when it is private, else a folder of
// the user's own in the temporary folder, "aerolune-<uid>", made 0700 when missing. Any other
// folder there is refused: it is not ours, or others may write it.
SocketFolder socket_folder(const std::string& runtime_dir, const std::filesystem::path& temp_dir, uid_t uid);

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
// not (EEXIST: what is there is no socket). Only under a StartLock: between the caller's look and
// the removal, another start may have put its live socket there.
bool remove_stale_socket(const std::filesystem::path& socket);

// ---------------------------------------------------------------- starts at once

// Held by a start from its first look at the socket until it listens there or has handed over.
// Two starts at once that both find a socket an instance that died left would otherwise both take
// it for stale: the later one would remove the earlier one's live socket and listen in its place,
// two instances ringing side by side and writing the same settings. An flock on "<socket>.lock",
// in the socket's own private folder; the system lets it go when its holder ends, however it ends.
class StartLock {
public:
    // Waits at most `wait` for a start that holds it. Past that (a start stopped while it held it),
    // or where no lock file can be made, goes on without it, as the socket alone would.
    StartLock(const std::filesystem::path& socket, std::chrono::milliseconds wait);
    ~StartLock();
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

    bool held() const { return fd_ >= 0; }
    static std::filesystem::path lock_file(const std::filesystem::path& socket);

private:
    int fd_ = -1;
};

// ---------------------------------------------------------------- a second start

enum class Handed {
    Taken,    // the instance answered that it holds the message
    NoServer, // nobody listens there (no socket, or one an instance that died left)
    NoAnswer, // something listens but took no message by the deadline (stopped, hung, refused it)
    Foreign,  // the listener is another user's: no instance of ours, and it is told nothing
};
// Hands one message to the instance listening at the socket, as the user own_uid, and waits for its
// answer until the deadline. Not a byte is written before the listener's uid is known to be ours.
Handed hand_over_to(const std::filesystem::path& socket, std::string_view message, uid_t own_uid,
                    SteadyTime deadline);

} // namespace plat::qt
