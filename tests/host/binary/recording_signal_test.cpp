// A recording in real time that a signal ends: the files it was still building go with it,
// and what it had finished stays.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "child_process.h"
#include "test_files.h"

namespace {

TEST(recording_signal, a_signal_that_ends_the_run_takes_the_partial_files_with_it)
{
    const std::filesystem::path dir = scratch_folder("recording-signal") / "rec";
    background_process player(
        {TRELUMO_BINARY, "--record=" + dir.string(), "--time=real", DEMO_MOVIE}, {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(dir / "audio.wav.partial") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(dir / "audio.wav.partial")) << "the sound never started";

    ASSERT_EQ(kill(player.pid(), SIGUSR1), 0);
    EXPECT_EQ(player.wait(20), std::optional<int>(-2)) << "it did not die by the signal";
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
    EXPECT_TRUE(std::filesystem::exists(dir / "screens.tsv"));
}

}  // namespace
