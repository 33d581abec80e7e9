// The message a second start hands to the running instance: any file name the system allows comes
// through as the same bytes, however the bytes arrive; anything else, or anything beyond a
// message's bounds, is refused whole, and any number of files goes in messages within them.
#include "platform/qt/hand_over.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::qt::HandOverReader;
using State = HandOverReader::State;
using Paths = std::vector<std::filesystem::path>;

std::string u32(uint32_t v)
{
    return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

const std::string kHeader = "aerolune hand-over 1\n";

TEST(HandOver, AnyFileNameTheSystemAllowsComesThroughWholeInPiecesOfAnySize)
{
    const Paths cases[] = {
        {},                                                  // a reopen
        {"/home/u/with\nnewline.alf"},                       // a newline is part of a name
        {"/home/u/caf\xe9.alf", "/home/u/café.alf"},         // Latin-1 and UTF-8
        {"/tmp/two words.alf", "/tmp/\n", "/a\r\n\x01\xff"}, // anything but NUL
        {"/" + std::string(4094, 'x')},                      // the longest path the system opens
    };
    for (const Paths& files : cases) {
        const std::string message = plat::qt::encode_hand_over(files);
        for (std::size_t piece : {message.size(), std::size_t(1), std::size_t(3), std::size_t(7)}) {
            SCOPED_TRACE(piece);
            HandOverReader reader;
            State state = State::Reading;
            for (std::size_t at = 0; at < message.size(); at += piece) {
                EXPECT_EQ(state, State::Reading);
                state = reader.feed(std::string_view(message).substr(at, piece));
            }
            ASSERT_EQ(state, State::Done);
            EXPECT_EQ(reader.files(), files);
        }
    }
}

TEST(HandOver, AMessageThatBreaksTheFormIsRefusedWholeAndACutOneIsNeverDone)
{
    const std::string one = u32(1);
    const std::string good_path = u32(9) + "/a/b.alf";
    struct Case {
        const char* what;
        std::string bytes;
        State state;
    };
    const Case cases[] = {
        {"the old line-by-line message", "open\n/tmp/x.alf\n\n", State::Refused},
        {"another header", "aerolune hand-over 2\n" + one + good_path, State::Refused},
        {"too many paths", kHeader + u32(70000), State::Refused},
        {"one path more than a message holds", kHeader + u32(513), State::Refused},
        {"an empty path", kHeader + one + u32(0), State::Refused},
        {"a path longer than the system opens", kHeader + one + u32(4096) + "/" + std::string(4095, 'x'), State::Refused},
        {"a length far beyond the message", kHeader + one + u32(0xFFFFFFFF), State::Refused},
        {"a relative path", kHeader + one + u32(5) + "x.alf", State::Refused},
        {"a NUL in a path", kHeader + one + u32(6) + std::string("/x\0.af", 6), State::Refused},
        {"bytes after the last path", kHeader + one + good_path + "junk", State::Refused},
        {"a message cut short", kHeader + one + u32(9) + "/a/b", State::Reading},
        {"a header cut short", kHeader.substr(0, 5), State::Reading},
        {"nothing yet", "", State::Reading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandOverReader reader;
        EXPECT_EQ(reader.feed(c.bytes), c.state);
        EXPECT_TRUE(reader.files().empty() || c.state == State::Done);
        if (c.state == State::Refused) { // and stays refused, whatever follows
            EXPECT_EQ(reader.feed(good_path), State::Refused);
        }
    }
}

// A message of `count` paths whose bytes come to `total` in all (count >= 1): the paths as long as
// they can be, the last taking what is left.
Paths paths_of(std::size_t count, std::size_t total)
{
    Paths files;
    std::size_t left = total - kHeader.size() - 4;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t room = left - 4 * (count - i) - (count - i - 1); // the rest need a byte each
        const std::size_t length = i + 1 == count ? left - 4 : std::min<std::size_t>(plat::qt::kHandOverLongestPath, room);
        files.push_back("/" + std::string(length - 1, 'a' + char(i % 26)));
        left -= 4 + length;
    }
    return files;
}

TEST(HandOver, AMessageAtItsBoundsIsTakenAndOneBeyondThemIsRefusedBeforeItIsHeldWhole)
{
    constexpr std::size_t kLongest = plat::qt::kHandOverLongest;
    std::string longest_paths; // 255 paths of 4095 bytes: 1 045 245 bytes
    for (int i = 0; i < 255; ++i)
        longest_paths += u32(4095) + "/" + std::string(4094, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t files; // taken, or 0 when refused
    };
    const Case cases[] = {
        {"512 paths", plat::qt::encode_hand_over(Paths(512, "/home/u/a.alf")), 512},
        {"1 MiB in all", plat::qt::encode_hand_over(paths_of(300, kLongest)), 300},
        {"a byte over 1 MiB", plat::qt::encode_hand_over(paths_of(300, kLongest + 1)), 0},
        // The path that would cross the bound is refused on its length, before its bytes come.
        {"a length crossing 1 MiB", kHeader + u32(300) + longest_paths + u32(4095), 0},
        {"bytes after a message of 1 MiB", plat::qt::encode_hand_over(paths_of(300, kLongest)) + "x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandOverReader reader;
        State state = State::Reading;
        for (std::size_t at = 0; at < c.bytes.size(); at += 4096)
            state = reader.feed(std::string_view(c.bytes).substr(at, 4096));
        EXPECT_EQ(state, c.files ? State::Done : State::Refused);
        EXPECT_EQ(reader.files().size(), c.files);
    }
}

TEST(HandOver, AnyNumberOfFilesGoesInMessagesWithinTheBoundsInOrder)
{
    struct Case {
        const char* what;
        Paths files;
        std::size_t messages;
    };
    const Case cases[] = {
        {"a reopen", {}, 1},
        {"one file", {"/home/u/a.alf"}, 1},
        {"512 files", Paths(512, "/home/u/a.alf"), 1},
        {"513 files", Paths(513, "/home/u/a.alf"), 2},
        {"1500 files", Paths(1500, "/home/u/a.alf"), 3},
        {"long names past 1 MiB", Paths(300, "/" + std::string(4094, 'x')), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> messages = plat::qt::hand_over_messages(c.files);
        EXPECT_EQ(messages.size(), c.messages);
        Paths through;
        for (const std::string& m : messages) {
            HandOverReader reader;
            ASSERT_EQ(reader.feed(m), State::Done);
            const Paths got = reader.files();
            through.insert(through.end(), got.begin(), got.end());
        }
        EXPECT_EQ(through, c.files);
    }
}

} // namespace
