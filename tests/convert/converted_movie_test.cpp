// The conversion of a file ffmpeg makes, read as a player reads it: in pieces, skipping
// ahead and going back, it is always the same file; and the files it cannot convert are
// refused with FFmpeg's reason.
#include <gtest/gtest.h>

#include <fstream>

#include <dlfcn.h>

#include "convert/convert_module.h"
#include "convert/converted_movie.h"
#include "run_player.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

fs::path made_by_ffmpeg(const fs::path& movie, std::vector<std::string> inputs,
                        std::vector<std::string> encoders)
{
    player_options make;
    make.arguments = {"-hide_banner", "-loglevel", "error", "-y"};
    make.arguments.insert(make.arguments.end(), inputs.begin(), inputs.end());
    make.arguments.insert(make.arguments.end(), encoders.begin(), encoders.end());
    make.arguments.push_back(movie.string());
    EXPECT_EQ(run_program("ffmpeg", make).exit_code, 0);
    return movie;
}

const std::vector<std::string> picture_and_sound = {
    "-f", "lavfi", "-i", "testsrc2=size=192x144:rate=10",
    "-f", "lavfi", "-i", "sine=frequency=300:sample_rate=48000",
    "-t", "1.2"};

std::vector<uint8_t> read_range(convert::converted_movie& movie, uint64_t at, size_t count,
                                size_t piece)
{
    std::vector<uint8_t> out(count);
    size_t done = 0;
    while (done < count) {
        const size_t got =
            movie.read_at(at + done, out.data() + done, std::min(piece, count - done));
        if (got == 0)
            break;
        done += got;
    }
    out.resize(done);
    return out;
}

TEST(converted_movie, any_order_of_reads_gives_the_same_file)
{
    if (!program_available("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const fs::path source = made_by_ffmpeg(scratch_folder("reads") / "clip.mp4", picture_and_sound,
                                           {"-c:v", "libx264", "-c:a", "aac"});
    convert::converted_movie whole(source.string(), {});
    const convert::avi_layout& layout = whole.layout();
    EXPECT_EQ(layout.shape().frames, 12u);
    EXPECT_EQ(layout.shape().width, 320u);
    EXPECT_EQ(layout.shape().height, 200u);
    ASSERT_TRUE(layout.shape().sound);
    EXPECT_EQ(layout.shape().sound->channels, 1);
    const std::vector<uint8_t> file = read_range(whole, 0, whole.size(), 1 << 20);
    ASSERT_EQ(file.size(), whole.size());
    EXPECT_EQ(whole.failure(), "");

    // Small uneven pieces, as the player reads chunk headers and bodies.
    convert::converted_movie pieces(source.string(), {});
    EXPECT_TRUE(read_range(pieces, 0, file.size(), 4093) == file);

    // Skipping records (a late frame passed over), then going back to the start.
    convert::converted_movie jumps(source.string(), {});
    const auto part = [&](size_t r) {
        const uint64_t from = layout.record_start(r);
        return std::vector<uint8_t>(file.begin() + long(from),
                                    file.begin() + long(layout.record_start(r + 1)));
    };
    for (size_t r : {size_t(2), size_t(9), size_t(10), size_t(1), layout.records() - 1}) {
        SCOPED_TRACE(r);
        const uint64_t from = layout.record_start(r);
        EXPECT_TRUE(read_range(jumps, from, size_t(layout.record_start(r + 1) - from), 999) ==
                    part(r));
    }
}

// What trelumo --convert serves is what the module reads out: here in the pieces the
// player reads (a chunk header, then its body), against make_movie convert's file.
TEST(converted_movie, the_module_serves_make_movie_converts_file_byte_for_byte)
{
    if (!program_available("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const fs::path folder = scratch_folder("module-bytes");
    const fs::path source = made_by_ffmpeg(
        folder / "clip.webm", picture_and_sound,
        {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus"});
    player_options convert;
    convert.arguments = {"convert", source.string(), (folder / "written.avi").string()};
    ASSERT_EQ(run_program(MAKE_MOVIE_BINARY, convert).exit_code, 0);
    const std::vector<uint8_t> written = read_bytes(folder / "written.avi");

    void* module = dlopen(CONVERT_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto open = reinterpret_cast<decltype(&trelumo_open_converted_movie)>(
        dlsym(module, "trelumo_open_converted_movie"));
    ASSERT_NE(open, nullptr);
    convert_settings settings{22050, 0, -1};
    converted_movie_table table{};
    module_reason why{};
    ASSERT_TRUE(open(source.c_str(), &settings, sizeof settings, &table, sizeof table, &why))
        << why.text;
    ASSERT_EQ(table.size(table.self), written.size());
    std::vector<uint8_t> served(written.size());
    for (size_t at = 0; at < served.size();) {
        const size_t piece = std::min<size_t>(at % 2 ? 8 : 4096, served.size() - at);
        const size_t got = table.read_at(table.self, at, served.data() + at, piece);
        ASSERT_GT(got, 0u) << "at " << at;
        at += got;
    }
    EXPECT_EQ(table.failure(table.self, &why), 0);
    table.destroy(table.self);
    EXPECT_TRUE(served == written);
}

// A file cut short after it was opened: the movie ends where its pictures do, as a
// truncated file would, and says why.
TEST(converted_movie, a_source_cut_short_while_it_plays_ends_the_movie_there)
{
    if (!program_available("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const fs::path source =
        made_by_ffmpeg(scratch_folder("cut-short") / "clip.avi",
                       {"-f", "lavfi", "-i", "testsrc2=size=192x144:rate=10", "-t", "6"}, {});
    convert::converted_movie movie(source.string(), {});
    const uint64_t planned = movie.size();
    fs::resize_file(source, fs::file_size(source) / 3);
    const std::vector<uint8_t> file = read_range(movie, 0, size_t(planned), 1 << 16);
    EXPECT_LT(file.size(), planned / 2);
    EXPECT_GT(file.size(), movie.layout().record_start(0));
    EXPECT_NE(movie.failure().find("the file was cut short or changed"), std::string::npos)
        << movie.failure();
}

TEST(converted_movie, files_it_cannot_convert_are_refused_with_ffmpegs_reason)
{
    if (!program_available("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const fs::path folder = scratch_folder("refusals");
    std::ofstream(folder / "notes.txt") << "not a movie\n";
    made_by_ffmpeg(folder / "tone.wav", {"-f", "lavfi", "-i", "sine", "-t", "0.5"}, {});
    made_by_ffmpeg(folder / "clip.avi", picture_and_sound, {});
    struct refusal_case {
        fs::path file;
        std::optional<int> audio_stream;
        std::string reason;
    };
    const refusal_case cases[] = {
        {folder / "missing.mp4", {}, "No such file or directory"},
        {folder / "notes.txt", {}, "Invalid data found when processing input"},
        {folder / "tone.wav", {}, "it has no picture stream"},
        {folder / "clip.avi", 1, "it has no audio stream 1 (it has 1, numbered 0)"},
        {"/dev/zero", {}, "it is not a file that can be read again (a pipe or a device)"},
        {folder, {}, "it is a directory"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        convert::convert_options options;
        options.audio_stream = c.audio_stream;
        try {
            convert::converted_movie movie(c.file.string(), options);
            ADD_FAILURE() << "converted";
        } catch (const convert::convert_error& refused) {
            EXPECT_EQ(std::string(refused.what()), c.reason);
        }
    }
}

}  // namespace
