#pragma once
// The two runtime failures the program knows: using something that is not there, and indexing
// outside an array. Program code catches them where it must; anything uncaught is stopped at the
// event-dispatch boundary (EventLoop::dispatch), reported on stderr, and the program goes on.
#include <stdexcept>
#include <string>

namespace plat {

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NilObjectException final : public Failure {
public:
    explicit NilObjectException(const std::string& what) : Failure("nil object: " + what) {}
};

class OutOfBoundsException final : public Failure {
public:
    explicit OutOfBoundsException(const std::string& what) : Failure("out of bounds: " + what) {}
};

// One line on stderr for a failure that ended an event, or a handler that stops on purpose where a
// failure would leave things half done: the program goes on, and whoever reads its output sees why.
void report_failure(const Failure& f);

// Dereferences a pointer that may be missing, the way the program uses windows, controls and
// streams: a missing one is a NilObject failure, never undefined behaviour.
template <class T>
T& deref(T* p, const char* what = "object")
{
    if (!p)
        throw NilObjectException(what);
    return *p;
}

} // namespace plat
