// Crafted files through the rewrap paths as a user runs them: `trelumo --rewrap -info`,
// `trelumo --rewrap --record` and `make_movie rewrap`, each in a child held to an address
// space limit. Each ends in time with its exit code (never an abort), and writes nothing but
// its own output: the child starts in an empty folder with HOME and TMPDIR beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <signal.h>
#include <unistd.h>

#include "avi_writer/movie.h"
#include "jpeg_files.h"
#include "run_player.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
namespace mm = avi_writer;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
constexpr bool sanitized = __has_feature(address_sanitizer);
#else
constexpr bool sanitized = false;
#endif

// The bounds the README states, with room for the binaries' own mappings (libraries, stacks,
// the virtual PC's memory). The sanitizers map terabytes of shadow: no limit under them.
constexpr unsigned long player_limit = 256ul << 20;
constexpr unsigned long tool_limit = 512ul << 20;
constexpr uint64_t zeros = 300ull << 20;

mm::bytes with_frames(uint32_t micro_sec_per_frame, int32_t height_sign,
                      std::optional<mm::audio_format> audio, int frames,
                      const std::function<size_t(int)>& frame_bytes)
{
    mm::video_format f;
    f.width = 16;
    f.height = 8;
    f.bit_count = 8;
    f.colours = mm::palette(16, {1, 2, 3});
    mm::movie m;
    m.micro_sec_per_frame = micro_sec_per_frame;
    m.layout = mm::data_layout::bare;
    m.streams.push_back(mm::video_stream(f));
    m.streams[0].edit_bitmap_header = [height_sign](mm::bitmap_info_header& h) {
        h.height *= height_sign;
    };
    if (audio)
        m.streams.push_back(mm::audio_stream(*audio));
    for (int n = 0; n < frames; ++n) {
        mm::record r;
        r.chunks.push_back(mm::data_chunk(0, "dc", mm::bytes(frame_bytes(n), uint8_t(40 + n))));
        if (audio)
            r.chunks.push_back(mm::data_chunk(1, "wb", mm::bytes(100, 0x80)));
        m.records.push_back(std::move(r));
    }
    return mm::to_bytes(m);
}

mm::audio_format mono(uint32_t rate)
{
    mm::audio_format a;
    a.samples_per_sec = rate;
    return a;
}

uint32_t le32_at(const mm::bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

void put_le32_at(mm::bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A 3-frame movie followed by 300 MB of zeros (a hole, so that it costs no disk): inside
// its 'movi' list, as 37 million empty chunks, or after its RIFF chunk.
void write_with_zeros(const fs::path& path, bool inside)
{
    mm::bytes file = with_frames(66667, 1, std::nullopt, 3, [](int) { return size_t(16 * 8); });
    if (inside) {
        const char movi[] = "movi";
        const size_t type_at =
            size_t(std::search(file.begin(), file.end(), movi, movi + 4) - file.begin());
        put_le32_at(file, type_at - 4, le32_at(file, type_at - 4) + uint32_t(zeros));
        put_le32_at(file, 4, le32_at(file, 4) + uint32_t(zeros));
        // idx1 after the movie's chunks would now lie inside the list: cut it off.
        file.resize(type_at + le32_at(file, type_at - 4) - uint32_t(zeros));
    }
    write_bytes(path, file);
    fs::resize_file(path, file.size() + zeros);
}

struct hostile_file {
    const char* name;
    std::function<void(const fs::path&)> write;
    int exit_code;  // of each of the three runs
};

const hostile_file hostile_files[] = {
    {"a top-down 8-bit movie with an empty frame",
     [](const fs::path& p) {
         write_bytes(p, with_frames(100000, -1, mono(11025), 4,
                                    [](int n) { return n == 2 ? size_t(0) : size_t(16 * 8); }));
     },
     0},
    {"a frame a microsecond and sound at 1 Hz",
     [](const fs::path& p) {
         write_bytes(p, with_frames(1, 1, mono(1), 3, [](int) { return size_t(16 * 8); }));
     },
     2},
    {"300 MB of empty chunks in the movie's data list",
     [](const fs::path& p) { write_with_zeros(p, true); }, 0},
    {"300 MB of zeros after the movie", [](const fs::path& p) { write_with_zeros(p, false); }, 0},
};

struct run_mode {
    const char* name;
    std::string program;
    std::function<std::vector<std::string>(const std::string& movie)> arguments;
    unsigned long limit;
};

std::vector<std::string> entries_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(hostile_files, end_in_time_with_their_exit_code_in_bounded_memory_writing_only_their_output)
{
    const run_mode modes[] = {
        {"trelumo --rewrap -info", TRELUMO_BINARY,
         [](const std::string& movie) {
             return std::vector<std::string>{"--video=none", "--audio=none", "--rewrap", movie,
                                             "-info"};
         },
         player_limit},
        {"trelumo --rewrap --record", TRELUMO_BINARY,
         [](const std::string& movie) {
             return std::vector<std::string>{"--record=record", "--rewrap", movie};
         },
         player_limit},
        {"make_movie rewrap", MAKE_MOVIE_BINARY,
         [](const std::string& movie) {
             return std::vector<std::string>{"rewrap", movie, "out.avi"};
         },
         tool_limit},
    };
    for (const hostile_file& file : hostile_files) {
        const fs::path folder = scratch_folder("hostile");
        const fs::path movie = folder / "movie.avi";
        file.write(movie);
        const auto written = fs::last_write_time(movie);
        for (const run_mode& mode : modes) {
            SCOPED_TRACE(std::string(file.name) + ", " + mode.name);
            const fs::path work = folder / "work", home = folder / "home";
            fs::remove_all(work);
            fs::remove_all(home);
            fs::create_directories(work);
            fs::create_directories(home);
            player_options options;
            options.arguments = mode.arguments(movie.string());
            options.environment = {{"HOME", home.string()}, {"TMPDIR", home.string()}};
            options.working_folder = work.string();
            options.address_space_limit = sanitized ? 0 : mode.limit;
            options.timeout_seconds = 30;
            const player_run run = run_program(mode.program, options);
            EXPECT_FALSE(run.timed_out);
            if (run.timed_out)
                continue;
            EXPECT_EQ(run.exit_code, file.exit_code) << run.standard_error;
            // The bounds the README states, on what was resident at the peak.
            if (!sanitized) {
                EXPECT_LT(run.peak_kib, (mode.program == MAKE_MOVIE_BINARY ? 256l : 64l) << 10);
            }
            EXPECT_EQ(entries_in(home), std::vector<std::string>{});
            std::vector<std::string> outputs = entries_in(work);
            outputs.erase(std::remove_if(outputs.begin(), outputs.end(),
                                         [](const std::string& name) {
                                             return name.rfind("record/", 0) == 0;
                                         }),
                          outputs.end());
            if (file.exit_code != 0)
                EXPECT_EQ(outputs, std::vector<std::string>{});
            else if (mode.program == MAKE_MOVIE_BINARY)
                EXPECT_EQ(outputs, std::vector<std::string>{"out.avi"});
            else if (options.arguments[0] == "--record=record")
                EXPECT_EQ(outputs, std::vector<std::string>{"record"});
            else
                EXPECT_EQ(outputs, std::vector<std::string>{});
            std::vector<std::string> beside;
            for (const auto& e : fs::directory_iterator(folder))
                beside.push_back(e.path().filename().string());
            std::sort(beside.begin(), beside.end());
            EXPECT_EQ(beside, (std::vector<std::string>{"home", "movie.avi", "work"}));
            EXPECT_EQ(fs::last_write_time(movie), written);
        }
    }
}

// Playing in real time, the copy made as the player reads it: SIGTERM ends the run at once
// with 128 + 15, past the empty frame as before it.
TEST(hostile_files, sigterm_ends_a_rewrapped_playback)
{
    const fs::path movie = scratch_folder("hostile-signal") / "movie.avi";
    write_bytes(movie, with_frames(100000, -1, mono(11025), 100,
                                   [](int n) { return n == 2 ? size_t(0) : size_t(16 * 8); }));
    player_options options;
    options.arguments = {"--video=none", "--audio=none", "--rewrap", movie.string()};
    options.send_signal = SIGTERM;
    options.signal_after_seconds = 1.5;
    options.timeout_seconds = 20;
    const player_run run = run_player(options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.standard_error;
}

// Inputs that would grow without end or whose header asks for more than the file holds:
// refused with a message, in a few megabytes.
TEST(hostile_files, make_movie_refuses_devices_and_headers_that_ask_for_more_than_the_file_holds)
{
    const fs::path folder = scratch_folder("hostile-inputs");
    const std::string picture = (folder / "claims-100-MB.ppm").string();
    const std::string header = "P6\n4096 4096\n65535\n";
    write_bytes(picture, std::vector<uint8_t>(header.begin(), header.end()));
    // 1,000 samples at 1 Hz: at 1000 frames a second, a million chunks of sound.
    const std::string slow_wav = (folder / "1-hz.wav").string();
    mm::bytes wav = {'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A', 'V',  'E', 'f', 'm', 't',
                     ' ', 16,  0,   0,   0, 1, 0,   1,   0,   1,   0,    0,   0,   1,   0,
                     0,   0,   1,   0,   8, 0, 'd', 'a', 't', 'a', 0xE8, 3,   0,   0};
    wav.resize(wav.size() + 1000, 0x80);
    put_le32_at(wav, 4, uint32_t(wav.size() - 8));
    write_bytes(slow_wav, wav);
    // A 16 x 16 JPEG file whose frame header claims 4096 x 4096: 48 MiB of pixels, 96 MiB
    // of coefficients for a progressive one, from a few hundred bytes of data.
    auto claims_4096 = [&](const char* name, bool progressive) {
        jpeg_fixture small;
        small.width = small.height = 16;
        small.samples.assign(16 * 16 * 3, 0x55);
        small.progressive = progressive;
        small.layout = jpeg_layout::ycbcr_444;
        std::vector<uint8_t> file = encode_jpeg(small);
        for (size_t at = 2; at + 9 < file.size(); ++at)
            if (file[at] == 0xFF && (file[at + 1] == 0xC0 || file[at + 1] == 0xC2)) {
                file[at + 5] = file[at + 7] = 0x10;
                file[at + 6] = file[at + 8] = 0x00;
                break;
            }
        const std::string path = (folder / name).string();
        write_bytes(path, file);
        return path;
    };
    struct input_case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const input_case cases[] = {
        {{"pictures", picture, "out.avi"}, "the picture data ends after 0 of 100663296 bytes"},
        {{"pictures", claims_4096("claims-4096.jpg", false), "out.avi"},
         "claims-4096.jpg': not a readable JPEG: Corrupt JPEG data"},
        {{"pictures", claims_4096("claims-4096-progressive.jpg", true), "out.avi"},
         "claims-4096-progressive.jpg': not a readable JPEG: "},
        {{"pictures", "/dev/zero", "out.avi"}, "'/dev/zero': a device, not a file"},
        {{"pattern", "--sound=/dev/zero", "out.avi"}, "'/dev/zero': a device, not a file"},
        {{"rewrap", "/dev/zero", "out.avi"}, "'/dev/zero': a device, not a file"},
        {{"pattern", "--fps=1000", "--sound=" + slow_wav, "out.avi"},
         "has 1 samples a second; from 1000 to 96000 are read"},
    };
    for (const input_case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        player_options options;
        options.arguments = c.arguments;
        options.working_folder = folder.string();
        // make_movie maps FFmpeg's libraries (some 200 MiB of address space, little of it
        // resident) when it is built with convert: the limit only stops a runaway, and the
        // bound is held on what was resident.
        options.address_space_limit = sanitized ? 0 : 1ul << 30;
        options.timeout_seconds = 30;
        const player_run run = run_program(MAKE_MOVIE_BINARY, options);
        EXPECT_EQ(run.exit_code, 2);
        if (!sanitized) {
            EXPECT_LT(run.peak_kib, 64l << 10) << "KiB resident at the peak";
        }
        EXPECT_NE(run.standard_error.find(c.message), std::string::npos) << run.standard_error;
        EXPECT_FALSE(fs::exists(folder / "out.avi"));
    }
    // A pipe is read to its end, up to the limit.
    put_le32_at(wav, 24, 8000);
    put_le32_at(wav, 28, 8000);
    player_options piped;
    piped.arguments = {"pattern", "--frames=3", "--sound=/dev/stdin", "out.avi"};
    piped.standard_input.assign(wav.begin(), wav.end());
    piped.working_folder = folder.string();
    piped.address_space_limit = sanitized ? 0 : 1ul << 30;
    const player_run run = run_program(MAKE_MOVIE_BINARY, piped);
    EXPECT_EQ(run.exit_code, 0) << run.standard_error;
    if (!sanitized) {
        EXPECT_LT(run.peak_kib, 64l << 10) << "KiB resident at the peak";
    }
    EXPECT_NE(run.standard_output.find("sound"), std::string::npos) << run.standard_output;
}

// Movies larger than the memory bound, made as users make them: pattern and pictures movies
// of some 110 MB (held whole, they took three times that), movies of 150 MB of sound from a
// WAV file and from a pipe, and a rewrap of 300 MB fed through a pipe (held whole, twice
// that). Each stays under make_movie's 256 MiB and leaves
// only its output behind.
TEST(hostile_files, make_movie_writes_movies_larger_than_its_memory_bound)
{
    if (sanitized)
        GTEST_SKIP() << "resident sizes under the sanitizers say nothing of the release build";
    const fs::path folder = scratch_folder("hostile-large");
    const fs::path input = folder / "input";
    fs::create_directories(input);
    // One 640 x 480 picture, 900 KiB of frame at 24 bits, named 120 times.
    const std::string header = "P6\n640 480\n255\n";
    std::vector<uint8_t> picture(header.begin(), header.end());
    for (size_t i = 0; i < 640 * 480 * 3; ++i)
        picture.push_back(uint8_t(i * 7 / 640));
    write_bytes(input / "picture.ppm", picture);
    write_with_zeros(input / "zeros.avi", false);
    // Some 13 minutes of 96 kHz stereo, 150 MB once made 8-bit: 300 MB of 16-bit samples
    // (held whole with their 8-bit copy, 450 MB) and the same length of 8-bit ones for a
    // pipe (held whole, twice over). The samples are a sparse file's zeros.
    auto write_long_wav = [&](const char* name, uint16_t bits) {
        constexpr uint32_t sound_bytes = 150'000'000;
        const uint32_t data = sound_bytes / 8 * bits;
        mm::bytes wav = {'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                         ' ', 16,  0,   0,   0, 1, 0,   2,   0,   0,   0,   0,   0,   0,   0,
                         0,   0,   0,   0,   0, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
        put_le32_at(wav, 4, uint32_t(wav.size() - 8 + data));
        put_le32_at(wav, 24, 96000);
        put_le32_at(wav, 28, 96000 * 2 * bits / 8);
        wav[32] = uint8_t(2 * bits / 8);
        wav[34] = uint8_t(bits);
        put_le32_at(wav, 40, data);
        write_bytes(input / name, wav);
        fs::resize_file(input / name, wav.size() + data);
        return (input / name).string();
    };
    const std::string long_wav = write_long_wav("long-16.wav", 16);
    const std::string long_8_bit_wav = write_long_wav("long-8.wav", 8);

    std::vector<std::string> pictures = {"pictures", "--depth=24", "--sound=tones"};
    pictures.insert(pictures.end(), 120, (input / "picture.ppm").string());
    pictures.push_back("out.avi");
    struct large_case {
        const char* name;
        std::string program;
        std::vector<std::string> arguments;
        uintmax_t least_output;
    };
    const large_case cases[] = {
        {"pattern",
         MAKE_MOVIE_BINARY,
         {"pattern", "--width=320", "--height=200", "--frames=1700", "--sound=tones", "out.avi"},
         100u << 20},
        {"pictures", MAKE_MOVIE_BINARY, pictures, 100u << 20},
        {"a long WAV file's sound",
         MAKE_MOVIE_BINARY,
         {"pattern", "--width=8", "--height=8", "--frames=100", "--sound=" + long_wav, "out.avi"},
         150'000'000},
        {"a long WAV file's sound from a pipe",
         "/bin/sh",
         {"-c",
          "cat \"$0\" | \"$1\" pattern --width=8 --height=8 --frames=100 --sound=/dev/stdin "
          "out.avi",
          long_8_bit_wav, MAKE_MOVIE_BINARY},
         150'000'000},
        {"rewrap from a pipe",
         "/bin/sh",
         {"-c", "cat \"$0\" | \"$1\" rewrap /dev/stdin out.avi", (input / "zeros.avi").string(),
          MAKE_MOVIE_BINARY},
         1},
    };
    for (const large_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path work = folder / "work", home = folder / "home";
        fs::remove_all(work);
        fs::remove_all(home);
        fs::create_directories(work);
        fs::create_directories(home);
        player_options options;
        options.arguments = c.arguments;
        options.environment = {{"HOME", home.string()}, {"TMPDIR", home.string()}};
        options.working_folder = work.string();
        options.address_space_limit = 1ul << 30;
        options.timeout_seconds = 60;
        const player_run run = run_program(c.program, options);
        EXPECT_EQ(run.exit_code, 0) << run.standard_error;
        EXPECT_LT(run.peak_kib, 256l << 10) << "KiB resident at the peak";
        EXPECT_EQ(entries_in(work), std::vector<std::string>{"out.avi"});
        EXPECT_EQ(entries_in(home), std::vector<std::string>{});
        if (fs::exists(work / "out.avi")) {
            EXPECT_GE(fs::file_size(work / "out.avi"), c.least_output);
        }
    }
}

// A write cut short, by a file-size limit or by a signal, leaves no file behind: the movie is
// written as OUT.partial, removed when the write fails or the signal comes.
TEST(hostile_files, make_movie_cut_short_leaves_no_file)
{
    struct cut_case {
        const char* name;
        unsigned long file_size_limit;
        int signal;
        int exit_code;
        const char* message;
    };
    const cut_case cases[] = {
        {"a file-size limit", 1ul << 20, 0, 1, "cannot write 'out.avi': File too large"},
        // Ended by the signal, as it would have been: no exit code.
        {"SIGTERM", 0, SIGTERM, -1, ""},
    };
    for (const cut_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = scratch_folder("hostile-cut");
        player_options options;
        // 900 MB of frames: some seconds of writing.
        options.arguments = {"pattern", "--width=320", "--height=200", "--frames=14000", "out.avi"};
        options.working_folder = folder.string();
        options.file_size_limit = c.file_size_limit;
        options.send_signal = c.signal;
        options.signal_after_seconds = c.signal ? 0.5 : 0;
        options.timeout_seconds = 60;
        const player_run run = run_program(MAKE_MOVIE_BINARY, options);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.standard_error;
        EXPECT_NE(run.standard_error.find(c.message), std::string::npos) << run.standard_error;
        EXPECT_EQ(entries_in(folder), std::vector<std::string>{});
    }
}

}  // namespace
