// A movie with sound cut at every byte offset: each cut must end as every run must.
#include <gtest/gtest.h>

#include "sweep_movies.h"
#include "sweep_report.h"
#include "sweep_run.h"
#include "test_files.h"

namespace {

// The offsets are shared out between this many test cases, which ctest runs in parallel.
constexpr int shards = 8;

// Built on first use and then shared, since both the test bodies and the generated test names need
// its size.
const avi_writer::bytes& movie_to_cut()
{
    static const avi_writer::bytes movie = sweep::movie_for({"msvc16", "msvc", 16});
    return movie;
}

class truncation_sweep : public testing::TestWithParam<int> {};

TEST_P(truncation_sweep, every_cut_ends_with_its_own_ending_and_the_machine_as_found)
{
    const avi_writer::bytes& whole = movie_to_cut();
    // Each shard's end is the next one's start, so rounding leaves no gap or overlap. For 1001
    // bytes, shard 0 takes cuts 0 to 124 and shard 7 takes 875 to 1000. Cut 0 is an empty file,
    // and the full length is left to the separate test below.
    const size_t first = whole.size() * GetParam() / shards;
    const size_t last = whole.size() * (GetParam() + 1) / shards;
    // Each shard needs a folder of its own: they may run in parallel, and play_and_check deletes
    // the run folder it is given.
    const auto folder = scratch_folder("truncation-" + std::to_string(GetParam()));
    sweep::sweep_report report(folder);
    for (size_t cut = first; cut < last; ++cut) {
        const avi_writer::bytes movie(whole.begin(), whole.begin() + static_cast<long>(cut));
        report.add("cut at " + std::to_string(cut), movie,
                   sweep::play_and_check(movie, folder / "run"));
    }
    RecordProperty("runs", report.runs());
    RecordProperty("longest_run_ms", static_cast<int>(report.longest_ms()));
    EXPECT_EQ(report.faults(), 0) << report.text();
}

INSTANTIATE_TEST_SUITE_P(offsets, truncation_sweep, testing::Range(0, shards),
                         [](const testing::TestParamInfo<int>& info) {
                             // The name shows the last cut included, hence the - 1 on the
                             // exclusive end.
                             const size_t size = movie_to_cut().size();
                             return "bytes_" + std::to_string(size * info.param / shards) + "_to_" +
                                    std::to_string(size * (info.param + 1) / shards - 1);
                         });

// Guards against a sweep that passes on a movie the player merely refuses: an error exit with a
// message also counts as no fault, so the exit code, sound and captures are checked here.
TEST(truncation_sweep, the_whole_movie_plays_its_frames_and_sound)
{
    const auto result = sweep::play_and_check(movie_to_cut(), scratch_folder("truncation-whole"));
    EXPECT_EQ(result.fault, "");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_GT(result.audio_bytes, 0u);
    EXPECT_GE(result.captures, 3u);
}

}  // namespace
