#include <gtest/gtest.h>

#include <vector>

#include "host/front_ends/front_end.h"
#include "host/main/host_keys.h"
#include "written_pipe.h"

namespace {

// A window that holds keys pressed in it, as the real one does.
class window_with_keys : public front_end {
public:
    explicit window_with_keys(std::vector<key_press> keys) : keys_(keys.begin(), keys.end()) {}
    bool has_keys() const override { return open_; }
    std::optional<key_press> next_key() override
    {
        if (keys_.empty())
            return std::nullopt;
        const key_press key = keys_.front();
        keys_.erase(keys_.begin());
        return key;
    }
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
    EXPECT_EQ(keys.wait_key().ascii, 0) << "then the window's close button";
}

}  // namespace
