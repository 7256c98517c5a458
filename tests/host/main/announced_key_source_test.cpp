#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/front_ends/front_end.h"
#include "host/main/announced_key_source.h"
#include "host/main/host_keys.h"

namespace {

// A window whose user presses a key after two looks at its events; it keeps what it was
// told of the key waits and whether a wait said so while it slept.
class window_seeing_waits : public front_end {
public:
    bool has_keys() const override { return true; }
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
        slept_awaited_ = slept_awaited_ && awaited_;
        if (++waits_ == 2)
            keys_.push_back(key_press{'k', false});
    }
    void key_awaited(bool awaited) override
    {
        awaited_ = awaited;
        told_.push_back(awaited);
    }

    std::vector<key_press> keys_;
    std::vector<bool> told_;
    bool awaited_ = false;
    bool slept_awaited_ = true;
    int waits_ = 0;
};

TEST(announced_key_source, says_a_key_is_awaited_only_while_a_wait_finds_none)
{
    window_seeing_waits window;
    window.keys_.push_back(key_press{'r', false});
    announced_key_source keys(
        &window, std::make_unique<host_key_source>(&window, terminal_key_reader(-1, false)));

    EXPECT_EQ(keys.wait_key().ascii, 'r');
    EXPECT_TRUE(window.told_.empty()) << "a key that is there is taken without a word";

    EXPECT_EQ(keys.wait_key().ascii, 'k');
    EXPECT_EQ(window.told_, (std::vector<bool>{true, false}));
    EXPECT_EQ(window.waits_, 2);
    EXPECT_TRUE(window.slept_awaited_);
}

}  // namespace
