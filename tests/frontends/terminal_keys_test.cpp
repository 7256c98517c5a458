/*
 * Byte strings go through a pipe into the key reader, and the key codes that come out are compared
 * with a table. The writing end is closed before reading starts, so the reader meets the end of
 * the stream instead of waiting for more. A flag alone decides whether the pipe passes for a
 * terminal. The last tests join such a reader to a fake window in one key source and check which
 * of the two supplies each key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "host/front_end.h"
#include "host/terminal_keys.h"

namespace {

// The bytes written into a pipe whose writing end is then closed; the reader reads it.
class written_pipe {
public:
    explicit written_pipe(const std::string& bytes)
    {
        if (pipe(fds_) != 0)
            throw std::runtime_error("pipe");
        // Nobody reads yet, so the bytes must fit the pipe's own buffer; a longer string would
        // block here for good.
        if (write(fds_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("write");
        close(fds_[1]);
    }
    ~written_pipe() { close(fds_[0]); }
    int fd() const { return fds_[0]; }

private:
    int fds_[2];
};

std::vector<int> keys_of(const std::string& bytes, bool is_terminal)
{
    written_pipe input(bytes);
    terminal_key_reader reader(input.fd(), is_terminal);
    std::vector<int> keys;
    // A key with code 0 is still a key: the loop tests the optional, so only an empty answer stops
    // it.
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

// The letter after a sequence shows where it ended: ESC [ 1 5 ~ z must give one 0 and then z, so
// no byte of the sequence comes out as a key of its own. With the flag off, ESC [ A stays three
// keys.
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

// A window that holds keys pressed in it, as the real one does.
class window_with_keys : public front_end {
public:
    explicit window_with_keys(std::vector<key_press> keys) : keys_(keys.begin(), keys.end()) {}
    // Tells whether the window is open, not whether a key is queued, so it stays true on an empty
    // queue.
    bool has_keys() const override { return open_; }
    std::optional<key_press> next_key() override
    {
        if (keys_.empty())
            return std::nullopt;
        const key_press key = keys_.front();
        keys_.erase(keys_.begin());
        return key;
    }
    // Returns at once whatever time is asked for, so waits_ counts calls and the test needs no
    // real delay.
    void wait_events(int) override
    {
        ++waits_;
        // The user closes the window after a while: Ctrl-Break.
        if (waits_ == 3)
            keys_.push_back(key_press{0, true});
    }
    bool open_ = true;
    int waits_ = 0;

private:
    std::vector<key_press> keys_;
};

TEST(host_keys, come_from_the_window_while_it_is_open_and_from_the_stream_after)
{
    written_pipe input("s");
    window_with_keys window({key_press{'w', false}});
    host_key_source keys(&window, terminal_key_reader(input.fd(), false));
    // A pipe is not read while the window is open; a terminal would be.
    EXPECT_EQ(keys.ready_key({})->ascii, 'w');
    // The s already lies in the pipe, so an empty answer shows that the stream was left alone.
    EXPECT_FALSE(keys.ready_key({}).has_value());
    const key_press closed = keys.wait_key();
    EXPECT_TRUE(closed.ctrl_break);
    EXPECT_EQ(window.waits_, 3);
    window.open_ = false;
    EXPECT_EQ(keys.wait_key().ascii, 's');
    EXPECT_EQ(keys.wait_key().ascii, 0x0D) << "a stream that has ended gives enter";
}

TEST(host_keys, take_a_terminal_as_well_while_the_window_is_open)
{
    written_pipe input("t");
    window_with_keys window({});
    host_key_source keys(&window, terminal_key_reader(input.fd(), true));
    EXPECT_EQ(keys.ready_key({})->ascii, 't');
    // The t was the stream's last byte, yet no enter (0Dh) comes: with the window open, the source
    // keeps waiting until the third wait queues code 0.
    EXPECT_EQ(keys.wait_key().ascii, 0) << "then the window's close button";
}

}  // namespace
