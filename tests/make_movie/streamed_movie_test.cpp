// A movie written a record at a time, as make_movie writes one, against the same movie held
// whole: the same bytes for every codec, layout, sound track and palette change, in memory
// and through a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "avi_writer/encoders/registry.h"
#include "avi_writer/movie_from_source.h"
#include "avi_writer/test_pattern.h"
#include "avi_writer/write_file.h"
#include "test_files.h"

namespace mm = avi_writer;

namespace {

struct streamed_case {
    const char* name;
    const char* codec;
    std::optional<uint16_t> depth;
    unsigned tolerance = 0;  // msvc: frames that lean on the one before
    mm::data_layout layout = mm::data_layout::rec_lists;
    bool sound = false;
    uint32_t initial_frames = 2;
    size_t sound_chunk = 0;
    std::vector<size_t> palette_changes = {};
};

void PrintTo(const streamed_case& c, std::ostream* os) { *os << c.name; }

std::unique_ptr<mm::frame_encoder> encoder_for(const streamed_case& c)
{
    mm::encoder_settings settings;
    settings.bit_count = c.depth;
    settings.blocks.tolerance = c.tolerance;
    std::string error;
    std::unique_ptr<mm::frame_encoder> encoder = mm::make_encoder(c.codec, settings, error);
    EXPECT_TRUE(encoder) << error;
    return encoder;
}

class streamed_movie : public testing::TestWithParam<streamed_case> {};

TEST_P(streamed_movie, is_the_movie_held_whole)
{
    const streamed_case& c = GetParam();
    const mm::test_pattern pattern(24, 16, 7);
    mm::source_options options;
    options.micro_sec_per_frame = 100000;
    options.layout = c.layout;
    const mm::palette own = pattern.colours();
    for (size_t frame : c.palette_changes)
        options.palette_changes[frame].entries = mm::inverted(own);
    mm::sound_layout layout;
    layout.initial_frames = c.initial_frames;
    layout.chunk_bytes = c.sound_chunk;
    // Longer than the picture, so that records of sound alone follow it.
    const mm::sound track = mm::tones(0.9, 11025, 2);
    // Streamed, the tones are computed a chunk at a time.
    const auto streamed_track = mm::tone_source(0.9, 11025, 2);

    // An encoder keeps the frame before, so each movie has its own.
    mm::movie held = mm::movie_from_source(pattern, *encoder_for(c), options);
    if (c.sound)
        mm::add_sound(held, track, layout);
    const mm::bytes whole = mm::to_bytes(held);

    mm::memory_output out;
    const mm::written_movie written = mm::write_from_source(
        pattern, *encoder_for(c), options, c.sound ? streamed_track.get() : nullptr, layout, out);
    EXPECT_EQ(out.data, whole);
    EXPECT_EQ(written.size, whole.size());
}

INSTANTIATE_TEST_SUITE_P(
    cases, streamed_movie,
    testing::Values(
        streamed_case{"dib_8", "dib", std::nullopt},
        streamed_case{"dib_4_bare", "dib", 4, 0, mm::data_layout::bare},
        streamed_case{"dib_24_sound", "dib", 24, 0, mm::data_layout::rec_lists, true},
        streamed_case{"msvc_16_tolerance_sound_bare", "msvc", 16, 40, mm::data_layout::bare, true},
        streamed_case{"msvc_8_tolerance", "msvc", 8, 40},
        streamed_case{"rle_palette_changes_sound",
                      "rle",
                      std::nullopt,
                      0,
                      mm::data_layout::rec_lists,
                      true,
                      1,
                      0,
                      {0, 3, 6}},
        streamed_case{
            "dib_8_palette_change_bare", "dib", 8, 0, mm::data_layout::bare, false, 2, 0, {5}},
        streamed_case{"yvu9_odd_sound_chunks_long_lead", "yvu9", std::nullopt, 0,
                      mm::data_layout::rec_lists, true, 30, 1001},
        streamed_case{"other_sound", "other", std::nullopt, 0, mm::data_layout::rec_lists, true}),
    [](const testing::TestParamInfo<streamed_case>& info) { return info.param.name; });

// Through a file: a record larger than the buffer, written past it, and the headers put
// back in place at the end.
TEST(streamed_movie, writes_a_file_the_same)
{
    mm::movie m;
    m.streams.push_back(mm::video_stream({}));
    for (size_t size : {size_t(5), size_t(3) << 20, size_t(1), size_t(700000), size_t(700001)}) {
        mm::record r;
        r.chunks.push_back(mm::data_chunk(0, "db", mm::bytes(size, uint8_t(size))));
        m.records.push_back(std::move(r));
    }
    const std::filesystem::path path = scratch_folder("streamed") / "movie.avi";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    {
        mm::file_output file(fd);
        mm::movie_writer writer(m, file);
        for (const mm::record& r : m.records)
            writer.add(r);
        writer.finish();
        file.flush();
    }
    ::close(fd);
    EXPECT_EQ(read_bytes(path), mm::to_bytes(m));
}

}  // namespace
