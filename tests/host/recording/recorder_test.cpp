#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/main/host_main.h"
#include "host/recording/png_writer.h"
#include "host/recording/recorder.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "png_file.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

class recording : public testing::Test {
protected:
    void SetUp() override
    {
        base_ = scratch_folder("recording");
        dir_ = base_ / "nested" / "rec";
    }
    void TearDown() override { fs::remove_all(base_); }

    int run(program_entry entry)
    {
        static std::string record;
        record = "--record=" + dir_.string();
        static char name[] = "trelumo";
        static char keys[] = "--keys=";
        static char movie[] = "movie.avi";
        static char* argv[] = {name, record.data(), keys, movie, nullptr};
        return host_main(4, argv, entry);
    }

    fs::path base_;
    fs::path dir_;
};

void tiny_interrupt_handler() { port_out(0x20, 0x20); }

// A small player: a palette and a picture, two key tests in mode 13h with time between
// them, a hooked vector and a changed mask, then back to text mode and out.
void scenario(int, char**)
{
    set_video_mode(0x13);
    const uint8_t rgb6[] = {63, 32, 1, 0xFF, 0, 16};  // registers 1 and 2; FFh keeps 63
    load_dac_block(1, 2, rgb6);
    screen_memory[0] = 1;
    screen_memory[320 * 199 + 319] = 2;
    key_waiting();
    for (int i = 0; i < 25; ++i)
        wait_1ms();
    screen_memory[1] = 2;
    key_waiting();
    set_vector(0x0D, tiny_interrupt_handler);
    set_vector(0x72, tiny_interrupt_handler);
    port_out(0x21, 0x98);
    screen_memory[2] = 1;
    set_video_mode(0x03);
    key_waiting();  // text mode: no capture
    interrupts_off();
    process_exit(5);
}

TEST_F(recording, writes_screens_list_pictures_and_machine_report)
{
    EXPECT_EXIT(run(scenario), testing::ExitedWithCode(5), "");

    EXPECT_EQ(read_text(dir_ / "screens.tsv"),
              "index\ttime_ms\tmode\tfile\n"
              "1\t0\t13\tscreen-000001.png\n"
              "2\t25\t13\tscreen-000002.png\n"
              "3\t25\t13\tscreen-000003.png\n");

    indexed_png first, last;
    ASSERT_NO_THROW(first = read_indexed_png(dir_ / "screen-000001.png"));
    ASSERT_NO_THROW(last = read_indexed_png(dir_ / "screen-000003.png"));
    EXPECT_EQ(first.width, 320u);
    EXPECT_EQ(first.height, 200u);
    EXPECT_EQ(first.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(first.bit_depth, 8);
    ASSERT_EQ(first.palette.size(), 256u);
    const auto c1 = first.palette[1], c2 = first.palette[2], c0 = first.palette[0];
    EXPECT_EQ((std::vector<int>{c1[0], c1[1], c1[2]}), (std::vector<int>{255, 130, 4}));
    EXPECT_EQ((std::vector<int>{c2[0], c2[1], c2[2]}), (std::vector<int>{255, 0, 65}));
    EXPECT_EQ((std::vector<int>{c0[0], c0[1], c0[2]}), (std::vector<int>{0, 0, 0}));
    ASSERT_EQ(first.pixels.size(), 64000u);
    EXPECT_EQ(first.pixels[0], 1);
    EXPECT_EQ(first.pixels[1], 0);
    EXPECT_EQ(first.pixels[63999], 2);
    EXPECT_EQ(last.pixels[1], 2);
    EXPECT_EQ(last.pixels[2], 1) << "the last picture is taken before the mode changes";
    EXPECT_FALSE(fs::exists(dir_ / "screen-000004.png"));

    EXPECT_EQ(read_text(dir_ / "machine.txt"),
              "exit_code=5\n"
              "video_mode=03\n"
              "captures=3\n"
              "vectors_changed=0D,72\n"
              "pic_masks=98 8D\n"
              "pic_masks_boot=B8 8D\n"
              "mixer_changed=none\n"
              "dma_masked=0,1,2,3\n"
              "speaker=off\n"
              "dsp_playing=no\n"
              "interrupts=off\n"
              "audio_bytes=0\n"
              "audio_idle=0\n"
              "time_ms=25\n");
}

void quiet_exit(int, char**)
{
    set_video_mode(0x13);
    key_waiting();
    key_waiting();
    process_exit(0);
}

TEST_F(recording, a_failed_write_is_reported_once_and_fails_the_run)
{
    fs::create_directories(dir_ / "screen-000001.png");  // no file can be made there
    fs::create_directories(dir_ / "screen-000002.png");
    EXPECT_EXIT(run(quiet_exit), testing::ExitedWithCode(3),
                "^trelumo: recording: cannot write '[^']*screen-000001\\.png': [^\n]*\n$");
    EXPECT_EQ(read_text(dir_ / "machine.txt").substr(0, 12), "exit_code=0\n")
        << "the program's own code";
    EXPECT_NE(read_text(dir_ / "screens.tsv").find("2\t0\t13\tscreen-000002.png\n"),
              std::string::npos);
}

// A reused or shared folder: links planted under the recording's names are replaced, never
// written through; an earlier recording's files go; anything else stays as it was.
TEST_F(recording, a_reused_folder_loses_its_old_recording_and_no_link_is_followed)
{
    fs::create_directories(dir_);
    const fs::path victim = base_ / "victim";
    std::ofstream(victim) << "precious";
    for (const char* name : {"screens.tsv", "screen-000001.png", "screen-000002.png",
                             "machine.txt.partial", "audio.wav.partial"})
        fs::create_symlink(victim, dir_ / name);
    for (const char* name :
         {"screen-000009.png", "audio.wav", "machine.txt", "notes.txt", "screen-1.png"})
        std::ofstream(dir_ / name) << "old";

    EXPECT_EXIT(run(quiet_exit), testing::ExitedWithCode(0), "^$");
    EXPECT_EQ(read_text(victim), "precious");
    for (const char* name :
         {"screens.tsv", "screen-000001.png", "screen-000002.png", "machine.txt"}) {
        EXPECT_FALSE(fs::is_symlink(dir_ / name)) << name;
        EXPECT_TRUE(fs::is_regular_file(dir_ / name)) << name;
    }
    for (const char* name :
         {"screen-000009.png", "audio.wav", "machine.txt.partial", "audio.wav.partial"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / name))) << name;
    EXPECT_EQ(read_text(dir_ / "notes.txt"), "old");
    EXPECT_EQ(read_text(dir_ / "screen-1.png"), "old");
}

// The folder renamed and a link to another put in its place while the run records: every
// file still goes into the folder that was locked, and nothing reaches the link's target.
TEST_F(recording, a_folder_swapped_for_a_link_while_recording_gets_nothing_through_the_link)
{
    const fs::path elsewhere = base_ / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "machine.txt") << "precious";
    std::string error;
    const auto rec = recorder::open(dir_, &error);
    ASSERT_TRUE(rec) << error;
    machine_boot(machine_config{});
    const uint8_t bytes[] = {1, 2, 3};
    rec->capture(1);
    rec->audio()->play(bytes, 3, 0);  // audio.wav.partial is made now

    const fs::path moved = base_ / "moved";
    fs::rename(dir_, moved);
    fs::create_directory_symlink(elsewhere, dir_);
    rec->capture(2);
    rec->audio()->play(bytes, 3, 1000);
    EXPECT_TRUE(rec->finish(0));

    std::vector<std::string> there;
    for (const auto& entry : fs::directory_iterator(elsewhere))
        there.push_back(entry.path().filename().string());
    EXPECT_EQ(there, std::vector<std::string>{"machine.txt"});
    EXPECT_EQ(read_text(elsewhere / "machine.txt"), "precious");
    for (const char* name :
         {"screens.tsv", "screen-000001.png", "screen-000002.png", "audio.wav", "machine.txt"})
        EXPECT_TRUE(fs::is_regular_file(moved / name)) << name;
    EXPECT_FALSE(fs::exists(moved / "audio.wav.partial"));
}

TEST_F(recording, a_folder_another_run_records_into_is_refused)
{
    fs::create_directories(dir_);
    std::ofstream(dir_ / "machine.txt") << "the other run's";
    const int held = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    // In a child: a recording that were not refused would end the process as the player does.
    EXPECT_EXIT(std::exit(run(quiet_exit)), testing::ExitedWithCode(2),
                "^trelumo: '[^']*' is being recorded into by another run\n$");
    EXPECT_EQ(read_text(dir_ / "machine.txt"), "the other run's");
    close(held);
}

TEST_F(recording, a_directory_that_cannot_be_made_is_a_host_error)
{
    std::ofstream(base_ / "nested") << "a file where a directory should be";
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(quiet_exit), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot create"), std::string::npos);
}

TEST(png_writer, leaves_no_file_when_it_fails)
{
    std::array<uint8_t, 768> palette{};
    const uint8_t pixels[4] = {0, 1, 2, 3};
    std::string error;
    EXPECT_FALSE(
        write_indexed_png(fs::path("/nonexistent-dir/x.png"), 2, 2, pixels, palette, &error));
    EXPECT_NE(error, "");
}

}  // namespace
