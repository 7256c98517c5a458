// Sound tracks: how they are cut into chunks and run ahead of the picture, what the movie's
// audio stream then says, the built-in tones, and WAV files in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <set>

#include <fcntl.h>
#include <unistd.h>

#include "avi_writer/pcm_samples.h"
#include "avi_writer/sound.h"
#include "riff_test_reader.h"
#include "test_files.h"

namespace mm = avi_writer;
using riff_test::le32;

namespace {

struct layout_case {
    uint16_t channels;
    uint32_t rate;
    uint32_t micro_sec;
    size_t frames;  // of sound to cut
};

void PrintTo(const layout_case& c, std::ostream* os)
{
    *os << c.channels << " x " << c.rate << " Hz, " << c.micro_sec << " us";
}

class sound_chunks : public testing::TestWithParam<layout_case> {};

TEST_P(sound_chunks, hold_each_frames_time_exactly_rounded)
{
    const layout_case& c = GetParam();
    // The sample frames up to the end of frame k, rounded to the nearest.
    auto until = [&](size_t k) {
        return size_t(std::floor((k + 1) * double(c.micro_sec) * c.rate / 1e6 + 0.5));
    };
    const size_t total = until(c.frames - 1) * c.channels;
    const std::vector<size_t> sizes =
        mm::sound_chunk_sizes(total, c.channels, c.rate, c.micro_sec, 0);
    EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), size_t(0)), total);
    ASSERT_EQ(sizes.size(), c.frames);
    // Chunk j ends where frame j ends.
    size_t sum = 0;
    for (size_t j = 0; j < sizes.size(); ++j) {
        sum += sizes[j];
        EXPECT_EQ(sum, until(j) * c.channels) << "chunk " << j;
        EXPECT_EQ(sizes[j] % c.channels, 0u) << "chunk " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, sound_chunks,
    testing::Values(layout_case{1, 22050, 66667, 40}, layout_case{1, 22050, 33333, 300},
                    layout_case{2, 11025, 66667, 50}, layout_case{1, 44100, 41708, 100},
                    layout_case{2, 8000, 100000, 7}, layout_case{1, 11025, 100000, 4}));

TEST(sound_chunks_by_hand, half_samples_round_up_and_fixed_sizes_end_short)
{
    // 11025 Hz at 10 frames a second: 1102.5 samples a frame.
    EXPECT_EQ(mm::sound_chunk_sizes(4410, 1, 11025, 100000, 0),
              (std::vector<size_t>{1103, 1102, 1103, 1102}));
    EXPECT_EQ(mm::sound_chunk_sizes(8820, 2, 11025, 100000, 0),
              (std::vector<size_t>{2206, 2204, 2206, 2204}));
    // Chunks of a fixed size, odd ones allowed.
    EXPECT_EQ(mm::sound_chunk_sizes(3500, 1, 11025, 100000, 1001),
              (std::vector<size_t>{1001, 1001, 1001, 497}));
}

TEST(sound_lead, the_usual_lead_is_cut_to_fit_a_players_buffer_and_bad_ones_are_named)
{
    struct lead_case {
        uint32_t micro_sec;
        uint32_t suggested;   // the largest chunk, even
        uint32_t fitting;     // the lead chosen by default
        uint32_t given;       // a lead asked for
        const char* problem;  // in what is said of the given lead, or "" when it plays
    };
    for (const lead_case& c : {
             lead_case{66667, 1470, 11, 11, ""},  // 15 fps, 22050 Hz mono: 16170 bytes ahead
             lead_case{66667, 5880, 10, 10, ""},  // 15 fps, 44100 Hz stereo: 11 would be 64680
             lead_case{66667, 5880, 10, 11, "64680 bytes"},
             lead_case{125000, 2756, 6, 40, "frames may be dropped"},
             lead_case{66667, 17640, 3, 12, "frames may be dropped"},  // one chunk holding the lead
             lead_case{66667, 1470, 11, 0, "silent"},
             lead_case{1000000, 60000, 1, 1, "silent"},  // a chunk as large as a buffer half
             lead_case{1000000, 59998, 1, 1, ""},
         }) {
        SCOPED_TRACE(testing::Message()
                     << c.micro_sec << " us, " << c.suggested << " bytes, lead " << c.given);
        EXPECT_EQ(mm::fitting_initial_frames(c.micro_sec, c.suggested), c.fitting);
        const std::string problem = mm::lead_problem(c.given, c.suggested);
        if (*c.problem == 0)
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        EXPECT_EQ(mm::lead_problem(c.fitting, c.suggested).empty(), c.suggested < 60000);
    }
}

mm::movie video_only(size_t frames)
{
    mm::movie m;
    mm::video_format v;
    v.width = 4;
    v.height = 2;
    v.colours = mm::cube_palette();
    m.streams.push_back(mm::video_stream(v));
    m.micro_sec_per_frame = 100000;
    for (size_t n = 0; n < frames; ++n) {
        mm::record r;
        r.chunks.push_back(mm::data_chunk(0, "db", mm::bytes(8, uint8_t(n))));
        m.records.push_back(std::move(r));
    }
    return m;
}

TEST(sound_in_a_movie, the_lead_in_records_of_its_own_then_a_chunk_opening_each_record)
{
    mm::movie m = video_only(3);
    mm::sound track;
    track.samples_per_sec = 11025;
    for (size_t i = 0; i < 5 * 1103; ++i)
        track.samples.push_back(uint8_t(i));
    mm::sound_layout layout;
    layout.initial_frames = 1;
    mm::add_sound(m, track, layout);

    // 5515 bytes in chunks of a frame's time: 1103, 1102, 1103, 1102, 1103 and the last 2.
    // The first stands alone ahead of the pictures; the three pictures follow with the
    // next three; the last two outlast the pictures.
    ASSERT_EQ(m.records.size(), 6u);
    const std::vector<size_t> expected = {1103, 1102, 1103, 1102, 1103, 2};
    mm::bytes joined;
    for (size_t k = 0; k < m.records.size(); ++k) {
        const auto& chunks = m.records[k].chunks;
        ASSERT_EQ(chunks.at(0).id.text(), "01wb") << "record " << k;
        EXPECT_EQ(chunks[0].body.size(), expected[k]) << "record " << k;
        EXPECT_EQ(chunks.size(), k >= 1 && k <= 3 ? 2u : 1u) << "record " << k;
        if (chunks.size() == 2) {
            EXPECT_EQ(chunks[1].body, mm::bytes(8, uint8_t(k - 1))) << "record " << k;
        }
        joined.insert(joined.end(), chunks[0].body.begin(), chunks[0].body.end());
    }
    EXPECT_EQ(joined, track.samples);
    EXPECT_EQ(mm::suggested_sound_buffer(mm::held_sound(track), m.micro_sec_per_frame, 0), 1104u);

    const mm::stream_header h = mm::movie_stream_header(m, 1);
    EXPECT_EQ(h.type.text(), "auds");
    EXPECT_EQ(h.initial_frames, 1u);
    EXPECT_EQ(h.suggested_buffer_size, 1104u);  // the largest chunk, 1103, rounded up to even
    EXPECT_EQ(h.length, 5515u);

    // The odd chunks get their pad bytes and the file stays well formed.
    riff_test::parsed_file file = riff_test::parse(mm::to_bytes(m));
    EXPECT_TRUE(file.faults.empty()) << file.faults.front();
    EXPECT_EQ(le32(file.root.child("hdrl")->child("avih")->body, 16),
              3u);  // frames: the video chunks
}

TEST(sound_tones, a_melody_the_same_every_time)
{
    const mm::sound mono = mm::tones(4.0);
    EXPECT_EQ(mono.samples_per_sec, 22050u);
    EXPECT_EQ(mono.samples.size(), 88200u);
    EXPECT_EQ(mono.samples, mm::tones(4.0).samples);

    // Its notes: the rate of zero crossings differs from one quarter second to the next.
    std::set<int> pitches;
    for (size_t start = 0; start + 5512 <= mono.samples.size(); start += 5512) {
        int crossings = 0;
        for (size_t i = start + 1; i < start + 5512; ++i)
            crossings += (mono.samples[i - 1] < 128) != (mono.samples[i] < 128);
        pitches.insert(crossings / 40);  // to within 40 crossings, some 80 Hz
    }
    EXPECT_GE(pitches.size(), 4u);
    const auto [low, high] = std::minmax_element(mono.samples.begin(), mono.samples.end());
    EXPECT_LT(*low, 80);
    EXPECT_GT(*high, 176);

    const mm::sound stereo = mm::tones(0.5, 11025, 2);
    ASSERT_EQ(stereo.samples.size(), 2u * 5513);
    for (size_t i = 0; i < stereo.samples.size(); i += 2)
        ASSERT_EQ(stereo.samples[i], stereo.samples[i + 1]);
    EXPECT_THROW(mm::tones(1, 22050, 3), std::invalid_argument);
    EXPECT_THROW(mm::tones(1, 0, 1), std::invalid_argument);

    // Computed a piece at a time, pieces that split sample frames and a melody repeated
    // twice over, the samples are those of the whole track.
    const mm::sound whole = mm::tones(13.0, 8000, 2);
    const auto source = mm::tone_source(13.0, 8000, 2);
    ASSERT_EQ(source->size(), whole.samples.size());
    mm::bytes pieces(whole.samples.size());
    for (size_t at = 0; at < pieces.size(); at += 777)
        source->read(at, pieces.data() + at, std::min<size_t>(777, pieces.size() - at));
    EXPECT_TRUE(pieces == whole.samples);
    EXPECT_THROW(mm::tone_source(1, 22050, 3), std::invalid_argument);
}

// A WAV file from its parts: the fmt body, the samples, and chunks to put before them.
mm::bytes wav(mm::bytes format, mm::bytes samples, std::vector<mm::node> before = {},
              std::optional<uint32_t> data_size = {})
{
    std::vector<mm::node> children = std::move(before);
    children.push_back(mm::chunk("fmt ", std::move(format)));
    mm::node data = mm::chunk("data", std::move(samples));
    data.declared_size = data_size;
    children.push_back(std::move(data));
    return mm::to_bytes(mm::riff("WAVE", std::move(children)));
}

mm::bytes pcm_format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                     size_t extra = 0)
{
    mm::pcm_wave_format f;
    f.format_tag = tag;
    f.channels = channels;
    f.samples_per_sec = rate;
    f.bits_per_sample = bits;
    f.block_align = uint16_t(channels * bits / 8);
    f.avg_bytes_per_sec = rate * f.block_align;
    mm::bytes b = mm::encode(f);
    b.resize(b.size() + extra, 0);
    return b;
}

// Little-endian bytes of 16-bit samples and of 32-bit floats.
mm::bytes words(std::initializer_list<int16_t> samples)
{
    mm::bytes b;
    for (int16_t s : samples)
        mm::put_u16(b, uint16_t(s));
    return b;
}

mm::bytes floats(std::initializer_list<float> samples)
{
    mm::bytes b;
    for (float f : samples) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        mm::put_u32(b, bits);
    }
    return b;
}

mm::bytes extensible_format(uint16_t subformat, uint16_t channels, uint32_t rate, uint16_t bits)
{
    mm::bytes f = pcm_format(0xFFFE, channels, rate, bits, 24);
    f[16] = 22;  // cbSize
    f[24] = uint8_t(subformat);
    return f;
}

// The 8-bit sample of a 16-bit one is its top byte, offset to unsigned; a float is the 16-bit
// sample of its level (v x 32768, rounded down), held at full scale.
TEST(sound_samples, wider_samples_keep_their_top_eight_bits)
{
    struct level {
        int16_t sample;
        uint8_t expected;
    };
    for (const level& l : {level{-32768, 0x00}, level{-32767, 0x00}, level{-257, 0x7E},
                           level{-256, 0x7F}, level{-1, 0x7F}, level{0, 0x80}, level{255, 0x80},
                           level{256, 0x81}, level{32767, 0xFF}}) {
        EXPECT_EQ(mm::sample_from_16_bit(l.sample), l.expected) << l.sample;
        EXPECT_EQ(mm::sample_from_float(float(l.sample) / 32768), l.expected) << l.sample;
    }
    for (auto [value, expected] :
         {std::pair{1.0f, 0xFF}, std::pair{1.5f, 0xFF}, std::pair{-1.0f, 0x00},
          std::pair{-4.0f, 0x00}, std::pair{-1e-9f, 0x7F}, std::pair{INFINITY, 0xFF},
          std::pair{-INFINITY, 0x00}, std::pair{NAN, 0x80}})
        EXPECT_EQ(mm::sample_from_float(value), expected) << value;
}

TEST(sound_wav, reads_8_and_16_bit_pcm_and_float)
{
    const auto folder = scratch_folder("sound-wav");
    struct good_case {
        const char* name;
        mm::bytes file;
        uint16_t channels;
        uint32_t rate;
        mm::bytes samples;
    };
    mm::bytes extensible = pcm_format(0xFFFE, 2, 8000, 8, 24);
    extensible[16] = 22;  // cbSize
    extensible[24] = 1;   // the PCM subformat
    for (const good_case& c : {
             good_case{"mono", wav(pcm_format(1, 1, 11025, 8), {1, 2, 3}), 1, 11025, {1, 2, 3}},
             good_case{"stereo, odd byte dropped",
                       wav(pcm_format(1, 2, 22050, 8), {1, 2, 3, 4, 5}),
                       2,
                       22050,
                       {1, 2, 3, 4}},
             good_case{"extensible", wav(extensible, {9, 9}), 2, 8000, {9, 9}},
             good_case{"chunks before, one odd",
                       wav(pcm_format(1, 1, 8000, 8), {7}, {mm::chunk("LIST", {1, 2, 3})}),
                       1,
                       8000,
                       {7}},
             good_case{"data size past the end",
                       wav(pcm_format(1, 1, 8000, 8), {5, 6}, {}, 1000),
                       1,
                       8000,
                       {5, 6}},
             good_case{"16-bit mono",
                       wav(pcm_format(1, 1, 44100, 16), words({-32768, -1, 0, 256, 32767})),
                       1,
                       44100,
                       {0x00, 0x7F, 0x80, 0x81, 0xFF}},
             good_case{"16-bit stereo, a part sample frame dropped",
                       wav(pcm_format(1, 2, 22050, 16), words({0x1000, -0x1000, 0x7000})),
                       2,
                       22050,
                       {0x90, 0x70}},
             good_case{"16-bit extensible",
                       wav(extensible_format(1, 1, 8000, 16), words({512})),
                       1,
                       8000,
                       {0x82}},
             good_case{"float mono",
                       wav(pcm_format(3, 1, 48000, 32), floats({-1.0f, 0.0f, 0.5f, 2.0f})),
                       1,
                       48000,
                       {0x00, 0x80, 0xC0, 0xFF}},
             good_case{"float extensible stereo",
                       wav(extensible_format(3, 2, 8000, 32), floats({0.25f, -0.25f})),
                       2,
                       8000,
                       {0xA0, 0x60}},
         }) {
        mm::sound s = mm::parse_wav(c.file, c.name);
        EXPECT_EQ(s.channels, c.channels) << c.name;
        EXPECT_EQ(s.samples_per_sec, c.rate) << c.name;
        EXPECT_EQ(s.samples, c.samples) << c.name;

        // The same samples read from the file a piece at a time, as the writer takes them,
        // from every offset.
        const auto path = folder / "in.wav";
        write_bytes(path, c.file);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const auto source = mm::wav_source(fd, c.file.size(), c.name);
        EXPECT_EQ(source->channels(), c.channels) << c.name;
        EXPECT_EQ(source->samples_per_sec(), c.rate) << c.name;
        ASSERT_EQ(source->size(), c.samples.size()) << c.name;
        for (size_t at = 0; at < c.samples.size(); ++at) {
            mm::bytes rest(c.samples.size() - at);
            source->read(at, rest.data(), rest.size());
            EXPECT_EQ(rest, mm::bytes(c.samples.begin() + long(at), c.samples.end()))
                << c.name << " from " << at;
        }
        ::close(fd);
    }
}

TEST(sound_wav, refuses_what_it_cannot_play_with_a_reason)
{
    struct bad_case {
        mm::bytes file;
        const char* message;
    };
    for (const bad_case& c : {
             bad_case{{'R', 'I', 'F', 'F'}, "not a WAV file"},
             bad_case{mm::to_bytes(mm::riff("AVI ", {})), "not a WAV file"},
             bad_case{wav(pcm_format(1, 1, 8000, 24), {0, 0, 0}),
                      "24-bit PCM samples; 8- and 16-bit PCM and 32-bit float are read"},
             bad_case{wav(pcm_format(3, 1, 8000, 64), mm::bytes(8)), "64-bit float samples"},
             bad_case{wav(pcm_format(2, 1, 8000, 4), {0}), "format 2 is not PCM or float"},
             bad_case{wav(extensible_format(2, 1, 8000, 4), {0}), "format 2 is not PCM or float"},
             bad_case{wav(pcm_format(1, 3, 8000, 8), {0}), "3 channels"},
             bad_case{wav(pcm_format(1, 6, 48000, 16), mm::bytes(12)),
                      "6 channels; mono or stereo is read (ffmpeg -i in.wav -ac 2 stereo.wav "
                      "mixes it down)"},
             bad_case{wav(pcm_format(1, 1, 0, 8), {0}), "a sample rate of 0"},
             bad_case{
                 mm::to_bytes(mm::riff("WAVE", {mm::chunk("fmt ", pcm_format(1, 1, 8000, 8))})),
                 "no 'data' chunk"},
             bad_case{mm::to_bytes(mm::riff("WAVE", {mm::chunk("data", {1})})),
                      "before the 'fmt ' chunk"},
             bad_case{mm::to_bytes(mm::riff("WAVE", {mm::chunk("fmt ", {1, 0})})), "damaged"},
         }) {
        try {
            mm::parse_wav(c.file, "in.wav");
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("in.wav"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(mm::read_wav("/nonexistent/in.wav"), std::invalid_argument);
}

}  // namespace
