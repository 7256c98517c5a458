// --rewrap: the copy the program reads through the virtual drive, made a record at a time,
// is make_movie rewrap's file byte for byte, however the program reads and seeks; what
// the rewrap refuses is refused before the program starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

#include <sys/stat.h>

#include "avi_writer/movie.h"
#include "avi_writer/rewrap/rewrap.h"
#include "host/movie/rewrapped_movie.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "test_files.h"

namespace {

namespace mm = avi_writer;

constexpr uint32_t period = 100000;

mm::bytes pattern_bytes(size_t count, uint32_t seed)
{
    mm::bytes out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = uint8_t(i * 7 + seed * 31 + (i >> 8));
    return out;
}

mm::stream video(uint16_t bits, const char* handler, uint32_t compression, int32_t height_sign = 1)
{
    mm::video_format f;
    f.width = 10;
    f.height = 6;
    f.bit_count = bits;
    f.handler = mm::fourcc::from_text(handler);
    f.compression = compression;
    if (bits == 8)
        f.colours = mm::palette(256, {1, 2, 3});
    mm::stream s = mm::video_stream(f);
    s.edit_bitmap_header = [height_sign](mm::bitmap_info_header& h) { h.height *= height_sign; };
    return s;
}

mm::stream sound(uint16_t channels, uint16_t bits)
{
    mm::audio_format a;
    a.channels = channels;
    a.bits_per_sample = bits;
    a.samples_per_sec = 11025;
    return mm::audio_stream(a);
}

// A movie laid out as other writers do: `frame_size(n)` bytes of frame n, sound chunks of
// uneven sizes between the frames.
mm::bytes input_avi(mm::data_layout layout, mm::stream picture, std::optional<mm::stream> audio,
                    int frames, const std::function<size_t(int)>& frame_size,
                    const std::function<void(mm::movie&)>& edit = {})
{
    mm::movie m;
    m.micro_sec_per_frame = period;
    m.layout = layout;
    m.streams.push_back(std::move(picture));
    if (audio)
        m.streams.push_back(std::move(*audio));
    const std::string type = layout == mm::data_layout::bare ? "dc" : "db";
    for (int n = 0; n < frames; ++n) {
        mm::record r;
        r.chunks.push_back(mm::data_chunk(0, type, pattern_bytes(frame_size(n), uint32_t(n))));
        if (audio)
            for (int i = 0; i < n % 3; ++i)
                r.chunks.push_back(
                    mm::data_chunk(1, "wb", pattern_bytes(700 + 301 * i, uint32_t(100 + n))));
        m.records.push_back(std::move(r));
    }
    if (edit)
        edit(m);
    return mm::to_bytes(m);
}

struct copy_case {
    const char* name;
    std::function<mm::bytes()> input;
};

const copy_case copy_cases[] = {
    {"ffmpeg's layout: bare chunks, INFO and odml lists, top-down 24-bit frames, 8-bit sound",
     [] {
         return input_avi(
             mm::data_layout::bare, video(24, "DIB ", mm::bi_rgb, -1), sound(1, 8), 12,
             [](int) { return size_t(6 * 32); },
             [](mm::movie& m) {
                 m.extras.push_back(
                     {mm::place::after_hdrl, mm::list("INFO", {mm::chunk("ISFT", {'x', 0})})});
                 m.extras.push_back(
                     {mm::place::hdrl_end, mm::list("odml", {mm::chunk("dmlh", mm::bytes(248))})});
                 m.extras.push_back({mm::place::before_movi, mm::junk(100)});
             });
     }},
    {"top-down frames that are not whole pictures, 16-bit stereo sound",
     [] {
         return input_avi(mm::data_layout::bare, video(8, "DIB ", mm::bi_rgb, -1), sound(2, 16), 9,
                          [](int n) { return size_t(50 + 7 * n); });
     }},
    {"top-down 8-bit frames, one of them empty (the previous picture shown again)",
     [] {
         return input_avi(mm::data_layout::bare, video(8, "DIB ", mm::bi_rgb, -1), sound(1, 8), 6,
                          [](int n) { return n == 3 ? size_t(0) : size_t(6 * 12); });
     }},
    {"5,000 frames and as many sound chunks: reads cross the places kept every 4,096",
     [] {
         return input_avi(mm::data_layout::bare, video(24, "cvid", mm::fourcc("cvid").value()),
                          sound(1, 8), 5000, [](int n) { return size_t(n % 5); });
     }},
    {"odd-sized frames of a codec the player only names, no sound",
     [] {
         return input_avi(mm::data_layout::bare, video(24, "cvid", mm::fourcc("cvid").value()),
                          std::nullopt, 7, [](int n) { return size_t(101 + 2 * n); });
     }},
    {"YUV9 frames in rec lists, palette changes and sound that outlasts the picture",
     [] {
         return input_avi(
             mm::data_layout::rec_lists, video(9, "YUV9", mm::fourcc("YUV9").value()), sound(1, 8),
             5, [](int) { return size_t(60 + 2 * 4); },
             [](mm::movie& m) {
                 m.records[2].chunks.insert(
                     m.records[2].chunks.begin(),
                     mm::data_chunk(0, "pc", {0, 2, 0, 0, 9, 8, 7, 0, 1, 1, 1, 0}));
                 for (int i = 0; i < 20; ++i) {
                     mm::record r;
                     r.chunks.push_back(mm::data_chunk(1, "wb", pattern_bytes(555, uint32_t(i))));
                     m.records.push_back(std::move(r));
                 }
             });
     }},
};

// Reads the copy as the program does: through the virtual drive, in reads of many sizes
// with forward seeks between them, each byte read checked against `expected`.
void read_like_the_program(const std::string& path, const mm::bytes& expected, uint32_t seed)
{
    movie_file* file = movie_open(path.c_str());
    ASSERT_NE(file, nullptr);
    std::mt19937 random(seed);
    uint64_t at = 0;
    std::vector<uint8_t> buffer(70000);
    while (!movie_at_end(file)) {
        const uint32_t count =
            random() % 3 == 0 ? uint32_t(random() % 70000) : uint32_t(random() % 64);
        if (seed != 0 && random() % 4 == 0) {
            movie_seek(file, count);
            at += count;
            continue;
        }
        const uint32_t got = movie_read(file, buffer.data(), count);
        const uint64_t left = at < expected.size() ? expected.size() - at : 0;
        ASSERT_EQ(got, std::min<uint64_t>(count, left)) << "at " << at;
        ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + got, expected.begin() + long(at)))
            << "at " << at;
        at += got;
    }
    EXPECT_GE(at, expected.size());
    movie_close(file);
}

TEST(rewrapped_movie, serves_make_movie_rewraps_file_byte_for_byte)
{
    for (const copy_case& c : copy_cases) {
        SCOPED_TRACE(c.name);
        const mm::bytes input = c.input();
        const mm::bytes expected = mm::rewrap(input).file;
        const std::filesystem::path path = scratch_folder("rewrapped") / "Movie.avi";
        write_bytes(path, input);
        std::string refusal;
        std::optional<rewrap_opening> opening = open_rewrapped(path.string(), &refusal);
        ASSERT_TRUE(opening) << refusal;
        ASSERT_NE(opening->source, nullptr);
        ASSERT_EQ(opening->source->size(), expected.size());
        machine_config config;
        config.key_script.emplace();
        config.served = served_movie{path.string(), opening->source};
        machine_boot(config);
        for (uint32_t seed : {0u, 1u, 2u, 3u})
            read_like_the_program(path.string(), expected, seed);
    }
}

// With ffmpeg at hand: the files it writes, as the interop suite makes them.
TEST(rewrapped_movie, serves_ffmpegs_files_as_make_movie_rewrap_writes_them)
{
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::filesystem::path folder = scratch_folder("rewrapped-ffmpeg");
    const std::vector<std::string> encoders = {"-c:v msvideo1", "-c:v rawvideo -pix_fmt pal8",
                                               "-c:v rawvideo -pix_fmt rgb555le",
                                               "-c:v rawvideo -pix_fmt bgr24"};
    int n = 0;
    for (const std::string& encoder : encoders) {
        SCOPED_TRACE(encoder);
        const std::filesystem::path path = folder / ("ffmpeg-" + std::to_string(n++) + ".avi");
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 "
            "-f lavfi -i sine=frequency=440:sample_rate=11025 -t 1 " +
            encoder + " -c:a pcm_s16le '" + path.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const mm::bytes input = read_bytes(path);
        const mm::bytes expected = mm::rewrap(input).file;
        std::string refusal;
        std::optional<rewrap_opening> opening = open_rewrapped(path.string(), &refusal);
        ASSERT_TRUE(opening) << refusal;
        ASSERT_NE(opening->source, nullptr);
        machine_config config;
        config.key_script.emplace();
        config.served = served_movie{path.string(), opening->source};
        machine_boot(config);
        read_like_the_program(path.string(), expected, 0);
        read_like_the_program(path.string(), expected, 5);
    }
}

// A movie cut short after its copy was planned: the copy ends where the movie can no longer
// be read, as a file cut short does, and one line says why.
TEST(rewrapped_movie, a_movie_cut_short_while_it_plays_ends_the_copy_with_one_line)
{
    const std::filesystem::path path = scratch_folder("rewrap-cut") / "Movie.avi";
    write_bytes(path,
                input_avi(mm::data_layout::bare, video(24, "cvid", mm::fourcc("cvid").value()),
                          std::nullopt, 200, [](int) { return size_t(1000); }));
    std::string refusal;
    std::optional<rewrap_opening> opening = open_rewrapped(path.string(), &refusal);
    ASSERT_TRUE(opening) << refusal;
    ASSERT_NE(opening->source, nullptr);
    std::filesystem::resize_file(path, 2000);
    std::vector<uint8_t> buffer(65536);
    testing::internal::CaptureStderr();
    uint64_t at = 0;
    for (size_t got = 1; got > 0; at += got)
        got = opening->source->read_at(at, buffer.data(), buffer.size());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_LT(at, opening->source->size());
    EXPECT_EQ(opening->source->read_at(at, buffer.data(), buffer.size()), 0u);
    EXPECT_EQ(said.rfind("trelumo: --rewrap: the copy ends early: "), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(rewrapped_movie, refuses_what_rewrap_refuses_and_what_it_cannot_seek_in)
{
    const std::filesystem::path folder = scratch_folder("rewrap-refused");
    const std::filesystem::path pipe = folder / "pipe.avi";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct refusal_case {
        std::string name;
        std::function<mm::bytes()> input;  // none: the pipe
        std::string reason;
    };
    const refusal_case cases[] = {
        {"a pipe", {}, "is not a file it can seek in"},
        {"no video stream",
         [] {
             mm::movie m;
             m.streams.push_back(sound(1, 8));
             return mm::to_bytes(m);
         },
         "no video stream"},
        {"compressed sound",
         [] {
             mm::stream s = sound(1, 8);
             s.edit_wave_format = [](mm::pcm_wave_format& f) { f.format_tag = 2; };
             return input_avi(mm::data_layout::bare, video(8, "DIB ", mm::bi_rgb), s, 3,
                              [](int) { return size_t(60); });
         },
         "not PCM"},
        {"a picture over 4096 a side",
         [] {
             mm::stream v = video(8, "DIB ", mm::bi_rgb);
             v.edit_bitmap_header = [](mm::bitmap_info_header& h) { h.width = 5000; };
             return input_avi(mm::data_layout::bare, v, std::nullopt, 2,
                              [](int) { return size_t(60); });
         },
         "from 1 to 4096 a side"},
        {"not an AVI file",
         [] { return mm::bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}; },
         "not an AVI file"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path path = pipe;
        if (c.input) {
            path = folder / (c.name + ".avi");
            write_bytes(path, c.input());
        }
        std::string refusal;
        EXPECT_FALSE(open_rewrapped(path.string(), &refusal));
        EXPECT_NE(refusal.find(c.reason), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(path.string()), std::string::npos) << refusal;
    }
    // A movie that is not there is the program's to report, as without --rewrap.
    std::string refusal;
    const std::optional<rewrap_opening> missing =
        open_rewrapped((folder / "absent.avi").string(), &refusal);
    ASSERT_TRUE(missing) << refusal;
    EXPECT_EQ(missing->source, nullptr);
}

}  // namespace
