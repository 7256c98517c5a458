// Frame pacing against a slow drive: disk mode seeks over late frames, CD-ROM mode reads
// them, -fast drops nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "png_file.h"
#include "test_movies.h"

namespace {

using namespace test_movies;
namespace mm = avi_writer;

constexpr int frame_count = 20;

// Frame k is a screen filled with index k + 1, so a screen tells which frame it shows.
mm::movie numbered_frames()
{
    mm::movie m = palette_movie(320, 200, 0);
    m.micro_sec_per_frame = 66666;
    for (int k = 0; k < frame_count; ++k) {
        mm::record r;
        r.chunks.push_back(mm::data_chunk(
            0, "db", mm::encode_dib8(mm::indexed_picture(320, 200, static_cast<uint8_t>(k + 1)))));
        m.records.push_back(std::move(r));
    }
    return m;
}

struct paced_run {
    std::set<int> frames_drawn;
    long time_ms = 0;
};

paced_run play(const std::string& name, const std::vector<std::string>& options)
{
    static const std::string path = write_movie("paced", numbered_frames()).string();
    const auto folder = scratch_folder(name);
    player_options run_options;
    run_options.arguments = {"--record=" + folder.string(), "--drive-rate=150",
                             "--keys=enter@100000", path};
    run_options.arguments.insert(run_options.arguments.end(), options.begin(), options.end());
    const player_run run = run_player(run_options);
    EXPECT_EQ(run.exit_code, 0) << run.standard_error;

    paced_run result;
    std::ifstream rows(folder / "screens.tsv");
    std::string line;
    std::getline(rows, line);
    while (std::getline(rows, line)) {
        const std::string file = line.substr(line.rfind('\t') + 1);
        const indexed_png screen = read_indexed_png(folder / file);
        if (screen.pixels[100 * 320 + 160] != 0)
            result.frames_drawn.insert(screen.pixels[100 * 320 + 160]);
    }
    result.time_ms = std::stol(read_key_values(folder / "machine.txt").at("time_ms"));
    return result;
}

TEST(pacing_on_a_slow_drive, disk_skips_cdrom_reads_fast_draws_all)
{
    // At 150 KiB/s a 64,000-byte frame takes 417 ms to read, six frame periods.
    const long read_all_ms = frame_count * 64000L * 1000 / (150 * 1024);

    const paced_run fast = play("fast", {"-fast"});
    EXPECT_EQ(fast.frames_drawn.size(), static_cast<size_t>(frame_count));
    EXPECT_GE(fast.time_ms, read_all_ms);

    // Disk: a late frame costs a seek, not a read, so the player catches up and draws
    // every few frames.
    const paced_run disk = play("disk", {"-disk"});
    EXPECT_TRUE(disk.frames_drawn.count(1));
    EXPECT_GT(disk.frames_drawn.size(), 2u);
    EXPECT_LT(disk.frames_drawn.size(), static_cast<size_t>(frame_count) / 2);
    EXPECT_LT(disk.time_ms, read_all_ms / 2);

    // CD-ROM: every frame is read, so the schedule never catches up: only the first is drawn.
    const paced_run cdrom = play("cdrom", {"-cdrom"});
    EXPECT_EQ(cdrom.frames_drawn, (std::set<int>{1}));
    EXPECT_GE(cdrom.time_ms, read_all_ms);

    // The host's CD-ROM drive check gives the same reading without the option.
    const paced_run detected = play("detected", {});
    EXPECT_EQ(detected.frames_drawn, disk.frames_drawn);
}

TEST(pacing_on_a_slow_drive, drive_check_chooses_cdrom_mode)
{
    static const std::string path = write_movie("paced-drive", numbered_frames()).string();
    const auto folder = scratch_folder("paced-drive-out");
    player_options options;
    options.arguments = {"--record=" + folder.string(), "--drive-rate=150", "--cdrom=C",
                         "--keys=enter@100000", path};
    const player_run run = run_player(options);
    EXPECT_EQ(run.exit_code, 0);
    const long read_all_ms = frame_count * 64000L * 1000 / (150 * 1024);
    EXPECT_GE(std::stol(read_key_values(folder / "machine.txt").at("time_ms")), read_all_ms);
}

}  // namespace
