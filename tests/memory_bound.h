#pragma once
// Runs a piece of the program in a child process that may map only a little more memory than it
// already has, so that a reader that reads a huge file whole runs out of memory there, not here.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The memory the process has mapped, in bytes.
inline std::size_t MappedBytesNow()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoul(line.substr(7)) * 1024;
    return 0;
}

enum class BoundedRun { Passed, Failed, OutOfMemory, Died };

// `check` runs in the child with at most `extra` bytes more to map; true when it found what it
// expected.
inline BoundedRun RunWithinMemory(std::size_t extra, const std::function<bool()>& check)
{
    const pid_t child = ::fork();
    if (child < 0)
        return BoundedRun::Died;
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = MappedBytesNow() + extra;
        ::setrlimit(RLIMIT_AS, &limit);
        try {
            ::_exit(check() ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return BoundedRun::Died;
    return WEXITSTATUS(status) == 0 ? BoundedRun::Passed
           : WEXITSTATUS(status) == 2 ? BoundedRun::OutOfMemory
                                      : BoundedRun::Failed;
}
