// The program in a process of its own, as the system runs it: offscreen, with settings, session
// folder and sound of its own (none), ended by signals, handed files by a second start. What it
// did is read back from the preferences file it writes as it quits.
#include "core/chime_set_record.h"
#include "core/preferences.h"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    return done();
}

std::string file_text(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A login session of its own: home, settings and session folder, no display and no sound.
class Session {
public:
    Session()
    {
        static int n = 0;
        root_ = fs::temp_directory_path() / ("aerolune-process-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(root_);
        for (const char* d : {"home", "config", "run", "tmp", "files"})
            fs::create_directories(root_ / d);
        fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            const std::string name = v.substr(0, v.find('='));
            static const char* const replaced[] = {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "DISPLAY",
                                                   "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PULSE_SERVER",
                                                   "ALSA_CONFIG_PATH"};
            if (std::find(std::begin(replaced), std::end(replaced), name) == std::end(replaced))
                env_.push_back(v);
        }
        env_.push_back("HOME=" + (root_ / "home").string());
        env_.push_back("XDG_CONFIG_HOME=" + (root_ / "config").string());
        env_.push_back("XDG_RUNTIME_DIR=" + (root_ / "run").string());
        env_.push_back("TMPDIR=" + (root_ / "tmp").string());
        env_.push_back("QT_QPA_PLATFORM=offscreen");
        // No sound server in the session folder, and an ALSA with no devices: the program plays
        // nothing (it waits for a server that never comes), whatever the machine has.
        env_.push_back("ALSA_CONFIG_PATH=/dev/null");
    }
    ~Session()
    {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    const std::vector<std::string>& environment() const { return env_; }
    // Programs started from now on see this variable so, or not at all.
    void set(const std::string& name, const std::string& value)
    {
        unset(name);
        env_.push_back(name + "=" + value);
    }
    void unset(const std::string& name)
    {
        std::erase_if(env_, [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
    }
    const fs::path& root() const { return root_; }
    fs::path file(const std::string& name) const { return root_ / "files" / name; }
    fs::path preferences(const std::string& config = "config") const { return root_ / config / "Aerolune_Preferences.alp"; }

    // A chime-set file of three chimes.
    fs::path chime_set(const std::string& name) const
    {
        ChimeSet set;
        set.addchime = 3;
        set.charr[0] = 60, set.charr[1] = 64, set.charr[2] = 67;
        set.ptch[0] = 12, set.ptch[1] = 12, set.ptch[2] = 9;
        const ChimeSetRecord record = EncodeChimeSet(set).record;
        std::ofstream(file(name), std::ios::binary).write(reinterpret_cast<const char*>(record.data()), record.size());
        return file(name);
    }

    // The instance is up: its settings read (App Open ran, so its signal handlers are in place)
    // and its socket listening.
    bool instance_up() const
    {
        return wait_until(
            [&] {
                std::error_code ec;
                bool socket = false;
                for (fs::directory_iterator it(root_ / "run", ec), end; !ec && it != end; it.increment(ec))
                    socket = socket || it->path().filename().string().rfind("aerolune-", 0) == 0;
                return socket && fs::exists(preferences());
            },
            20s);
    }

    std::optional<Preferences> written(const std::string& config = "config") const
    {
        const std::string bytes = file_text(preferences(config));
        const PreferencesRead read = DecodePreferences(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (read.state != PreferencesState::Usable)
            return std::nullopt;
        return read.value;
    }

private:
    fs::path root_;
    std::vector<std::string> env_;
};

class Program {
public:
    // Started in the working folder given, or in the test's own.
    Program(const Session& s, const std::vector<std::string>& args, const fs::path& folder = {})
        : err_(s.root() / ("stderr-" + std::to_string(count()++)))
    {
        std::vector<std::string> argv_text = {AEROLUNE_EXECUTABLE};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (auto& a : argv_text)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = s.environment();
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (!folder.empty())
            posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
        if (::posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~Program()
    {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid_ > 0; }
    void signal(int sig) const { ::kill(pid_, sig); }
    // Whether it has a handler of its own for the signal yet (its start-up installs them).
    bool catches(int sig) const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigCgt:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
        return false;
    }
    // Stopped by SIGSTOP, rather than ended (it is left for end() to see).
    bool stopped()
    {
        int st = 0;
        for (;;) {
            const pid_t got = ::waitpid(pid_, &st, WUNTRACED | WNOHANG);
            if (got == 0)
                continue; // the signal has not taken effect yet
            if (got == pid_ && WIFSTOPPED(st))
                return true;
            if (got == pid_)
                status_ = st;
            return false;
        }
    }
    // The wait status once it has ended, or nothing while it still runs after the limit.
    std::optional<int> end(std::chrono::milliseconds limit = 20s)
    {
        wait_until(
            [&] {
                int st = 0;
                if (!status_ && ::waitpid(pid_, &st, WNOHANG) == pid_)
                    status_ = st;
                return status_.has_value();
            },
            limit);
        return status_;
    }
    std::string errors() const { return file_text(err_); }

private:
    static int& count()
    {
        static int n = 0;
        return n;
    }
    pid_t pid_ = -1;
    fs::path err_;
    std::optional<int> status_;
};

bool exited_normally(const std::optional<int>& status) { return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0; }

TEST(ProgramProcess, ATerminationSignalWithAMessageBoxOpenClosesItAndTheQuitWritesThePreferences)
{
    struct Case {
        const char* what;
        std::vector<int> signals;
    };
    const Case cases[] = {
        {"SIGTERM", {SIGTERM}},
        {"SIGINT", {SIGINT}},
        {"SIGHUP", {SIGHUP}},
        {"two SIGTERMs at once", {SIGTERM, SIGTERM}},
        {"SIGTERM then SIGINT at once", {SIGTERM, SIGINT}},
    };
    // All at once: each is a session of its own.
    std::vector<std::unique_ptr<Session>> sessions;
    std::vector<std::unique_ptr<Program>> programs;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        sessions.push_back(std::make_unique<Session>());
        std::ofstream(sessions.back()->file("bad.alf")) << "x"; // "could not be opened": a message box
        programs.push_back(std::make_unique<Program>(*sessions.back(), std::vector<std::string>{sessions.back()->file("bad.alf")}));
        ASSERT_TRUE(programs.back()->started());
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(sessions[i]->instance_up()) << cases[i].what;
    }
    std::this_thread::sleep_for(1500ms); // the launch event has shown its message box
    for (std::size_t i = 0; i < std::size(cases); ++i)
        for (int sig : cases[i].signals)
            programs[i]->signal(sig);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(exited_normally(programs[i]->end())) << programs[i]->errors();
        EXPECT_TRUE(sessions[i]->written()) << "the quit wrote the preferences";
    }
}

TEST(ProgramProcess, FileNamesReachTheProgramAsTheSystemGaveThemFromTheCommandLineAndTheHandOver)
{
    struct Case {
        const char* file;
        bool handed_over; // by a second start, else on the first start's command line
        std::string name; // the set's name, as the preferences keep it
    };
    const Case cases[] = {
        {"caf\xc3\xa9.alf", false, "caf\xc3\xa9"},
        {"caf\xe9.alf", false, "caf\xc3\xa9"}, // Latin-1 bytes, shown as the Latin-1 they are
        {"with\nnewline.alf", true, "with\nnewline"},
        {"caf\xe9.alf", true, "caf\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.handed_over ? " handed over" : " on the command line"));
        Session s;
        const fs::path file = s.chime_set(c.file);
        Program first(s, c.handed_over ? std::vector<std::string>{} : std::vector<std::string>{file});
        ASSERT_TRUE(s.instance_up());
        if (c.handed_over) {
            Program second(s, {file});
            EXPECT_TRUE(exited_normally(second.end())) << second.errors();
        }
        // The file was taken before the signal came; its event runs first.
        first.signal(SIGTERM);
        ASSERT_TRUE(exited_normally(first.end())) << first.errors();
        const auto written = s.written();
        ASSERT_TRUE(written);
        EXPECT_EQ(written->name, c.name);
        EXPECT_EQ(written->button, 12) << "the file's set plays";
    }
}

TEST(ProgramProcess, ASecondStartWhoseFirstCopyIsStoppedSaysSoInOneLineAndFails)
{
    Session s;
    const fs::path file = s.chime_set("Evening.alf");
    Program first(s, {});
    ASSERT_TRUE(s.instance_up());
    first.signal(SIGSTOP);
    Program second(s, {file});
    const auto status = second.end();
    first.signal(SIGCONT);
    first.signal(SIGTERM);
    ASSERT_TRUE(status) << "it gave up";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0);
    const std::string said = second.errors();
    EXPECT_NE(said.find("did not answer"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(exited_normally(first.end()));
}

// Another user can make the folder in the temporary folder first, or a session folder may be open
// to the group: a socket there could be another user's, who would be handed the user's file names.
// With no folder only the user may write, each start plays as an instance of its own and says so.
TEST(ProgramProcess, WithNoFolderOnlyTheUserMayWriteEachStartPlaysOnItsOwnAndSaysSo)
{
    Session s;
    fs::permissions(s.root() / "run", fs::perms::owner_all | fs::perms::group_all, fs::perm_options::replace);
    const fs::path own = s.root() / "tmp" / ("aerolune-" + std::to_string(::geteuid()));
    fs::create_directories(own);
    fs::permissions(own, fs::perms::all, fs::perm_options::replace);
    const fs::path file = s.chime_set("Evening.alf");
    Program first(s, {});
    ASSERT_TRUE(wait_until([&] { return fs::exists(s.preferences()); }, 20s)) << first.errors();
    fs::create_directories(s.root() / "config-second");
    s.set("XDG_CONFIG_HOME", (s.root() / "config-second").string());
    Program second(s, {file});
    ASSERT_TRUE(wait_until([&] { return fs::exists(s.preferences("config-second")); }, 20s)) << second.errors();
    first.signal(SIGTERM);
    second.signal(SIGTERM);
    EXPECT_TRUE(exited_normally(first.end())) << first.errors();
    EXPECT_TRUE(exited_normally(second.end())) << second.errors();

    const auto first_set = s.written(), second_set = s.written("config-second");
    ASSERT_TRUE(first_set && second_set);
    EXPECT_EQ(second_set->name, "Evening") << "the second start played its file itself";
    EXPECT_NE(first_set->name, "Evening") << "nothing was handed to the first";
    for (const Program* p : {&first, &second}) {
        const std::string said = p->errors();
        const std::string line = "aerolune: running on its own, without the one-instance guard: others may write in " +
                                 own.string() + "\n";
        EXPECT_NE(said.find(line), std::string::npos) << said;
        EXPECT_EQ(said.find("guard"), said.rfind("guard")) << "said once: " << said;
    }
    for (const fs::path& folder : {s.root() / "run", own})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_FALSE(entry.is_socket()) << entry.path();
}

// A start while the running copy quits: the copy takes no more files, and the start waits for it
// to end, then runs as the one copy from the settings the quit wrote, playing its own file. The
// copy is stopped after its quit began (its socket gone), while it is still to end, to hold the
// start there; a copy that ended before the stop took effect is tried again.
TEST(ProgramProcess, AStartWhileTheCopyQuitsWaitsForItsEndAndRunsAsTheOneCopyOnTheSettingsItWrote)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string plays; // the set the settings hold once the second copy quit
    };
    const Case cases[] = {
        {"with a file", {"Evening.alf"}, "Evening"},
        {"with none: a reopen", {}, "Morning"}, // the set the quitting copy saved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool held = false;
        for (int attempt = 0; attempt < 10 && !held; ++attempt) {
            Session s;
            // Settings of an earlier run: a first run would turn to its first preset as start-up ends.
            Preferences earlier;
            earlier.name = "warm winds";
            earlier.button = 3;
            const std::vector<uint8_t> bytes = EncodePreferences(earlier);
            std::ofstream(s.preferences(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            const fs::path morning = s.chime_set("Morning.alf");
            std::vector<std::string> files;
            for (const std::string& f : c.files)
                files.push_back(s.chime_set(f));

            Program first(s, {morning});
            ASSERT_TRUE(s.instance_up());
            ASSERT_TRUE(wait_until([&] { return first.catches(SIGTERM); }, 20s));
            const fs::path socket = [&] {
                for (const auto& entry : fs::directory_iterator(s.root() / "run"))
                    if (entry.is_socket())
                        return entry.path();
                return fs::path();
            }();
            first.signal(SIGTERM);
            // Looked at closely: the quit ends a few milliseconds after its socket went.
            const auto limit = std::chrono::steady_clock::now() + 20s;
            while (fs::exists(socket) && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(100us);
            first.signal(SIGSTOP);
            ASSERT_FALSE(fs::exists(socket)) << "the quit began";
            held = first.stopped();

            Program second(s, files);
            if (held) {
                std::this_thread::sleep_for(500ms);
                EXPECT_FALSE(second.end(0ms)) << "the start waits for the quitting copy: " << second.errors();
                EXPECT_FALSE(fs::exists(socket)) << "and does not listen beside it";
                first.signal(SIGCONT);
            }
            ASSERT_TRUE(exited_normally(first.end())) << first.errors();
            ASSERT_TRUE(wait_until([&] { return fs::is_socket(socket); }, 20s))
                << "the start runs as the one copy: " << second.errors();
            // Its launch event is queued before a signal can be read: the file opens, then the quit.
            ASSERT_TRUE(wait_until([&] { return second.catches(SIGTERM); }, 20s));
            second.signal(SIGTERM);
            ASSERT_TRUE(exited_normally(second.end())) << second.errors();
            EXPECT_EQ(second.errors().find("guard"), std::string::npos) << second.errors();
            const auto written = s.written();
            ASSERT_TRUE(written);
            EXPECT_EQ(written->name, c.plays);
        }
        EXPECT_TRUE(held) << "the quitting copy was never caught before its end";
    }
}

// The socket's place from the environment as it is: a relative temporary folder is the same place
// from every working folder, and a folder too long for a socket address gives way to the next one
// rather than turn the one-copy guard off. A second start hands its file over in each.
TEST(ProgramProcess, ARelativeOrLongFolderInTheEnvironmentKeepsOneCopy)
{
    struct Case {
        const char* what;
        bool session; // the session folder is set, 133 bytes long
        std::string temp; // relative, or a length under the session's root
    };
    const Case cases[] = {
        {"a relative temporary folder", false, "tmp"},
        {"a temporary folder of 130 bytes", false, "130"},
        {"a session folder of 133 bytes", true, "tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        const auto long_folder = [&](std::size_t length) {
            const std::string base = (s.root() / "").string();
            const fs::path f = base + std::string(length - base.size(), 'd');
            fs::create_directories(f);
            fs::permissions(f, fs::perms::owner_all, fs::perm_options::replace);
            return f.string();
        };
        if (c.session)
            s.set("XDG_RUNTIME_DIR", long_folder(133));
        else
            s.unset("XDG_RUNTIME_DIR");
        s.set("TMPDIR", c.temp == "130" ? long_folder(130) : c.temp);
        for (const char* here : {"a/tmp", "b/tmp"})
            fs::create_directories(s.root() / here);
        const fs::path file = s.chime_set("Evening.alf");

        Program first(s, {}, s.root() / "a");
        ASSERT_TRUE(wait_until([&] { return fs::exists(s.preferences()) && first.catches(SIGTERM); }, 20s))
            << first.errors();
        Program second(s, {file}, s.root() / "b");
        EXPECT_TRUE(exited_normally(second.end())) << "handed over: " << second.errors();
        first.signal(SIGTERM);
        ASSERT_TRUE(exited_normally(first.end())) << first.errors();
        EXPECT_EQ(first.errors().find("guard"), std::string::npos) << "it ran guarded: " << first.errors();
        const auto written = s.written();
        ASSERT_TRUE(written);
        EXPECT_EQ(written->name, "Evening") << "the first copy played the file handed over";
    }
}

} // namespace
