// Seeded random damage to one small movie per codec: every damaged movie must end as
// every run must.
#include <gtest/gtest.h>

#include <random>

#include "mutations.h"
#include "sweep_movies.h"
#include "sweep_report.h"
#include "sweep_run.h"
#include "test_files.h"

namespace {

constexpr int mutants_per_codec = 250;

class mutation_sweep : public testing::TestWithParam<sweep::codec_movie> {};

TEST_P(mutation_sweep, every_damaged_movie_ends_with_its_own_ending_and_the_machine_as_found)
{
    const sweep::codec_movie& which = GetParam();
    const avi_writer::bytes original = sweep::movie_for(which);
    const auto folder = scratch_folder(std::string("mutation-") + which.name);

    // The sweep starts from a movie that plays its frames and its sound.
    const auto intact = sweep::play_and_check(original, folder / "run");
    ASSERT_EQ(intact.fault, "");
    ASSERT_EQ(intact.exit_code, 0);
    ASSERT_GT(intact.audio_bytes, 0u);

    const auto fields = sweep::size_fields(original);
    // Fixed seeds, one a codec: a failure comes back on every run until it is fixed.
    std::mt19937 random(std::hash<std::string>{}(which.name) & 0xFFFFFFFF);
    sweep::sweep_report report(folder);
    for (int i = 0; i < mutants_per_codec; ++i) {
        const sweep::mutant m = sweep::mutate(original, fields, random);
        report.add("mutant " + std::to_string(i) + ": " + m.description, m.movie,
                   sweep::play_and_check(m.movie, folder / "run"));
    }
    RecordProperty("runs", report.runs());
    RecordProperty("longest_run_ms", static_cast<int>(report.longest_ms()));
    EXPECT_EQ(report.faults(), 0) << report.text();
}

INSTANTIATE_TEST_SUITE_P(codecs, mutation_sweep, testing::ValuesIn(sweep::codec_movies()),
                         [](const testing::TestParamInfo<sweep::codec_movie>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
