// Keys from a host stream (standard input as a pipe or file), byte by byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "host/terminal/stream_keys.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"

namespace {

class stream_keys : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
    void TearDown() override
    {
        close(fds_[0]);
        if (fds_[1] >= 0)
            close(fds_[1]);
    }
    void send(const std::string& bytes)
    {
        ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void end_input()
    {
        close(fds_[1]);
        fds_[1] = -1;
    }
    int fds_[2] = {-1, -1};
};

TEST_F(stream_keys, a_key_test_polls_and_a_wait_reads_byte_by_byte)
{
    stream_key_source source(fds_[0]);
    EXPECT_FALSE(source.ready_key({}).has_value()) << "an empty pipe is no key and no block";
    send("k\n\x03");
    EXPECT_EQ(source.ready_key({})->ascii, 'k');
    EXPECT_EQ(source.wait_key().ascii, 0x0D) << "a line feed is the Enter key";
    EXPECT_EQ(source.wait_key().ascii, 0x03);
    end_input();
    EXPECT_FALSE(source.ready_key({}).has_value());
    EXPECT_EQ(source.wait_key().ascii, 0x0D);
    EXPECT_EQ(source.wait_key().ascii, 0x0D);
}

TEST_F(stream_keys, feed_the_machine_when_installed)
{
    machine_config config;
    config.time = time_source::simulated;
    machine_boot(config);
    machine_set_key_source(std::make_unique<stream_key_source>(fds_[0]));
    EXPECT_EQ(key_waiting(), 0);
    send("p");
    EXPECT_NE(key_waiting(), 0);
    EXPECT_EQ(wait_key_code(), 'p');
    end_input();
    EXPECT_EQ(console_read_key(), 0x0D);
}

TEST_F(stream_keys, a_closed_descriptor_is_an_ended_stream)
{
    stream_key_source source(-1);
    EXPECT_FALSE(source.ready_key({}).has_value());
    EXPECT_EQ(source.wait_key().ascii, 0x0D);
}

}  // namespace
