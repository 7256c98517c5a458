// The real binary playing a movie's sound in real time on SDL's disk audio driver, which
// writes what the device plays to a file at a real device's pace.
#include <gtest/gtest.h>

#include <algorithm>

#include "child_process.h"
#include "front_movies.h"
#include "test_files.h"

namespace {

TEST(sound_device, plays_every_sound_byte_of_the_movie_in_order)
{
    const front_movies::built_movie built = front_movies::picture_movie(64, 48, 30, 15, true);
    const std::filesystem::path folder = scratch_folder("sound-device");
    write_bytes(folder / "movie.avi", avi_writer::to_bytes(built.movie));
    const std::filesystem::path played_file = folder / "played.raw";
    background_process player(
        {TRELUMO_BINARY, "--video=none", "--audio=device", (folder / "movie.avi").string()},
        {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", played_file.string()}},
        (folder / "stdout").string(), (folder / "stderr").string());
    ASSERT_EQ(player.wait(60), std::optional<int>(0)) << read_text(folder / "stderr");
    EXPECT_EQ(read_text(folder / "stderr"), "");

    std::vector<uint8_t> played = read_bytes(played_file);
    // The device plays silence (80h) before the first block and whenever the card idles.
    played.erase(std::remove(played.begin(), played.end(), uint8_t{0x80}), played.end());
    ASSERT_FALSE(built.sound.empty());
    EXPECT_NE(std::search(played.begin(), played.end(), built.sound.begin(), built.sound.end()),
              played.end())
        << played.size() << " bytes played besides silence, " << built.sound.size()
        << " in the movie";
}

}  // namespace
