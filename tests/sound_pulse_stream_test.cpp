// The stream on the sound server when no server answers as it opens: it waits for one from start()
// on, and a server that comes later takes it. The server is a private PulseAudio the test starts
// itself, with a null output, in folders of its own; no server of the machine's is ever reached.
// The test that needs one is skipped where PulseAudio is not installed.
#include "platform/sound/pulse_stream.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plat::PulseStream;
using sound_test::captured_stderr;
using sound_test::ScopedEnv;

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    return done();
}

// A login session of the test's own: home, settings and runtime folders, and the address of a
// server in it that is not there until start_server().
class PrivateSession {
public:
    PrivateSession() : root_(sound_test::own_temp_path("pulse-session"))
    {
        fs::remove_all(root_);
        for (const char* d : {"home", "config", "run"})
            fs::create_directories(root_ / d);
        fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        const std::pair<const char*, std::string> env[] = {
            {"HOME", (root_ / "home").string()},
            {"XDG_CONFIG_HOME", (root_ / "config").string()},
            {"XDG_RUNTIME_DIR", (root_ / "run").string()},
            {"PULSE_SERVER", "unix:" + socket().string()},
            {"PULSE_COOKIE", (root_ / "home" / "cookie").string()},
        };
        for (const auto& [name, value] : env)
            env_.push_back(std::make_unique<ScopedEnv>(name, value));
    }
    ~PrivateSession()
    {
        stop_server();
        env_.clear();
        std::error_code error;
        fs::remove_all(root_, error);
    }
    PrivateSession(const PrivateSession&) = delete;
    PrivateSession& operator=(const PrivateSession&) = delete;

    // The PulseAudio daemon on the PATH; empty when it is not installed.
    static std::string server_program()
    {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        for (std::size_t at = 0; at <= dirs.size();) {
            const std::size_t end = std::min(dirs.find(':', at), dirs.size());
            const fs::path candidate = fs::path(dirs.substr(at, end - at)) / "pulseaudio";
            if (!candidate.parent_path().empty() && ::access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
            at = end + 1;
        }
        return {};
    }

    // Starts the server with one null output at `rate` (or none with 0), answering anyone at the
    // session's address; it dies with the test. False when it could not be started.
    bool start_server(const std::string& program, int rate)
    {
        std::vector<std::string> args = {program, "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no"};
        if (rate > 0)
            args.push_back("--load=module-null-sink sink_name=late rate=" + std::to_string(rate));
        args.push_back("--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket().string());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string log = (root_ / "server.log").string();
        server_ = ::fork();
        if (server_ == 0) {
            // Only what is safe between fork() and exec().
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return server_ > 0;
    }

    void stop_server()
    {
        if (server_ <= 0)
            return;
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
        server_ = -1;
        // A server that is killed leaves its socket behind; the next one makes its own.
        std::error_code error;
        fs::remove(socket(), error);
    }

    // The server's socket is there (a connection made now is answered once it is running), or it
    // has exited by itself.
    bool answers()
    {
        return wait_until([&] { return fs::exists(socket()) || server_ended(); }, 60s) && server_ > 0;
    }

    // The server has exited by itself (it could not start here).
    bool server_ended()
    {
        return server_ > 0 && ::waitpid(server_, nullptr, WNOHANG) == server_ && (server_ = -1, true);
    }

    std::string server_log() const
    {
        std::ifstream in(root_ / "server.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    fs::path socket() const { return root_ / "native"; }

    fs::path root_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    pid_t server_ = -1;
};

// What the stream asked of its renderer: it renders silence, so the stream corks once the
// server's buffer holds nothing else.
struct Renders {
    std::atomic<int64_t> frames{0};
    std::atomic<int> resumings{0};

    void start(PulseStream& stream)
    {
        stream.start(
            [this](float* stereo, int count, int64_t) {
                std::fill(stereo, stereo + 2 * count, 0.0f);
                frames += count;
                return true;
            },
            [this](int64_t) { ++resumings; });
    }
};

TEST(PulseStreamWithoutServer, ItOpensWaitingAndSaysSoOnlyOnceStartedAndClosesAtOnceEitherWay)
{
    struct Case {
        const char* what;
        bool started; // the note player took it (no sound card played instead)
        std::string said;
    };
    const Case cases[] = {
        {"closed unused, as when a sound card plays instead", false, ""},
        {"closed while it waits, after a few tries", true, "aerolune: no sound server yet; waiting for one\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateSession session; // its server is never started
        Renders renders;
        std::optional<bool> connected;
        int rate = 0;
        const std::string said = captured_stderr([&] {
            auto stream = PulseStream::open("Aerolune test", 1024);
            if (!stream)
                return;
            connected = stream->connected();
            rate = stream->sample_rate();
            if (c.started) {
                renders.start(*stream);
                std::this_thread::sleep_for(350ms); // tries 0.1 s and 0.3 s after the start
            }
        });
        ASSERT_TRUE(connected) << "made, though no server answers";
        EXPECT_FALSE(*connected);
        EXPECT_EQ(rate, 44100);
        EXPECT_EQ(renders.frames, 0) << "nothing renders with no server";
        EXPECT_EQ(said, c.said);
    }
}

TEST(PulseStreamLateServer, AServerThatAnswersOnlyAfterTheStreamOpenedTakesItAtTheStreamsOwnRate)
{
    const std::string program = PrivateSession::server_program();
    if (program.empty())
        GTEST_SKIP() << "PulseAudio is not installed";
    struct Case {
        const char* what;
        bool output_less_first; // a server with no output answers as the stream opens, and goes
        std::string said_first;
    };
    const Case cases[] = {
        {"no server at the start", false, "aerolune: no sound server yet; waiting for one\n"},
        {"a server with no output yet, which refuses the stream", true,
         "aerolune: no sound yet: the sound server refused the stream; waiting for it to take one\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateSession session;
        Renders renders;
        std::optional<bool> connected_at_open;
        bool back = false;
        bool lost = false;
        bool server_failed = false;
        int rate_when_back = 0;
        const std::string said = captured_stderr([&] {
            if (c.output_less_first) {
                server_failed = !session.start_server(program, 0) || !session.answers();
                if (server_failed)
                    return;
            }
            auto stream = PulseStream::open("Aerolune test", 1024);
            if (!stream)
                return;
            connected_at_open = stream->connected();
            renders.start(*stream);
            session.stop_server();
            // An output at another rate than the one the stream was opened at: the server resamples.
            if (!session.start_server(program, 48000))
                return;
            // The stream tries at most a second apart; the deadline only bounds a broken run.
            back = wait_until([&] { return (stream->connected() && renders.frames > 0) || session.server_ended(); }, 60s)
                   && stream->connected();
            server_failed = !back && session.server_ended();
            rate_when_back = stream->sample_rate();
            session.stop_server();
            lost = back && wait_until([&] { return !stream->connected(); }, 60s);
        });
        if (server_failed)
            GTEST_SKIP() << "the private PulseAudio could not start here: " << session.server_log();
        ASSERT_TRUE(connected_at_open) << "made, though no server takes the stream";
        EXPECT_FALSE(*connected_at_open);
        ASSERT_TRUE(back) << "server's log: " << session.server_log();
        EXPECT_EQ(rate_when_back, 44100);
        EXPECT_EQ(renders.resumings, 2) << "at the start, and for the stream on the server that came";
        EXPECT_TRUE(lost);
        EXPECT_EQ(said, c.said_first + "aerolune: sound is back\n"
                        "aerolune: sound lost: the sound server went away; waiting for it to come back\n");
    }
}

} // namespace
