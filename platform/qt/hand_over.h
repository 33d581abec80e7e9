#pragma once
// The message a second start hands to the running instance: the files it was given, or a reopen
// when it was given none. A path is a file name as the system gives it, bytes that need not be
// UTF-8 and may hold any byte but NUL (a newline too), so each goes with its length:
//
//     "aerolune hand-over 1\n"
//     count of paths            32-bit big-endian, at most 512; 0 is a reopen
//     per path: its length      32-bit big-endian, 1 to 4095 (the longest path the system opens)
//               its bytes       an absolute path, no NUL
//
// and nothing after the last path; the whole message is at most 1 MiB. More files than one message
// holds go in several, one after another. The running instance answers kHandOverTaken once it
// holds the whole message. A message that breaks any of this is refused whole: nothing of it is
// opened.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plat::qt {

inline constexpr char kHandOverTaken = '\x06';
// The bounds of one message: what a reader may have to hold for a sender it does not know.
inline constexpr uint32_t kHandOverMostPaths = 512;
inline constexpr std::size_t kHandOverLongest = std::size_t(1) << 20;
inline constexpr uint32_t kHandOverLongestPath = 4095;

std::string encode_hand_over(const std::vector<std::filesystem::path>& files);
// The files as the messages that carry them, in order, each within the bounds: one message unless
// there are more than one holds (a reopen is one message of no files).
std::vector<std::string> hand_over_messages(const std::vector<std::filesystem::path>& files);

// Reads a message as its bytes arrive, split anywhere. It holds no more than the path it is
// reading and the paths read, and refuses a message as soon as it breaks the form or a bound.
class HandOverReader {
public:
    enum class State { Reading, Done, Refused };

    State feed(std::string_view bytes);
    State state() const { return state_; }
    // The bytes fed in so far (no more than a message's bound and a length word).
    std::size_t received() const { return received_; }
    // The files once Done; none is a reopen.
    std::vector<std::filesystem::path> files() const;

private:
    enum class Part { Header, Count, Length, Path };
    std::size_t part_size() const;
    bool take_part();
    State refuse();

    State state_ = State::Reading;
    Part part_ = Part::Header;
    std::string pending_; // the part being read
    std::size_t received_ = 0;
    uint32_t count_ = 0;
    uint32_t length_ = 0;
    std::vector<std::string> files_; // as bytes: a path object would keep its parts besides
};

} // namespace plat::qt
