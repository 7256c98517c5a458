// The decoders against the per-frame checksums stored with the movies in tests/interop/movies,
// which need no ffmpeg; and, where ffmpeg is installed, the stored checksums against ffmpeg's
// own decode, so that they stay ffmpeg's and cannot drift.
#include <gtest/gtest.h>

#include "frame_checksums.h"
#include "recorded_play.h"
#include "riff_test_reader.h"

namespace frame_checksums {

void PrintTo(const movie& m, std::ostream* os) { *os << m.name; }

}  // namespace frame_checksums

namespace {

namespace fc = frame_checksums;

const std::filesystem::path movies_folder = CHECKSUM_MOVIES;

std::filesystem::path movie_file(const fc::movie& m)
{
    return movies_folder / (std::string(m.name) + ".avi");
}
std::filesystem::path checksum_file(const fc::movie& m)
{
    return movies_folder / (std::string(m.name) + ".framecrc");
}

bool has_palette_change(const riff_test::parsed_chunk& list)
{
    for (const riff_test::parsed_chunk& c : list.children)
        if (c.is_list() ? has_palette_change(c) : c.id.compare(2, 2, "pc") == 0)
            return true;
    return false;
}

void expect_same(const std::vector<fc::checksum>& got, const std::vector<fc::checksum>& stored,
                 const char* whose)
{
    ASSERT_EQ(got.size(), stored.size()) << whose << " frames";
    for (size_t k = 0; k < stored.size(); ++k)
        EXPECT_EQ(fc::line_text(k, got[k]), fc::line_text(k, stored[k]))
            << whose << "'s frame " << k;
}

class frame_checksums : public testing::TestWithParam<fc::movie> {};

TEST_P(frame_checksums, player_shows_the_stored_frames)
{
    const fc::movie& m = GetParam();
    const std::vector<fc::checksum> stored = fc::read_file(checksum_file(m));
    ASSERT_GE(stored.size(), 2u);
    if (m.source == fc::colours::palette) {
        EXPECT_TRUE(has_palette_change(riff_test::parse(read_bytes(movie_file(m))).root))
            << "a palettised movie of the set changes its palette";
    }
    const auto folder = scratch_folder(std::string("checksums-") + m.name);
    std::vector<std::string> host_options;
    if (m.rewrap)
        host_options.push_back("--rewrap");
    const auto screens = play_recorded(movie_file(m), folder / "record", host_options);
    // A screen at each frame's key test, one at the final wait, one as the mode changes.
    ASSERT_EQ(screens.size(), stored.size() + 2);
    expect_same(fc::checksums_of(
                    fc::player_frames(screens, fc::movie_geometry(movie_file(m)), stored.size())),
                stored, "player");
}

TEST_P(frame_checksums, stored_frames_are_ffmpegs_decode)
{
    if (!program_available("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const fc::movie& m = GetParam();
    expect_same(fc::checksums_of(fc::ffmpeg_frames(m, movie_file(m))),
                fc::read_file(checksum_file(m)), "ffmpeg");
}

INSTANTIATE_TEST_SUITE_P(movies, frame_checksums, testing::ValuesIn(fc::movies()),
                         [](const testing::TestParamInfo<fc::movie>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
