// The single-instance socket's rules on real sockets in a folder of the test's own, with a clock the
// test moves: where the socket may live, whose connections count, what a running instance holds
// and for how long, how it lives through accept errors, and that it removes only its own socket.
#include "platform/qt/instance_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plat::qt::FolderVerdict;
using plat::qt::Handed;
using plat::qt::HandOverServer;
using plat::qt::SteadyTime;
using Paths = std::vector<fs::path>;

// A moment of the test's clock; the server knows no other.
const SteadyTime t0 = SteadyTime{} + 1h;

// A folder of the test's own, the user's alone, removed at the end.
class Scratch {
public:
    Scratch()
    {
        static int n = 0;
        root_ = fs::temp_directory_path() / ("aerolune-socket-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::replace);
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path operator/(const std::string& name) const { return root_ / name; }

private:
    fs::path root_;
};

sockaddr_un address_of(const fs::path& socket)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, socket.c_str(), sizeof a.sun_path - 1);
    return a;
}

// A socket file as an instance that died leaves it: bound, then closed without being removed.
void leave_dead_socket(const fs::path& socket)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un a = address_of(socket);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0) << std::strerror(errno);
    ::close(fd);
}

// A second start's end of a connection, driven by hand and never waiting: it connects (into the
// backlog at once), sends what fits of its message whenever pushed, and looks at what came back.
class Sender {
public:
    Sender(const fs::path& socket, std::string message) : message_(std::move(message))
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_un a = address_of(socket);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    }
    ~Sender() { ::close(fd_); }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    bool connected() const { return connected_; }
    // Sends what the system takes now; true when something went.
    bool push()
    {
        if (!connected_ || sent_ == message_.size())
            return false;
        const ssize_t n = ::send(fd_, message_.data() + sent_, message_.size() - sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            return false;
        sent_ += std::size_t(n);
        return true;
    }
    void add(const std::string& more) { message_ += more; }
    void hang_up() { ::shutdown(fd_, SHUT_WR); }

    enum class Heard { Nothing, Taken, HungUp };
    Heard heard() const
    {
        char answer = 0;
        const ssize_t n = ::recv(fd_, &answer, 1, MSG_DONTWAIT | MSG_PEEK);
        if (n == 1)
            return answer == plat::qt::kHandOverTaken ? Heard::Taken : Heard::HungUp;
        return n < 0 && errno == EAGAIN ? Heard::Nothing : Heard::HungUp;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string message_;
    std::size_t sent_ = 0;
};

// A server at a socket of the scratch folder that remembers the messages it handed on.
struct Served {
    explicit Served(const fs::path& socket, uid_t own = ::geteuid(),
                    HandOverServer::Accept accept = HandOverServer::accept_connection)
    {
        server = HandOverServer::listen_at(socket, own, [this](Paths files) { taken.push_back(std::move(files)); },
                                           std::move(accept));
        EXPECT_TRUE(server) << std::strerror(errno);
    }
    // Turns the crank at one moment, as the view does on each readiness, until nothing moves: the
    // senders send what fits, the server accepts what it may and reads what came.
    void turn(const std::vector<Sender*>& senders, SteadyTime now)
    {
        for (bool moved = true; moved;) {
            moved = false;
            for (Sender* s : senders)
                moved = s->push() || moved;
            const auto before = ids();
            const std::size_t taken_before = taken.size();
            server->accept_pending(now);
            for (const auto& c : server->connections())
                server->read(c.id, now);
            moved = moved || ids() != before || taken.size() != taken_before;
        }
    }
    std::vector<uint64_t> ids() const
    {
        std::vector<uint64_t> list;
        for (const auto& c : server->connections())
            list.push_back(c.id);
        return list;
    }
    std::unique_ptr<HandOverServer> server;
    std::vector<Paths> taken;
};

std::string message(const Paths& files) { return plat::qt::encode_hand_over(files); }

// ---------------------------------------------------------------- where the socket lives

enum class Made { Nothing, Private, GroupWritable, OthersWritable, WorldWritableSticky, LinkToPrivate, PlainFile };

void make(Made what, const fs::path& at, const fs::path& elsewhere)
{
    const auto folder = [&](mode_t mode) {
        fs::create_directories(at);
        ::chmod(at.c_str(), mode); // as asked, whatever the umask
    };
    switch (what) {
    case Made::Nothing: break;
    case Made::Private: folder(0700); break;
    case Made::GroupWritable: folder(0770); break;
    case Made::OthersWritable: folder(0702); break;
    case Made::WorldWritableSticky: folder(01777); break;
    case Made::LinkToPrivate:
        fs::create_directories(elsewhere);
        ::chmod(elsewhere.c_str(), 0700);
        fs::create_directory_symlink(elsewhere, at);
        break;
    case Made::PlainFile: std::ofstream(at) << "x"; break;
    }
}

TEST(InstanceSocket, TheSocketLivesInTheSessionFolderOrAFolderOfTheUsersOwnThatNoOneElseMayWrite)
{
    enum class Where { Session, Own, Refused };
    struct Case {
        const char* what;
        Made session; // $XDG_RUNTIME_DIR
        Made own;     // <temp>/aerolune-<uid>
        Where where;
    };
    const Case cases[] = {
        {"a private session folder", Made::Private, Made::Nothing, Where::Session},
        {"no session folder: our own is made", Made::Nothing, Made::Nothing, Where::Own},
        {"no session folder: our own is there", Made::Nothing, Made::Private, Where::Own},
        {"a session folder the group may write", Made::GroupWritable, Made::Nothing, Where::Own},
        {"a session folder that is a link", Made::LinkToPrivate, Made::Nothing, Where::Own},
        {"our own, the group may write", Made::Nothing, Made::GroupWritable, Where::Refused},
        {"our own, others may write", Made::Nothing, Made::OthersWritable, Where::Refused},
        {"our own, world-writable like /tmp", Made::Nothing, Made::WorldWritableSticky, Where::Refused},
        {"our own, a symbolic link to a private folder", Made::Nothing, Made::LinkToPrivate, Where::Refused},
        {"our own, a plain file", Made::Nothing, Made::PlainFile, Where::Refused},
    };
    const uid_t uid = ::geteuid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scratch scratch;
        const fs::path session = scratch / "run", temp = scratch / "tmp";
        const fs::path own = temp / ("aerolune-" + std::to_string(uid));
        fs::create_directories(temp);
        make(c.session, session, scratch / "session-elsewhere");
        make(c.own, own, scratch / "own-elsewhere");
        const fs::file_status before = fs::symlink_status(own);

        const plat::qt::SocketPlace place =
            plat::qt::socket_place(c.session == Made::Nothing ? "" : session.string(), temp.string(), uid, "socket");
        switch (c.where) {
        case Where::Session: EXPECT_EQ(place.socket, session / "socket"); break;
        case Where::Own:
            EXPECT_EQ(place.socket, own / "socket");
            EXPECT_EQ(plat::qt::judge_folder(own, uid), FolderVerdict::Private);
            EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
            break;
        case Where::Refused:
            EXPECT_TRUE(place.socket.empty()) << place.socket;
            EXPECT_NE(place.refused.find(own.string()), std::string::npos) << place.refused;
            EXPECT_EQ(fs::symlink_status(own).type(), before.type()) << "left as it was";
            EXPECT_EQ(fs::symlink_status(own).permissions(), before.permissions()) << "left as it was";
            break;
        }
    }
}

// The environment's folders as it gives them: a relative one is no place (each working folder
// would have a socket of its own), and one too long for a socket address is passed over for the
// next private place rather than turn the one-instance guard off.
TEST(InstanceSocket, ARelativeEmptyOrTooLongFolderGivesWayToTheNextPlace)
{
    const uid_t uid = ::geteuid();
    const std::string name = "aerolune-" + std::to_string(uid) + "-_91";
    const Scratch scratch;
    // A private folder whose path is `length` bytes long, in the scratch folder.
    const auto folder_of = [&](std::size_t length) {
        const std::string base = (scratch / "").string();
        const fs::path f = base + std::string(length - base.size(), 'd');
        fs::create_directories(f);
        fs::permissions(f, fs::perms::owner_all, fs::perm_options::replace);
        return f.string();
    };
    const std::size_t longest = 107; // the bytes of a socket address's path
    const std::string session_fits = folder_of(longest - 1 - name.size());
    const std::string session_over = folder_of(longest - name.size()); // one byte too many
    const std::string session_long = folder_of(133);
    const std::string temp = (scratch / "tmp").string(), temp_long = folder_of(130);
    fs::create_directories(temp);
    const auto own = [&](const std::string& in) { return fs::path(in) / ("aerolune-" + std::to_string(uid)) / name; };

    struct Case {
        const char* what;
        std::string session, temp;
        fs::path socket;
    };
    const Case cases[] = {
        {"a relative session folder", "run", temp, own(temp)},
        {"a relative temporary folder", "", "tmp", own("/tmp")},
        {"an empty temporary folder", "", "", own("/tmp")},
        {"a session folder whose socket just fits", session_fits, temp, fs::path(session_fits) / name},
        {"a session folder one byte too long", session_over, temp, own(temp)},
        {"a session folder of 133 bytes", session_long, temp, own(temp)},
        {"a temporary folder of 130 bytes", "", temp_long, own("/tmp")},
        {"both too long", session_long, temp_long, own("/tmp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const plat::qt::SocketPlace place = plat::qt::socket_place(c.session, c.temp, uid, name);
        if (place.socket.empty()) { // /tmp's folder of ours may be refused on this machine: still the place named
            EXPECT_NE(place.refused.find(c.socket.parent_path().string()), std::string::npos) << place.refused;
            continue;
        }
        EXPECT_EQ(place.socket, c.socket);
        EXPECT_TRUE(plat::qt::fits_socket_address(place.socket));
        EXPECT_FALSE(fs::exists(own(temp_long).parent_path())) << "no folder is made where no socket fits";
    }
}

// Needs root, to give a folder to another user.
TEST(InstanceSocket, AFolderAnotherUserOwnsIsRefusedThoughOnlyTheyMayWriteIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const uid_t other = 65534; // nobody
    const Scratch scratch;
    const fs::path temp = scratch / "tmp", own = temp / "aerolune-0", session = scratch / "run";
    for (const fs::path& f : {own, session}) {
        make(Made::Private, f, {});
        ASSERT_EQ(::chown(f.c_str(), other, other), 0) << std::strerror(errno);
    }
    EXPECT_EQ(plat::qt::judge_folder(own, 0), FolderVerdict::OthersOwnIt);
    const plat::qt::SocketPlace place = plat::qt::socket_place(session.string(), temp.string(), 0, "socket");
    EXPECT_TRUE(place.socket.empty()) << place.socket;
    EXPECT_NE(place.refused.find("another user"), std::string::npos) << place.refused;
}

// ---------------------------------------------------------------- whose connections count

TEST(InstanceSocket, ASocketKnowsTheUidAtItsOtherEnd)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(plat::qt::peer_uid(pair[0]), ::geteuid());
    EXPECT_EQ(plat::qt::peer_uid(pair[1]), ::geteuid());
    ::close(pair[0]);
    ::close(pair[1]);
    const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(plat::qt::peer_uid(file), std::nullopt) << "no socket, no peer";
    ::close(file);
}

// The server and the second start each take the uid they count as their own: a connection from
// the test's own process stands for another user's when the other side counts another uid.
TEST(InstanceSocket, OnlyTheUsersOwnUidHandsOverEitherWayRound)
{
    const Paths files = {"/home/u/secret-diary.alf"};
    struct Case {
        const char* what;
        uid_t server_counts;
        bool taken;
    };
    const Case cases[] = {
        {"the user's own", ::geteuid(), true},
        {"another user's connection", ::geteuid() + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scratch scratch;
        Served served(scratch / "socket", c.server_counts);
        Sender sender(scratch / "socket", message(files));
        ASSERT_TRUE(sender.connected());
        sender.push();
        served.server->accept_pending(t0);
        // Another user's connection is closed as it is accepted, before a byte of it is read.
        EXPECT_EQ(served.server->connections().size(), c.taken ? 1u : 0u);
        served.turn({&sender}, t0);
        EXPECT_EQ(sender.heard(), c.taken ? Sender::Heard::Taken : Sender::Heard::HungUp);
        EXPECT_EQ(served.taken, c.taken ? std::vector<Paths>{files} : std::vector<Paths>{});
    }

    // A second start writes nothing to a listener of another uid: it is no instance of ours.
    const Scratch scratch;
    const fs::path socket = scratch / "socket";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un a = address_of(socket);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    EXPECT_EQ(plat::qt::hand_over_to(socket, message(files), ::geteuid() + 1, std::chrono::steady_clock::now() + 2s),
              Handed::Foreign);
    const int connection = ::accept(listener, nullptr, nullptr);
    char byte = 0;
    EXPECT_EQ(::recv(connection, &byte, 1, MSG_DONTWAIT), 0) << "it hung up without a byte";
    ::close(connection);
    ::close(listener);
}

// ---------------------------------------------------------------- what a running instance holds

TEST(InstanceSocket, AMessageBeyondABoundIsRefusedWholeAndTheServerGoesOnServing)
{
    const std::string header = "aerolune hand-over 1\n";
    const auto u32 = [](uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
    };
    std::string endless = header + u32(512); // 512 paths of 4095 bytes claimed: 2 MiB
    for (int i = 0; i < 512; ++i)
        endless += u32(4095) + "/" + std::string(4094, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        bool hang_up; // the sender ends its side after the bytes
        Sender::Heard heard;
    };
    const Case cases[] = {
        {"513 paths", message(Paths(513, "/a.alf")), false, Sender::Heard::HungUp},
        {"512 paths of 4095 bytes, past 1 MiB", endless, false, Sender::Heard::HungUp},
        {"a message cut short by its sender", message({"/a.alf"}).substr(0, 30), true, Sender::Heard::HungUp},
        {"512 paths", message(Paths(512, "/a.alf")), false, Sender::Heard::Taken},
    };
    const Scratch scratch;
    Served served(scratch / "socket");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        served.taken.clear();
        Sender sender(scratch / "socket", c.bytes);
        served.turn({&sender}, t0);
        if (c.hang_up) {
            sender.hang_up();
            served.turn({&sender}, t0);
        }
        EXPECT_EQ(sender.heard(), c.heard);
        EXPECT_TRUE(served.server->connections().empty()) << "the connection ended";
        EXPECT_EQ(served.taken.size(), c.heard == Sender::Heard::Taken ? 1u : 0u);
    }
}

TEST(InstanceSocket, AnUnfinishedMessageIsDroppedTwoSecondsAfterItsConnectionWasAccepted)
{
    const Scratch scratch;
    Served served(scratch / "socket");
    const std::string whole = message({"/home/u/a.alf"});
    Sender idle(scratch / "socket", whole.substr(0, 10));
    served.turn({&idle}, t0);
    Sender later(scratch / "socket", whole.substr(0, 10));
    served.turn({&later}, t0 + 1500ms);
    ASSERT_EQ(served.server->connections().size(), 2u);
    EXPECT_EQ(served.server->next_wake(), t0 + 2s);

    served.server->drop_overdue(t0 + 1999ms);
    EXPECT_EQ(served.server->connections().size(), 2u);
    served.server->drop_overdue(t0 + 2s);
    EXPECT_EQ(served.server->connections().size(), 1u);
    EXPECT_EQ(idle.heard(), Sender::Heard::HungUp);
    EXPECT_EQ(served.server->next_wake(), t0 + 3500ms) << "the later one keeps its own 2 s";

    // The rest of a message that comes after the deadline is not read: the connection goes.
    Sender slow(scratch / "socket", whole.substr(0, 10));
    served.turn({&slow}, t0 + 1600ms);
    slow.add(whole.substr(10));
    served.turn({&slow}, t0 + 3600ms);
    EXPECT_EQ(slow.heard(), Sender::Heard::HungUp);
    EXPECT_EQ(later.heard(), Sender::Heard::HungUp);
    EXPECT_TRUE(served.server->connections().empty());
    EXPECT_EQ(served.server->next_wake(), std::nullopt);
    EXPECT_TRUE(served.taken.empty());
    // One that ends its message in time is taken.
    Sender in_time(scratch / "socket", whole);
    served.turn({&in_time}, t0 + 3600ms);
    EXPECT_EQ(in_time.heard(), Sender::Heard::Taken);
    EXPECT_EQ(served.taken.size(), 1u);
}

TEST(InstanceSocket, BytesTricklingInDoNotKeepAnUnfinishedMessagePastItsTwoSeconds)
{
    const Scratch scratch;
    Served served(scratch / "socket");
    const std::string whole = message({"/home/u/a.alf"});
    Sender trickle(scratch / "socket", whole.substr(0, 4));
    served.turn({&trickle}, t0);
    for (const auto& [at, part] : {std::pair{1000ms, std::size_t(4)}, {1900ms, std::size_t(8)}}) {
        trickle.add(whole.substr(part, 4));
        served.turn({&trickle}, t0 + at);
        ASSERT_EQ(served.server->connections().size(), 1u);
        EXPECT_EQ(served.server->next_wake(), t0 + 2s) << "the deadline stays where the accept put it";
    }
    served.server->drop_overdue(t0 + 2s);
    EXPECT_TRUE(served.server->connections().empty());
    EXPECT_EQ(trickle.heard(), Sender::Heard::HungUp);
}

TEST(InstanceSocket, AtMostEightConnectionsAreServedAtOnceAndTheRestWaitInTheBacklog)
{
    const Scratch scratch;
    Served served(scratch / "socket");
    const std::string whole = message({"/home/u/a.alf"});
    std::vector<std::unique_ptr<Sender>> idle;
    for (std::size_t i = 0; i < HandOverServer::kMostConnections; ++i)
        idle.push_back(std::make_unique<Sender>(scratch / "socket", whole.substr(0, 10)));
    Sender waiting(scratch / "socket", whole);
    ASSERT_TRUE(waiting.connected()) << "the system takes it into the backlog";
    std::vector<Sender*> all{&waiting};
    for (const auto& s : idle)
        all.push_back(s.get());
    served.turn(all, t0);
    EXPECT_EQ(served.server->connections().size(), HandOverServer::kMostConnections);
    EXPECT_FALSE(served.server->accepting(t0));
    EXPECT_EQ(waiting.heard(), Sender::Heard::Nothing) << "not accepted, not refused";

    idle.front()->hang_up(); // one ends: the one waiting is served
    served.turn(all, t0 + 10ms);
    EXPECT_EQ(waiting.heard(), Sender::Heard::Taken);
    EXPECT_EQ(served.taken, std::vector<Paths>{{"/home/u/a.alf"}});
    EXPECT_EQ(served.server->connections().size(), HandOverServer::kMostConnections - 1);
    EXPECT_TRUE(served.server->accepting(t0 + 10ms));
}

// ---------------------------------------------------------------- its lasting

// The system running short of descriptors or memory as a connection is accepted (QLocalServer
// closed its listener and removed the socket then): the listener stays, accepting rests a moment,
// and the connection waiting in the backlog is served afterwards.
TEST(InstanceSocket, TheListenerLivesThroughAcceptErrorsAndServesTheConnectionWaiting)
{
    struct Case {
        int error;
        bool rests; // else the next connection is tried at once
    };
    const Case cases[] = {
        {EMFILE, true}, {ENFILE, true}, {ENOBUFS, true}, {ENOMEM, true}, {ECONNABORTED, false}, {EINTR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        const Scratch scratch;
        int failures = 1;
        Served served(scratch / "socket", ::geteuid(), [&](int listener) {
            if (failures > 0) {
                --failures;
                errno = c.error;
                return -1;
            }
            return HandOverServer::accept_connection(listener);
        });
        Sender sender(scratch / "socket", message({"/home/u/a.alf"}));
        served.turn({&sender}, t0);
        if (c.rests) {
            EXPECT_TRUE(served.server->connections().empty());
            EXPECT_FALSE(served.server->accepting(t0 + 249ms));
            EXPECT_EQ(served.server->next_wake(), t0 + HandOverServer::kAcceptPause);
            EXPECT_EQ(sender.heard(), Sender::Heard::Nothing) << "still waiting in the backlog";
            served.server->drop_overdue(t0 + HandOverServer::kAcceptPause);
            served.turn({&sender}, t0 + HandOverServer::kAcceptPause);
        }
        EXPECT_EQ(sender.heard(), Sender::Heard::Taken);
        EXPECT_EQ(served.taken.size(), 1u);
    }
}

// The same with the system's own EMFILE: a child process whose descriptor table is full.
TEST(InstanceSocket, TheListenerLivesThroughARealShortageOfDescriptors)
{
    const Scratch scratch;
    const fs::path socket = scratch / "socket";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int step = 1;
        const auto check = [&](bool ok) {
            if (!ok)
                ::_exit(step);
            ++step;
        };
        Served served(socket);
        Sender sender(socket, message({"/home/u/a.alf"}));
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 64;
        check(::setrlimit(RLIMIT_NOFILE, &limit) == 0);
        std::vector<int> filler;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            filler.push_back(fd);
        check(errno == EMFILE && !filler.empty());
        served.turn({&sender}, t0);
        check(served.server->connections().empty() && !served.server->accepting(t0));
        check(sender.heard() == Sender::Heard::Nothing);
        ::close(filler.back()); // a descriptor comes free
        served.turn({&sender}, t0 + HandOverServer::kAcceptPause);
        check(sender.heard() == Sender::Heard::Taken && served.taken.size() == 1);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed at step " << WEXITSTATUS(status);
}

// ---------------------------------------------------------------- a second start

TEST(InstanceSocket, ASecondStartTellsAnInstanceThatTookItsMessageFromNoneOrOneThatDoesNotAnswer)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> there;
        bool served; // an instance serves the socket meanwhile
        Handed handed;
    };
    const Case cases[] = {
        {"no socket", [](const fs::path&) {}, false, Handed::NoServer},
        {"a socket an instance that died left", leave_dead_socket, false, Handed::NoServer},
        {"an instance that does not turn", [](const fs::path&) {}, false, Handed::NoAnswer},
        {"an instance that serves", [](const fs::path&) {}, true, Handed::Taken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scratch scratch;
        const fs::path socket = scratch / "socket";
        c.there(socket);
        std::optional<Served> instance;
        if (c.handed == Handed::NoAnswer || c.served)
            instance.emplace(socket);
        std::atomic<bool> done = false;
        std::thread serving([&] {
            while (c.served && !done) {
                const SteadyTime now = std::chrono::steady_clock::now();
                instance->turn({}, now);
                std::this_thread::sleep_for(5ms);
            }
        });
        // A short wait where no answer can come.
        const auto wait = c.served ? 10s : 100ms;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        EXPECT_EQ(plat::qt::hand_over_to(socket, message({"/home/u/a.alf"}), ::geteuid(), deadline), c.handed);
        done = true;
        serving.join();
        if (c.served) {
            EXPECT_EQ(instance->taken, std::vector<Paths>{{"/home/u/a.alf"}});
        }
    }
}

// An instance that hangs up before it answers: the start tells that from one that is stopped (no
// answer by the deadline), for it looks again at once.
TEST(InstanceSocket, AnInstanceThatHangsUpUnansweredIsToldFromOneThatDoesNotAnswer)
{
    struct Case {
        const char* what;
        std::string message;
        bool stops_listening; // the instance's quit begins with the connection in its backlog
    };
    const Case cases[] = {
        {"it stops listening with the message waiting", message({"/home/u/a.alf"}), true},
        {"it refuses the message", message({"relative.alf"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scratch scratch;
        const fs::path socket = scratch / "socket";
        auto instance = std::make_unique<Served>(socket);
        std::atomic<bool> done = false;
        std::thread instance_side([&] {
            std::this_thread::sleep_for(100ms); // the message waits in the backlog meanwhile
            if (c.stops_listening)
                instance.reset();
            while (!c.stops_listening && !done) {
                instance->turn({}, std::chrono::steady_clock::now());
                std::this_thread::sleep_for(5ms);
            }
        });
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        EXPECT_EQ(plat::qt::hand_over_to(socket, c.message, ::geteuid(), deadline), Handed::Dropped);
        done = true;
        instance_side.join();
        if (instance) {
            EXPECT_TRUE(instance->taken.empty());
        }
    }
}

// ---------------------------------------------------------------- the one instance

TEST(InstanceSocket, TheInstancesLockIsOneProcessesAtATimeAndGoesWithItsHolder)
{
    using State = plat::qt::InstanceLock::State;
    const Scratch scratch;
    const fs::path socket = scratch / "socket";
    auto first = std::make_unique<plat::qt::InstanceLock>(socket);
    ASSERT_EQ(first->state(), State::Held);
    EXPECT_EQ(fs::status(plat::qt::InstanceLock::lock_file(socket)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(plat::qt::InstanceLock(socket).state(), State::Busy);
    plat::qt::InstanceLock moved = std::move(*first);
    first.reset();
    EXPECT_EQ(moved.state(), State::Held);
    EXPECT_EQ(plat::qt::InstanceLock(socket).state(), State::Busy) << "a move keeps it";

    // Held by a process until it ends, however it ends.
    moved = plat::qt::InstanceLock();
    const pid_t child = ::fork();
    if (child == 0) {
        const plat::qt::InstanceLock held(socket);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    bool busy = false;
    for (int i = 0; i < 500 && !busy; ++i) {
        busy = plat::qt::InstanceLock(socket).state() == State::Busy;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(busy) << "the child holds it";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(plat::qt::InstanceLock(socket).state(), State::Held) << "a killed holder's lock is free";

    const fs::path nowhere = scratch / "no-such-folder" / "socket";
    EXPECT_EQ(plat::qt::InstanceLock(nowhere).state(), State::Unavailable);
}

// A start that finds nobody listening but the lock held has met an instance that is quitting: it
// waits for its end and is the instance then, or, past its wait, plays on its own and says why.
TEST(InstanceSocket, AStartWaitsForAQuittingInstanceToEndThenListensOrPastItsWaitRunsAlone)
{
    struct Case {
        const char* what;
        bool ends; // the quitting instance ends while the start waits
        plat::qt::Start::As as;
    };
    const Case cases[] = {
        {"the instance ends", true, plat::qt::Start::As::Instance},
        {"the instance never ends", false, plat::qt::Start::As::Alone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scratch scratch;
        const fs::path socket = scratch / "socket";
        auto lock = std::make_unique<plat::qt::InstanceLock>(socket);
        ASSERT_EQ(lock->state(), plat::qt::InstanceLock::State::Held);
        {
            const Served running(socket); // and then its quit begins: the socket goes, the lock stays
        }
        const plat::qt::StartWaits waits{2s, c.ends ? 60s : 300ms};
        auto start = std::async(std::launch::async, [&] {
            return plat::qt::start_at(socket, {message({"/home/u/a.alf"})}, ::geteuid(), {}, waits);
        });
        if (c.ends) {
            EXPECT_EQ(start.wait_for(200ms), std::future_status::timeout) << "it waits for the instance's end";
            lock.reset();
        }
        plat::qt::Start started = start.get();
        EXPECT_EQ(started.as, c.as) << started.why;
        if (c.ends) {
            EXPECT_TRUE(started.server);
            EXPECT_TRUE(fs::is_socket(socket));
            EXPECT_EQ(started.lock.state(), plat::qt::InstanceLock::State::Held);
        } else {
            EXPECT_FALSE(started.server);
            EXPECT_FALSE(fs::exists(socket)) << "it listens nowhere";
            EXPECT_NE(started.why.find(socket.string()), std::string::npos) << started.why;
            EXPECT_NE(started.why.find("has not ended within 300 ms"), std::string::npos) << started.why;
        }
    }
}

// ---------------------------------------------------------------- its end

TEST(InstanceSocket, AnInstanceRemovesItsSocketAsItEndsOnlyWhileItIsStillItsOwn)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> meanwhile;
        bool left; // something is at the path afterwards
    };
    const Case cases[] = {
        {"its own", [](const fs::path&) {}, false},
        {"removed", [](const fs::path& p) { fs::remove(p); }, false},
        {"a newer instance's in its place",
         [](const fs::path& p) {
             fs::remove(p);
             leave_dead_socket(p);
         },
         true},
        {"a plain file in its place",
         [](const fs::path& p) {
             fs::remove(p);
             std::ofstream(p) << "x";
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scratch scratch;
        const fs::path socket = scratch / "socket";
        auto served = std::make_unique<Served>(socket);
        ASSERT_TRUE(fs::is_socket(socket));
        c.meanwhile(socket);
        const fs::file_status before = fs::symlink_status(socket);
        served.reset();
        EXPECT_EQ(fs::exists(fs::symlink_status(socket)), c.left);
        if (c.left) {
            EXPECT_EQ(fs::symlink_status(socket).type(), before.type());
        }
    }
}

} // namespace
