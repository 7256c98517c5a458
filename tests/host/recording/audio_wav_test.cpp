// audio.wav: the WAVE writer, the card's output laid on the virtual time line, and the
// recorder finishing it with the machine report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/recording/audio_track.h"
#include "host/recording/recorder.h"
#include "host/recording/wav_writer.h"
#include "platform/pc/machine.h"
#include "platform/pc/memory.h"
#include "platform/platform.h"
#include "test_files.h"
#include "wav_file.h"

namespace {

namespace fs = std::filesystem;

using wave = wave_file;

// Gives each test a folder of its own and deletes it with all its contents afterwards, also when
// the test fails. The suites below are aliases of it or derive from it.
class scratch : public testing::Test {
protected:
    void SetUp() override { dir_ = scratch_folder("wav"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

using wav_writer_file = scratch;

TEST_F(wav_writer_file, header_data_and_pad_byte)
{
    struct case_ {
        uint32_t rate;
        int channels;
        std::vector<uint8_t> data;
    };
    // The empty case matters as well: an empty vector may hand append() a null pointer with size
    // 0, and the result must still be a readable file with no data.
    const case_ cases[] = {
        {11111, 1, {1, 2, 3, 4}},
        {22727, 2, {9, 8, 7}},  // odd: a pad byte follows
        {8000, 1, {}},
    };
    for (const case_& c : cases) {
        const fs::path path = dir_ / "out.wav";
        std::string error;
        auto writer = wav_writer::create(path, c.rate, c.channels, &error);
        ASSERT_TRUE(writer) << error;
        EXPECT_FALSE(fs::exists(path)) << "in place only once finished";
        ASSERT_TRUE(writer->append(c.data.data(), c.data.size()));
        ASSERT_TRUE(writer->finish(&error)) << error;
        const wave w = read_wave(path);
        EXPECT_EQ(w.rate, c.rate);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.data, c.data);
        EXPECT_FALSE(fs::exists(dir_ / "out.wav.partial"));
        // Clears the path so that the next case's check that nothing is in place before finish()
        // starts fresh.
        fs::remove(path);
    }
}

// Two bytes are already in, so a further max_data_bytes goes two past the limit. The oversized
// append is refused whole, not cut to fit, and finish() returns false but still puts the file with
// the first two bytes in place.
TEST_F(wav_writer_file, refuses_data_past_what_the_sizes_can_hold_and_keeps_what_came_before)
{
    std::string error;
    auto writer = wav_writer::create(dir_ / "long.wav", 8000, 1, &error);
    ASSERT_TRUE(writer);
    const uint8_t bytes[] = {5, 6};
    ASSERT_TRUE(writer->append(bytes, 2));
    EXPECT_FALSE(writer->append_repeated(0x80, wav_writer::max_data_bytes));
    EXPECT_FALSE(writer->append(bytes, 2)) << "the failure sticks";
    EXPECT_FALSE(writer->finish(&error));
    EXPECT_NE(error.find("longer than a WAVE file can hold"), std::string::npos) << error;
    EXPECT_EQ(read_wave(dir_ / "long.wav").data, (std::vector<uint8_t>{5, 6}));
}

// The writer does not create parent folders; the failure comes from create() itself, with a
// message.
TEST_F(wav_writer_file, a_folder_that_cannot_take_the_file_is_an_error)
{
    std::string error;
    EXPECT_FALSE(wav_writer::create(dir_ / "missing" / "x.wav", 8000, 1, &error));
    EXPECT_NE(error, "");
}

using audio_track_file = scratch;

struct play_call {
    std::vector<uint8_t> bytes;
    uint64_t start_us;
};

TEST_F(audio_track_file, lays_the_bytes_on_the_time_line_with_silence_where_the_card_idled)
{
    struct track_case {
        const char* name;
        uint32_t rate;
        int channels;
        std::vector<play_call> plays;
        std::vector<uint8_t> data;
    };
    // 0x80 is the midpoint of unsigned 8-bit sound, hence silence.
    const std::vector<uint8_t> s3(3, 0x80), s4(4, 0x80), s8(8, 0x80);
    const auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // A start time is turned into a byte position and rounded to the nearest. At 10000 Hz, 140 us
    // is 1.4 and 249 us is 2.49, so they land at 1 and 2 with no silence. In stereo, 1000 us is
    // frame 5; one frame is written, so four frames, 8 bytes, fill the gap. In the last case
    // 999990 us at 11111 Hz is 11110.89, which rounds to the 11111 bytes already there.
    const track_case cases[] = {
        // 10000 Hz mono: a byte every 100 us.
        {"from time 0", 10000, 1, {{{1, 2}, 0}}, {1, 2}},
        {"silence before the first block", 10000, 1, {{{1, 2}, 300}}, cat({s3, {1, 2}})},
        {"blocks that follow each other",
         10000,
         1,
         {{{1, 2}, 0}, {{3}, 200}, {{4}, 300}},
         {1, 2, 3, 4}},
        {"an idle gap", 10000, 1, {{{1}, 0}, {{2}, 500}}, cat({{1}, s4, {2}})},
        {"a gap under half a byte is rounding",
         10000,
         1,
         {{{1}, 0}, {{2}, 140}, {{3}, 249}},
         {1, 2, 3}},
        {"bytes that start early follow", 10000, 1, {{{1, 2}, 0}, {{3}, 150}}, {1, 2, 3}},
        // 5000 Hz stereo: a frame of two bytes every 200 us.
        {"stereo silence in whole frames",
         5000,
         2,
         {{{1, 2}, 0}, {{3, 4}, 1000}},
         cat({{1, 2}, s8, {3, 4}})},
        // 11111 Hz is the card's 90 us a byte rounded: blocks end to end for a second stay so.
        {"the card's rate rounded to whole hertz",
         11111,
         1,
         {{std::vector<uint8_t>(11111, 7), 0}, {{9}, 11111 * 90}},
         cat({std::vector<uint8_t>(11111, 7), {9}})},
    };
    for (const track_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir_ / "audio.wav";
        {
            // The inner scope destroys the track before its file is read and removed.
            audio_track track(path);
            track.set_format(c.rate, c.channels);
            for (const play_call& p : c.plays)
                track.play(p.bytes.data(), p.bytes.size(), p.start_us);
            std::string error;
            ASSERT_TRUE(track.finish(&error)) << error;
        }
        const wave w = read_wave(path);
        EXPECT_EQ(w.rate, c.rate);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.data, c.data);
        fs::remove(path);
    }
}

// With the first format kept, 300 us is byte 3. One byte is written by then, so two bytes of
// silence come before the second block.
TEST_F(audio_track_file, keeps_the_first_format)
{
    const fs::path path = dir_ / "audio.wav";
    audio_track track(path);
    track.set_format(10000, 1);
    const uint8_t first[] = {1};
    track.play(first, 1, 0);
    track.set_format(5000, 2);
    const uint8_t second[] = {2, 3};
    track.play(second, 2, 300);  // times stay those of 10000 Hz mono
    std::string error;
    ASSERT_TRUE(track.finish(&error));
    const wave w = read_wave(path);
    EXPECT_EQ(w.rate, 10000u);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.data, (std::vector<uint8_t>{1, 0x80, 0x80, 2, 3}));
}

// A block of no bytes does not count as playing, even at a time that would otherwise call for
// about 11 bytes of silence. An empty folder also rules out a leftover partial file.
TEST_F(audio_track_file, leaves_no_file_when_nothing_was_played)
{
    audio_track track(dir_ / "audio.wav");
    track.set_format(11111, 1);
    track.play(nullptr, 0, 1000);
    std::string error;
    EXPECT_TRUE(track.finish(&error));
    EXPECT_TRUE(fs::is_empty(dir_));
}

// The recorder as the host runs it, in this process: a card plays two blocks, the second
// after an idle gap, and finish() writes audio.wav and the machine report.
class recorded_card : public scratch {
protected:
    static void dsp_write(uint8_t value)
    {
        // Bit 7 of the DSP's write port reads as 1 while it is busy, so each command or data byte
        // has to wait for it to clear.
        while (port_in(0x22C) & 0x80) {
        }
        port_out(0x22C, value);
    }
    // Plays one block by single-cycle DMA on channel 1 and returns once the controller has moved
    // its last byte. Address and count go through 8-bit ports, low byte first.
    static void play_block(uint32_t physical, uint16_t length)
    {
        // The DMA controller and the DSP both take the length minus one: 200 bytes are programmed
        // as 199.
        const uint16_t n = static_cast<uint16_t>(length - 1);
        // Masks channel 1 while it is being set up; the matching write of 1 further down releases
        // it, before the DSP is told to start.
        port_out(0x0A, 5);
        // Resets the controller's byte flip-flop so that the next write counts as a low byte. The
        // writes and the reads below come in pairs, which keeps it in step.
        port_out(0x0C, 0);
        // Single transfers from memory to the card on channel 1, without auto-initialise, so the
        // channel stops after one pass.
        port_out(0x0B, 0x49);
        port_out(0x02, static_cast<uint8_t>(physical));
        port_out(0x02, static_cast<uint8_t>(physical >> 8));
        port_out(0x83, static_cast<uint8_t>(physical >> 16));
        port_out(0x03, static_cast<uint8_t>(n));
        port_out(0x03, static_cast<uint8_t>(n >> 8));
        port_out(0x0A, 1);
        dsp_write(0x14);
        dsp_write(static_cast<uint8_t>(n));
        dsp_write(static_cast<uint8_t>(n >> 8));
        for (;;) {
            const uint8_t low = port_in(0x03);
            // The count rolls over from 0 to 0xFFFF after the last byte. The low half is read in a
            // statement of its own because the operands of | have no fixed order.
            if ((low | port_in(0x03) << 8) == 0xFFFF)
                break;
        }
    }
};

TEST_F(recorded_card, writes_what_the_card_played_from_time_0_and_reports_it)
{
    std::string error;
    auto rec = recorder::open(dir_, &error);
    ASSERT_TRUE(rec) << error;
    machine_config config;
    config.time = time_source::simulated;
    config.key_script.emplace();
    config.card = card_settings{};
    machine_boot(config);
    // The sink has to be connected before the first block, or its bytes would not reach the
    // recording.
    machine_set_audio_sink(rec->audio());

    // Values stay within 0 to 99, so no played byte can be mistaken for the silence byte 0x80.
    for (uint32_t i = 0; i < 300; ++i)
        arena_base()[0x20000 + i] = static_cast<uint8_t>(i % 100);
    // Writing 1 and then 0 to this port resets the DSP; 0xD1 then turns the speaker on, which the
    // report must show.
    port_out(0x226, 1);
    port_out(0x226, 0);
    dsp_write(0xD1);
    dsp_write(0x40);
    // The time constant is 256 minus the microseconds per byte: 0x9C is 156, and 256 - 156 = 100.
    dsp_write(0x9C);  // 100 us a byte: 10000 Hz
    for (int i = 0; i < 10; ++i)
        wait_1ms();
    const uint64_t first_start = machine_time_us();
    play_block(0x20000, 200);
    for (int i = 0; i < 5; ++i)
        wait_1ms();
    const uint64_t second_start = machine_time_us();
    play_block(0x20000 + 200, 100);
    rec->finish(0);

    const wave w = read_wave(dir_ / "audio.wav");
    EXPECT_EQ(w.rate, 10000u);
    EXPECT_EQ(w.channels, 1);
    // The blocks start a few port accesses after the times taken above, and each start is
    // rounded to a whole byte's step.
    const auto position = [&w](size_t from) {
        // Steps over silence and gives the index of the next played byte, or the data size if only
        // silence is left.
        size_t i = from;
        while (i < w.data.size() && w.data[i] == 0x80)
            ++i;
        return i;
    };
    const size_t first = position(0);
    // The 1 is added on the left because subtracting it from an unsigned value of 0 would wrap.
    EXPECT_GE(first + 1, first_start / 100);
    EXPECT_LE(first, first_start / 100 + 2);
    ASSERT_GE(w.data.size(), first + 200);
    for (size_t i = 0; i < 200; ++i)
        ASSERT_EQ(w.data[first + i], i % 100) << "byte " << i;
    const size_t second = position(first + 200);
    EXPECT_GE(second + 1, second_start / 100);
    EXPECT_LE(second, second_start / 100 + 2);
    ASSERT_EQ(w.data.size(), second + 100) << "nothing after the last byte";
    for (size_t i = 0; i < 100; ++i)
        ASSERT_EQ(w.data[second + i], (200 + i) % 100) << "byte " << i;

    const std::string text = read_text(dir_ / "machine.txt");
    EXPECT_NE(text.find("\nspeaker=on\ndsp_playing=no\n"), std::string::npos) << text;
    // 200 + 100 bytes were played. The idle count is 1 although silence comes before each of the
    // two blocks.
    EXPECT_NE(text.find("\naudio_bytes=300\naudio_idle=1\n"), std::string::npos) << text;
    // Channel 1 is in the list again because the controller masks a channel by itself when its
    // count runs out without auto-initialise.
    EXPECT_NE(text.find("\ndma_masked=0,1,2,3\n"), std::string::npos) << text;
}

TEST_F(recorded_card, a_wav_that_cannot_be_written_is_reported_and_the_report_still_comes)
{
    std::string error;
    auto rec = recorder::open(dir_, &error);
    ASSERT_TRUE(rec);
    fs::create_directories(dir_ / "audio.wav");  // nothing can be renamed into its place
    const uint8_t bytes[] = {1, 2, 3};
    rec->audio()->set_format(8000, 1);
    rec->audio()->play(bytes, 3, 0);
    machine_boot(machine_config{});
    // Capture starts after the boot, so only what finish() prints is examined.
    testing::internal::CaptureStderr();
    rec->finish(0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("trelumo: recording: cannot write '"), std::string::npos) << said;
    EXPECT_NE(said.find("audio.wav'"), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(dir_ / "machine.txt"));
    // The temporary file must be gone even though it could not be renamed into place.
    EXPECT_FALSE(fs::exists(dir_ / "audio.wav.partial"));
}

}  // namespace
