#pragma once
// What the sound tests set around the note player: the environment that tells libpulse and ALSA
// where to look (for a server that is not there, or for no sound card at all), and what the
// player says on stderr meanwhile. Each ctest test runs in a process of its own, so a variable set
// here reaches no other test; files are named after the process for the same reason.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace sound_test {

// Sets an environment variable for the life of the object, or unsets it for an empty value; the
// previous value comes back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        set(value);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void set(const std::string& value) { value.empty() ? unsetenv(name_) : setenv(name_, value.c_str(), 1); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A file of this process's own in the temporary folder.
inline std::filesystem::path own_temp_path(const std::string& name)
{
    return std::filesystem::temp_directory_path() / ("aerolune-" + std::to_string(::getpid()) + "-" + name);
}

// Runs `body` with the process's stderr going to a file, and returns what was written there
// (by any thread) until it returned.
template <typename Body>
std::string captured_stderr(Body body)
{
    const auto path = own_temp_path("stderr.txt");
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    dup2(file, 2);
    close(file);
    body();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return text;
}

// ALSA, for the life of the object, with no sound card at all, or with one device that takes
// whatever is played and plays nothing (ALSA's null device: it keeps no time, so its driver's
// thread renders as fast as it can while it is open).
class AlsaDevices {
public:
    enum Kind { none, null_device };
    explicit AlsaDevices(Kind kind) : path_(own_temp_path(kind == none ? "no-cards.conf" : "null-card.conf"))
    {
        std::ofstream(path_) << (kind == none ? "\n" : "pcm.!default {\n    type null\n}\n");
        env_.emplace("ALSA_CONFIG_PATH", path_.string());
    }
    ~AlsaDevices()
    {
        env_.reset();
        std::error_code error;
        std::filesystem::remove(path_, error);
    }
    AlsaDevices(const AlsaDevices&) = delete;
    AlsaDevices& operator=(const AlsaDevices&) = delete;

private:
    std::filesystem::path path_;
    std::optional<ScopedEnv> env_;
};

} // namespace sound_test
