/*
 * Turns the file list of a second start into length-prefixed messages, and reads such messages
 * back as their bytes arrive. hand_over_messages splits a long list into groups within the
 * path-count and size bounds, and encode_hand_over encodes each group. HandOverReader works part
 * by part: feed gathers bytes in pending_ until the current part is whole, take_part checks it and
 * moves on, and any breach calls refuse, after which every feed returns Refused.
 */
#include "platform/qt/hand_over.h"

#include <algorithm>
#include <cstdint>

namespace plat::qt {

namespace {

constexpr std::string_view kHeader = "aerolune hand-over 1\n";

void put_u32(std::string& out, uint32_t v)
{
    // Most significant byte first: 0x00000203 becomes the bytes 00 00 02 03.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xFF);
}

uint32_t get_u32(const std::string& bytes)
{
    // Reads the first four bytes big-endian, so callers must pass a whole four-byte part.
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

std::vector<std::string> hand_over_messages(const std::vector<std::filesystem::path>& files)
{
    std::vector<std::string> messages;
    std::vector<std::filesystem::path> group;
    std::size_t size = kHeader.size() + 4;
    for (const auto& f : files) {
        const std::size_t item = 4 + f.native().size();
        // The group is sent before this path when it already holds 512 paths or this path would
        // take it past 1 MiB. A path always goes into an empty group, whatever its size.
        if (!group.empty() && (group.size() == kHandOverMostPaths || size + item > kHandOverLongest)) {
            messages.push_back(encode_hand_over(group));
            group.clear();
            size = kHeader.size() + 4;
        }
        group.push_back(f);
        size += item;
    }
    // With no files the loop makes nothing, so one empty message, a reopen, is still sent.
    if (!group.empty() || messages.empty())
        messages.push_back(encode_hand_over(group));
    return messages;
}

HandOverReader::State HandOverReader::refuse()
{
    state_ = State::Refused;
    // Given back, not just emptied: a refused sender leaves nothing behind.
    std::string().swap(pending_);
    std::vector<std::string>().swap(files_);
    return state_;
}

std::size_t HandOverReader::part_size() const
{
    switch (part_) {
    case Part::Header: return kHeader.size();
    case Part::Count:
    case Part::Length: return 4;
    case Part::Path: return length_;
    }
    return 0;
}

// The part in pending_ is whole: checks it and moves on to the next; false when it breaks the form.
bool HandOverReader::take_part()
{
    switch (part_) {
    case Part::Header: part_ = Part::Count; break;
    case Part::Count:
        count_ = get_u32(pending_);
        if (count_ > kHandOverMostPaths)
            return false;
        part_ = Part::Length;
        // A count of 0 is a whole message: a reopen with no paths.
        if (count_ == 0)
            state_ = State::Done;
        break;
    case Part::Length:
        length_ = get_u32(pending_);
        // A path the message's bound cannot hold is refused now, before its bytes come.
        if (length_ == 0 || length_ > kHandOverLongestPath || received_ + length_ > kHandOverLongest)
            return false;
        part_ = Part::Path;
        break;
    case Part::Path:
        if (pending_.front() != '/' || pending_.find('\0') != std::string::npos)
            return false;
        files_.push_back(pending_);
        part_ = Part::Length;
        if (files_.size() == count_)
            state_ = State::Done;
        break;
    }
    pending_.clear();
    return true;
}

std::vector<std::filesystem::path> HandOverReader::files() const
{
    return {files_.begin(), files_.end()};
}

HandOverReader::State HandOverReader::feed(std::string_view bytes)
{
    if (state_ == State::Refused)
        return state_;
    if (state_ == State::Done)
        return bytes.empty() ? state_ : refuse(); // nothing may follow the last path
    while (!bytes.empty()) {
        // Takes only what completes the current part, so one chunk may carry several parts and the
        // loop goes on with the rest.
        const std::size_t take = std::min(part_size() - pending_.size(), bytes.size());
        pending_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        received_ += take;
        // The header is compared as its bytes arrive, so a wrong sender is refused at its first
        // differing byte.
        if (part_ == Part::Header && kHeader.substr(0, pending_.size()) != pending_)
            return refuse();
        if (pending_.size() < part_size())
            return state_;
        if (!take_part())
            return refuse();
        if (state_ == State::Done)
            return bytes.empty() ? state_ : refuse();
    }
    return state_;
}

} // namespace plat::qt
