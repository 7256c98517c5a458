/*
 * Exercises the movie_* calls against a ten-byte scratch file: the counts reads return, the end
 * indicator, seeks, failed opens, use after close and the simulated time a read costs. The fixture
 * sets up booted_machine first, then writes the file, in which each byte is the digit of its own
 * offset, so the data shows where a read began. The last two tests go beyond file contents, to the
 * machine's clock and its interrupts.
 */
#include "booted_machine.h"
#include "test_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class movie_file_test : public booted_machine {
protected:
    void SetUp() override
    {
        booted_machine::SetUp();
        dir_ = scratch_folder("movie-file").string();
        path_ = dir_ + "/ten.bin";
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        std::fwrite("0123456789", 1, 10, f);
        std::fclose(f);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string dir_;
    std::string path_;
};

TEST_F(movie_file_test, reads_then_reports_the_end_on_a_short_read)
{
    movie_file* file = movie_open(path_.c_str());
    ASSERT_NE(file, nullptr);
    char got[16] = {};
    EXPECT_EQ(movie_read(file, got, 4), 4u);
    EXPECT_EQ(std::string(got, 4), "0123");
    EXPECT_EQ(movie_at_end(file), 0);
    EXPECT_EQ(movie_read(file, got, 6), 6u);
    EXPECT_EQ(movie_at_end(file), 0) << "exactly the rest is not yet a short read";
    // The position is 4 + 6 = 10, the file's length, so asking for one more byte gives 0, and this
    // shortfall sets the indicator.
    EXPECT_EQ(movie_read(file, got, 1), 0u);
    EXPECT_NE(movie_at_end(file), 0);
    movie_close(file);
}

TEST_F(movie_file_test, seeks_forward_past_the_end_and_clear_the_end_indicator)
{
    movie_file* file = movie_open(path_.c_str());
    ASSERT_NE(file, nullptr);
    char got[16] = {};
    EXPECT_EQ(movie_seek(file, 3), 0);
    EXPECT_EQ(movie_read(file, got, 2), 2u);
    EXPECT_EQ(std::string(got, 2), "34");
    // From offset 5 only five of the ten bytes asked for are left.
    EXPECT_EQ(movie_read(file, got, 10), 5u);
    EXPECT_NE(movie_at_end(file), 0);
    EXPECT_EQ(movie_seek(file, 0), 0);
    EXPECT_EQ(movie_at_end(file), 0);
    // The largest 32-bit offset is accepted; the end shows only at the next read.
    EXPECT_EQ(movie_seek(file, 0xFFFFFFFF), 0);
    EXPECT_EQ(movie_at_end(file), 0);
    EXPECT_EQ(movie_read(file, got, 1), 0u);
    EXPECT_NE(movie_at_end(file), 0);
    movie_close(file);
}

TEST_F(movie_file_test, cannot_open_what_is_missing_or_a_directory)
{
    EXPECT_EQ(movie_open((dir_ + "/missing.avi").c_str()), nullptr);
    EXPECT_EQ(movie_open(dir_.c_str()), nullptr);
    EXPECT_EQ(movie_open(""), nullptr);
    EXPECT_EQ(movie_open(nullptr), nullptr);
}

TEST_F(movie_file_test, a_closed_file_reads_as_nothing_and_closes_again_harmlessly)
{
    movie_file* file = movie_open(path_.c_str());
    ASSERT_NE(file, nullptr);
    movie_close(file);
    char got[4];
    EXPECT_EQ(movie_read(file, got, 4), 0u);
    EXPECT_EQ(movie_seek(file, 1), 0);
    EXPECT_EQ(movie_at_end(file), 0);
    movie_close(file);
    movie_close(nullptr);
}

TEST_F(movie_file_test, reads_cost_drive_time_for_the_bytes_read)
{
    machine_config config = simulated_config();
    config.drive_rate_kib = 1;  // 1024 bytes a second
    // Boots again over the fixture's boot so that the slow drive rate takes effect.
    machine_boot(config);
    movie_file* file = movie_open(path_.c_str());
    ASSERT_NE(file, nullptr);
    char got[64];
    movie_read(file, got, 64);  // 10 bytes come
    // The charge follows the 10 bytes delivered, not the 64 asked for: 10,000,000 / 1024 gives
    // 9765 us in integer division.
    EXPECT_EQ(machine_time_us(), 10u * 1'000'000 / 1024);
    movie_seek(file, 1000);
    EXPECT_EQ(machine_time_us(), 10u * 1'000'000 / 1024) << "a seek reads nothing";
    movie_close(file);
}

TEST_F(movie_file_test, reads_and_seeks_are_poll_points)
{
    static int served;
    served = 0;
    set_vector(0x0B, [] {
        ++served;
        port_out(0x20, 0x20);
    });
    port_out(0x21, 0x00);
    movie_file* file = movie_open(path_.c_str());
    char got[4];
    machine_raise_line(3);
    movie_read(file, got, 4);
    machine_raise_line(3);
    movie_seek(file, 1);
    EXPECT_EQ(served, 2);
    movie_close(file);
}

}  // namespace
