#include "platform/qt/hand_over.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace plat::qt {

namespace {

constexpr std::string_view kHeader = "aerolune hand-over 1\n";
constexpr uint32_t kLongestPath = 4095;
// More files than any command line holds: a count beyond it is no message of ours.
constexpr uint32_t kMostFiles = 1u << 16;

void put_u32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xFF);
}

// The 32-bit big-endian word at the front of the bytes; nothing while it is incomplete.
std::optional<uint32_t> peek_u32(const std::string& bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | uint8_t(bytes[i]);
    return v;
}

} // namespace

std::string encode_hand_over(const std::vector<std::filesystem::path>& files)
{
    std::string out(kHeader);
    put_u32(out, uint32_t(files.size()));
    for (const auto& f : files) {
        const std::string& bytes = f.native();
        put_u32(out, uint32_t(bytes.size()));
        out += bytes;
    }
    return out;
}

HandOverReader::State HandOverReader::refuse()
{
    state_ = State::Refused;
    pending_.clear();
    files_.clear();
    return state_;
}

HandOverReader::State HandOverReader::feed(std::string_view bytes)
{
    if (state_ == State::Refused)
        return state_;
    if (state_ == State::Done)
        return bytes.empty() ? state_ : refuse(); // nothing may follow the last path
    pending_.append(bytes);

    if (!header_read_) {
        const std::size_t n = std::min(pending_.size(), kHeader.size());
        if (pending_.compare(0, n, kHeader.substr(0, n)) != 0)
            return refuse();
        if (n < kHeader.size())
            return state_;
        pending_.erase(0, kHeader.size());
        header_read_ = true;
    }
    if (!count_read_) {
        const auto count = peek_u32(pending_);
        if (!count)
            return state_;
        if (*count > kMostFiles)
            return refuse();
        pending_.erase(0, 4);
        count_ = *count;
        count_read_ = true;
    }
    while (files_.size() < count_) {
        const auto word = peek_u32(pending_);
        if (!word)
            return state_;
        const uint32_t length = *word;
        if (length == 0 || length > kLongestPath)
            return refuse();
        if (pending_.size() < 4 + std::size_t(length))
            return state_;
        std::string path = pending_.substr(4, length);
        pending_.erase(0, 4 + std::size_t(length));
        if (path.front() != '/' || path.find('\0') != std::string::npos)
            return refuse();
        files_.emplace_back(std::move(path));
    }
    if (!pending_.empty())
        return refuse();
    state_ = State::Done;
    return state_;
}

} // namespace plat::qt
