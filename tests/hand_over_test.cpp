// The message a second start hands to the running instance: any file name the system allows comes
// through as the same bytes, however the bytes arrive; anything else is refused whole.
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

} // namespace
