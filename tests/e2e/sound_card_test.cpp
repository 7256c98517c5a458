// Movies with sound, end to end: what the card played, and the card, its vector, its mask
// bit and its mixer put back as found on every way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "test_movies.h"
#include "wav_file.h"

namespace {

using namespace test_movies;
namespace mm = avi_writer;

// Sample values that are never 80h, the card's silence, so that the bytes played can be
// told from the silence between blocks.
uint8_t sample(size_t i)
{
    const unsigned v = (i * 7) % 255;
    return static_cast<uint8_t>(v >= 0x80 ? v + 1 : v);
}

struct sound_layout {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    uint32_t chunk_bytes;     // one record's sound
    uint32_t initial_frames;  // records' worth of sound ahead of the picture
};

struct sound_movie {
    mm::movie movie;
    std::vector<uint8_t> track;  // every 'wb' byte in file order
};

sound_movie movie_with_sound(const sound_layout& layout, int frame_count = 30)
{
    sound_movie result;
    mm::movie& m = result.movie;
    m = palette_movie(16, 16, 0);
    mm::audio_format format;
    format.channels = layout.channels;
    format.samples_per_sec = layout.rate;
    format.initial_frames = layout.initial_frames;
    m.streams.push_back(mm::audio_stream(format));
    size_t next = 0;
    auto sound_chunk = [&]() {
        mm::bytes bytes(layout.chunk_bytes);
        for (auto& b : bytes)
            b = sample(next++);
        result.track.insert(result.track.end(), bytes.begin(), bytes.end());
        return mm::data_chunk(1, "wb", bytes);
    };
    for (int k = 0; k < frame_count; ++k) {
        mm::record r;
        // Interleaved as the files of the time were: the first record carries the initial
        // frames' sound ahead of its own.
        const uint32_t chunks = k == 0 ? layout.initial_frames + 1 : 1;
        for (uint32_t i = 0; i < chunks; ++i)
            r.chunks.push_back(sound_chunk());
        r.chunks.push_back(
            mm::data_chunk(0, "db", mm::encode_dib8(gradient(16, 16, static_cast<uint8_t>(k)))));
        m.records.push_back(std::move(r));
    }
    return result;
}

struct played {
    player_run run;
    std::map<std::string, std::string> machine;
    std::vector<uint8_t> samples;  // audio.wav's data from the first sound to the last
    bool wav_present = false;
    uint16_t wav_channels = 0;
    uint32_t wav_rate = 0;
};

played record(const std::string& name, const mm::movie& movie,
              std::vector<std::string> host_options, std::vector<std::string> movie_options = {},
              std::map<std::string, std::string> environment = {})
{
    const std::string path = write_movie(name, movie).string();
    const auto folder = scratch_folder(name + "-out");
    player_options options;
    options.arguments = {"--record=" + folder.string()};
    options.arguments.insert(options.arguments.end(), host_options.begin(), host_options.end());
    options.arguments.push_back(path);
    options.arguments.insert(options.arguments.end(), movie_options.begin(), movie_options.end());
    options.environment = std::move(environment);
    options.unset_environment = {"BLASTER"};
    played result;
    result.run = run_player(options);
    result.machine = read_key_values(folder / "machine.txt");
    const auto wav = folder / "audio.wav";
    result.wav_present = std::filesystem::exists(wav);
    if (result.wav_present) {
        const wave_file wave = read_wave(wav);
        result.wav_channels = wave.channels;
        result.wav_rate = wave.rate;
        // The track never holds 80h: what lies between the silence before and after is
        // what the card played, with any silence it inserted.
        const auto first =
            std::find_if(wave.data.begin(), wave.data.end(), [](uint8_t b) { return b != 0x80; });
        const auto last =
            std::find_if(wave.data.rbegin(), wave.data.rend(), [](uint8_t b) { return b != 0x80; });
        if (first != wave.data.end())
            result.samples.assign(first, last.base());
    }
    return result;
}

void expect_card_as_found(const played& p)
{
    EXPECT_EQ(p.machine.at("vectors_changed"), "none");
    EXPECT_EQ(p.machine.at("mixer_changed"), "none");
    EXPECT_EQ(p.machine.at("pic_masks"), p.machine.at("pic_masks_boot"));
    EXPECT_EQ(p.machine.at("speaker"), "off");
    EXPECT_EQ(p.machine.at("dsp_playing"), "no");
    EXPECT_EQ(p.machine.at("interrupts"), "on");
}

void PrintTo(const sound_layout& layout, std::ostream* os) { *os << layout.name; }

class sound_layouts : public testing::TestWithParam<sound_layout> {};

TEST_P(sound_layouts, the_card_plays_every_byte_once_in_order)
{
    const sound_movie m = movie_with_sound(GetParam());
    const played p = record(GetParam().name, m.movie, {"--keys=enter@100000"});
    EXPECT_EQ(p.run.exit_code, 0) << p.run.standard_error;
    EXPECT_EQ(p.run.standard_output, " ");
    ASSERT_TRUE(p.wav_present);
    EXPECT_EQ(p.wav_channels, GetParam().channels);
    // A movie with less sound a frame than the frame lasts leaves the card idle between its
    // blocks, and the silence there is the card's; every other movie plays unbroken.
    const sound_layout& l = GetParam();
    std::vector<uint8_t> played = p.samples;
    if (uint64_t{l.chunk_bytes} * 15 < uint64_t{l.rate} * l.channels)
        played.erase(std::remove(played.begin(), played.end(), 0x80), played.end());
    EXPECT_EQ(played.size(), m.track.size());
    const auto differ = std::mismatch(played.begin(), played.end(), m.track.begin(), m.track.end());
    EXPECT_TRUE(differ.first == played.end())
        << "the bytes played differ from the movie's sound from byte "
        << (differ.first - played.begin());
    EXPECT_EQ(p.machine.at("audio_bytes"), std::to_string(m.track.size()));
    expect_card_as_found(p);
}

INSTANTIATE_TEST_SUITE_P(layouts, sound_layouts,
                         testing::Values(sound_layout{"mono11025", 1, 11025, 735, 11},
                                         sound_layout{"stereo22050", 2, 22050, 2940, 11},
                                         sound_layout{"odd_chunks", 1, 22050, 1471, 4},
                                         sound_layout{"large_chunks", 1, 11025, 5000, 2},
                                         sound_layout{"no_initial_frames_skew", 1, 8000, 533, 1},
                                         sound_layout{"stereo11025_small", 2, 11025, 400, 15}),
                         [](const testing::TestParamInfo<sound_layout>& info) {
                             return std::string(info.param.name);
                         });

const sound_layout plain_layout{"plain", 1, 11025, 735, 11};

TEST(sound_ends, escape_cuts_the_sound_at_once)
{
    const sound_movie m = movie_with_sound(plain_layout, 60);
    const played p = record("escape", m.movie, {"--keys=esc@25"});
    EXPECT_EQ(p.run.exit_code, 0);
    ASSERT_TRUE(p.wav_present);
    ASSERT_LT(p.samples.size(), m.track.size());
    EXPECT_TRUE(std::equal(p.samples.begin(), p.samples.end(), m.track.begin()));
    expect_card_as_found(p);
}

TEST(sound_ends, fatal_error_during_the_headers_puts_the_card_back)
{
    // The audio stream comes first and starts the card; the video stream's buffer then
    // cannot be had.
    sound_movie m = movie_with_sound(plain_layout, 3);
    std::swap(m.movie.streams[0], m.movie.streams[1]);
    m.movie.streams[1].edit_strh = [](mm::stream_header& h) { h.suggested_buffer_size = 0; };
    const played p = record("fatal", m.movie, {"--keys=enter"});
    EXPECT_EQ(p.run.exit_code, 5);
    EXPECT_EQ(p.run.standard_output, "can't allocate 0 bytes for video buffer ...");
    expect_card_as_found(p);
}

TEST(sound_ends, card_on_another_port_or_channel_plays_silently_without_hanging)
{
    const sound_movie m = movie_with_sound(plain_layout, 20);
    const std::pair<const char*, const char*> settings[] = {
        {"wrong_port", "A240 I5 D1 T4"},
        {"wrong_channel", "A220 I5 D3 T4"},
        {"wrong_line", "A220 I7 D1 T4"},
        {"channel_out_of_range", "A220 I5 D5 T4"},
    };
    for (const auto& [name, blaster] : settings) {
        SCOPED_TRACE(name);
        const played p = record(name, m.movie, {"--keys=enter@100000"}, {}, {{"BLASTER", blaster}});
        EXPECT_FALSE(p.run.timed_out);
        EXPECT_EQ(p.run.exit_code, 0);
        EXPECT_EQ(p.run.standard_output, " ");
        expect_card_as_found(p);
    }
}

TEST(sound_ends, no_sound_leaves_the_card_untouched)
{
    const sound_movie m = movie_with_sound(plain_layout, 10);
    for (const char* option : {"-nosound", "-fast"}) {
        const played p =
            record(std::string("nosound") + option, m.movie, {"--keys=enter@100000"}, {option});
        EXPECT_EQ(p.run.exit_code, 0);
        EXPECT_FALSE(p.wav_present);
        EXPECT_EQ(p.machine.at("audio_bytes"), "0");
        expect_card_as_found(p);
    }
    const played without_card = record("no-card", m.movie, {"--card=none", "--keys=enter@100000"});
    EXPECT_EQ(without_card.run.exit_code, 0);
    EXPECT_FALSE(without_card.wav_present);
}

TEST(sound_in_real_time, keeps_to_the_movies_pace)
{
    // 30 frames at 15 a second: two seconds, however fast the machine reads.
    const sound_movie m = movie_with_sound(plain_layout, 30);
    const std::string path = write_movie("real-time", m.movie).string();
    player_options options;
    options.arguments = {"--video=none", "--audio=none", "--time=real", "--keys=enter@100000",
                         path};
    options.unset_environment = {"BLASTER"};
    const auto start = std::chrono::steady_clock::now();
    const player_run run = run_player(options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.exit_code, 0) << run.standard_error;
    EXPECT_GT(seconds, 1.5);
    EXPECT_LT(seconds, 6.0);
}

}  // namespace
