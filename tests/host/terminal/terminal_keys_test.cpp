#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/terminal_keys.h"
#include "written_pipe.h"

namespace {

std::vector<int> keys_of(const std::string& bytes, bool is_terminal)
{
    written_pipe input(bytes);
    terminal_key_reader reader(input.fd(), is_terminal);
    std::vector<int> keys;
    while (std::optional<key_press> key = reader.next(0))
        keys.push_back(key->ascii);
    EXPECT_TRUE(reader.ended());
    return keys;
}

struct bytes_case {
    const char* name;
    std::string bytes;
    bool is_terminal;
    std::vector<int> keys;
};

class terminal_bytes : public testing::TestWithParam<bytes_case> {};

TEST_P(terminal_bytes, are_the_keys_they_stand_for)
{
    EXPECT_EQ(keys_of(GetParam().bytes, GetParam().is_terminal), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    inputs, terminal_bytes,
    testing::Values(bytes_case{"letters", "ab", true, {'a', 'b'}},
                    bytes_case{"line_feed_is_enter", "\n\r", true, {0x0D, 0x0D}},
                    bytes_case{"line_feed_in_a_file", "x\n", false, {'x', 0x0D}},
                    bytes_case{"ctrl_c_is_a_byte", "\x03", true, {0x03}},
                    bytes_case{"del_is_backspace", "\x7F", true, {0x08}},
                    bytes_case{"del_in_a_file", "\x7F", false, {0x7F}},
                    bytes_case{"lone_escape", "\x1B", true, {0x1B}},
                    bytes_case{"cursor_up", "\x1B[Aq", true, {0, 'q'}},
                    bytes_case{"function_key", "\x1B[15~z", true, {0, 'z'}},
                    bytes_case{"keypad_key", "\x1BOPz", true, {0, 'z'}},
                    bytes_case{"alt_key", "\x1Bxz", true, {0, 'z'}},
                    bytes_case{"cut_sequence", "\x1B[1;5", true, {0}},
                    bytes_case{"escape_in_a_file", "\x1B[A", false, {0x1B, '[', 'A'}},
                    bytes_case{"nothing", "", true, {}}),
    [](const testing::TestParamInfo<bytes_case>& info) { return std::string(info.param.name); });

TEST(terminal_key_reader, a_closed_stream_has_ended_at_once)
{
    terminal_key_reader reader(-1, false);
    EXPECT_TRUE(reader.ended());
    EXPECT_FALSE(reader.next(-1).has_value());
}

}  // namespace
