#pragma once
// The message a second start hands to the running instance: the files it was given, or a reopen
// when it was given none. A path is a file name as the system gives it, bytes that need not be
// UTF-8 and may hold any byte but NUL (a newline too), so each goes with its length:
//
//     "aerolune hand-over 1\n"
//     count of paths            32-bit big-endian; 0 is a reopen
//     per path: its length      32-bit big-endian, 1 to 4095 (the longest path the system opens)
//               its bytes       an absolute path, no NUL
//
// and nothing after the last path. The running instance answers kHandOverTaken once it holds the
// whole message. A message that breaks any of this is refused whole: nothing of it is opened.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plat::qt {

inline constexpr char kHandOverTaken = '\x06';

std::string encode_hand_over(const std::vector<std::filesystem::path>& files);

// Reads a message as its bytes arrive, in pieces of any size.
class HandOverReader {
public:
    enum class State { Reading, Done, Refused };

    State feed(std::string_view bytes);
    State state() const { return state_; }
    // The files once Done; none is a reopen.
    const std::vector<std::filesystem::path>& files() const { return files_; }

private:
    State refuse();
    State state_ = State::Reading;
    std::string pending_;
    bool header_read_ = false;
    bool count_read_ = false;
    uint32_t count_ = 0;
    std::vector<std::filesystem::path> files_;
};

} // namespace plat::qt
