// When the sound starts and which pictures it lets through, recorded in simulated time. The
// expectations follow the player's rules: the first block starts at the hand-over that first
// finds bytes in its half (after F chunks, or a whole half if that is fewer; a half of empty
// chunks starts nothing but ends the priming), the hand-over goes on at once when no block
// has been started yet, every frame that the clock finds within two periods is shown, and
// a movie with one sound track plays every 'wb' chunk while one with several plays the
// first track's.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "avi_writer/sound.h"
#include "played_sound.h"
#include "riff_test_reader.h"
#include "test_movies.h"
#include "wav_file.h"

namespace {

using namespace test_movies;
namespace fs = std::filesystem;
namespace mm = avi_writer;

struct screen_row {
    int time_ms = 0;
    std::vector<uint8_t> picture;
};

std::vector<screen_row> captures(const fs::path& folder)
{
    std::ifstream rows(folder / "screens.tsv");
    std::string line;
    std::getline(rows, line);
    std::vector<screen_row> out;
    while (std::getline(rows, line)) {
        std::istringstream fields(line);
        std::string index, time, mode, file;
        fields >> index >> time >> mode >> file;
        out.push_back({std::stoi(time), read_bytes(folder / file)});
    }
    return out;
}

std::vector<std::vector<uint8_t>> distinct(const std::vector<screen_row>& rows)
{
    std::vector<std::vector<uint8_t>> pictures;
    for (const screen_row& r : rows)
        if (pictures.empty() || pictures.back() != r.picture)
            pictures.push_back(r.picture);
    return pictures;
}

// A data chunk as the walk meets it, in file order.
struct data_chunk {
    std::string id;
    size_t size = 0;
    size_t end = 0;  // offset after its body and pad byte
    std::vector<uint8_t> body;
    bool is_video() const { return id.compare(2, 2, "db") == 0 || id.compare(2, 2, "dc") == 0; }
    bool is_sound() const { return id.compare(2, 2, "wb") == 0; }
};

void collect(const riff_test::parsed_chunk& list, std::vector<data_chunk>& out)
{
    for (const riff_test::parsed_chunk& c : list.children) {
        if (c.is_list())
            collect(c, out);
        else if (c.id.size() == 4)
            out.push_back({c.id, c.size, c.offset + 8 + c.size + c.size % 2, c.body});
    }
}

// The audio streams' suggested buffer size S and initial frames F, in header order.
struct sound_header {
    uint32_t suggested = 0;
    uint32_t initial_frames = 0;
};

std::vector<sound_header> sound_headers(const riff_test::parsed_chunk& root)
{
    std::vector<sound_header> out;
    const riff_test::parsed_chunk* hdrl = root.child("hdrl");
    for (const riff_test::parsed_chunk& strl : hdrl->children) {
        const riff_test::parsed_chunk* strh = strl.is_list() ? strl.child("strh") : nullptr;
        if (strh != nullptr && riff_test::text4(strh->body, 0) == "auds")
            out.push_back({riff_test::le32(strh->body, 36), riff_test::le32(strh->body, 16)});
    }
    return out;
}

// The index, among the served 'wb' chunks, of the one whose hand-over starts the first
// block: the threshold is F, or a whole half if that holds fewer chunks; each hand-over
// makes the threshold a whole half; a half of empty chunks starts nothing.
size_t starting_chunk(const std::vector<size_t>& sizes, sound_header h)
{
    uint32_t bytes = 3 * h.suggested * h.initial_frames;
    uint32_t whole_half = 3 * h.initial_frames;
    while (bytes >= 60000) {
        bytes -= h.suggested;
        --whole_half;
    }
    uint32_t threshold = std::min(h.initial_frames, whole_half);
    size_t chunks = 0, held = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        ++chunks;
        held += sizes[i];
        if (chunks == threshold) {
            threshold = whole_half;
            if (held != 0)
                return i;
            chunks = 0;
        }
    }
    return sizes.size();
}

struct start_case {
    const char* name;
    int fps;
    int frames;
    uint32_t width, height;
    std::function<void(mm::movie&)> change;  // after the sound is added
    std::vector<std::string> host_options;
    std::map<std::string, std::string> environment;
    bool two_tracks = false;
    bool sound_plays = true;
    uint32_t drive_rate_kib = 0;  // with -cdrom
};

mm::movie make_case_movie(const start_case& c)
{
    mm::movie m = palette_movie(c.width, c.height, c.frames);
    m.micro_sec_per_frame = static_cast<uint32_t>(1'000'000 / c.fps);
    const double seconds = double(c.frames) / c.fps;
    mm::add_sound(m, mm::tones(seconds, 22050, 1),
                  {mm::usual_initial_frames(m.micro_sec_per_frame), 0});
    if (c.two_tracks) {
        mm::sound second;
        second.samples_per_sec = 22050;
        second.samples = mm::bytes(size_t(seconds * 22050), 0x40);
        mm::add_sound(m, second, {mm::usual_initial_frames(m.micro_sec_per_frame), 0});
    }
    if (c.change)
        c.change(m);
    return m;
}

// Every 'wb' chunk of the movie renumbered as stream 00's, as some writers number them;
// the stream headers keep the sizes they had.
void number_sound_as_stream_0(mm::movie& m)
{
    const mm::stream_header video = mm::movie_stream_header(m, 0);
    const mm::stream_header sound = mm::movie_stream_header(m, 1);
    m.streams[0].edit_strh = [video](mm::stream_header& h) { h = video; };
    m.streams[1].edit_strh = [sound](mm::stream_header& h) { h = sound; };
    for (mm::record& r : m.records)
        for (mm::node& n : r.chunks)
            if (n.id.code[2] == 'w' && n.id.code[3] == 'b')
                n.id = mm::data_id(0, "wb");
}

// The movie's first F sound chunks, its lead ahead of the picture, emptied.
void empty_the_lead(mm::movie& m)
{
    for (mm::record& r : m.records) {
        bool video = false;
        for (mm::node& n : r.chunks)
            video = video || (n.id.code[2] == 'd' && n.id.code[3] == 'b');
        if (video)
            return;
        for (mm::node& n : r.chunks)
            n.body.clear();
    }
}

// Records the case paced and with -fast and checks it against the rules above.
void check(const start_case& c)
{
    const fs::path movie = write_movie("sound-start", make_case_movie(c));
    auto record = [&](const std::string& name, const std::vector<std::string>& extra) {
        const fs::path folder = scratch_folder(name);
        player_options options;
        options.arguments = {"--record=" + folder.string(), "--keys=enter@100000"};
        options.arguments.insert(options.arguments.end(), c.host_options.begin(),
                                 c.host_options.end());
        if (c.drive_rate_kib != 0)
            options.arguments.push_back("--drive-rate=" + std::to_string(c.drive_rate_kib));
        options.arguments.push_back(movie.string());
        options.arguments.insert(options.arguments.end(), extra.begin(), extra.end());
        options.environment = c.environment;
        if (c.environment.empty())
            options.unset_environment = {"BLASTER"};
        const player_run run = run_player(options);
        EXPECT_EQ(run.exit_code, 0) << run.standard_output << run.standard_error;
        return folder;
    };
    const std::vector<std::string> mode =
        c.drive_rate_kib != 0 ? std::vector<std::string>{"-cdrom"} : std::vector<std::string>{};
    std::vector<std::string> fast_mode = mode;
    fast_mode.push_back("-fast");
    const fs::path paced = record("sound-start-paced", mode);
    const fs::path fast = record("sound-start-fast", fast_mode);

    const riff_test::parsed_file parsed = riff_test::parse(read_bytes(movie));
    std::vector<data_chunk> chunks;
    collect(parsed.root, chunks);
    std::vector<size_t> video;  // indexes into chunks
    std::vector<size_t> sound;
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].is_video())
            video.push_back(i);
        // With two tracks only the first one's chunks are served.
        if (chunks[i].is_sound() && (!c.two_tracks || chunks[i].id.compare(0, 2, "01") == 0))
            sound.push_back(i);
    }

    // The pictures: with a drive of no cost every frame is due when it is read; with a
    // slow one the clock at each frame's pacing is its bytes read plus the waits.
    const std::vector<screen_row> shown = captures(paced);
    const auto every_frame = distinct(captures(fast));
    ASSERT_EQ(every_frame.size(), video.size() + 1) << "the cleared screen and each frame";
    std::vector<std::vector<uint8_t>> expected = {every_frame[0], every_frame[1]};
    if (c.drive_rate_kib == 0) {
        expected = every_frame;
    } else {
        const double period = 1000.0 / c.fps;
        const int period_ms = int(period);
        const double bytes_per_ms = c.drive_rate_kib * 1024 / 1000.0;
        double waited = 0;
        auto clock_at = [&](size_t k) {
            return int(std::floor((chunks[video[k]].end / bytes_per_ms + waited) / 10)) * 10;
        };
        int next_due = clock_at(0) + period_ms;
        for (size_t k = 1; k < video.size(); ++k) {
            const int now = clock_at(k);
            if (now - next_due > 2 * period_ms) {
                next_due += period_ms;
                continue;
            }
            if (next_due - now > 10)
                waited += next_due - now;
            next_due += period_ms;
            expected.push_back(every_frame[k + 1]);
        }
    }
    EXPECT_EQ(distinct(shown).size(), expected.size());
    EXPECT_TRUE(distinct(shown) == expected) << "other pictures than the rules show";

    std::vector<uint8_t> track;
    for (size_t i : sound)
        track.insert(track.end(), chunks[i].body.begin(), chunks[i].body.end());
    const auto machine = read_key_values(paced / "machine.txt");
    EXPECT_EQ(machine.at("pic_masks"), machine.at("pic_masks_boot"));
    EXPECT_EQ(machine.at("vectors_changed"), "none");
    if (!c.sound_plays) {
        EXPECT_EQ(machine.at("audio_bytes"), "0");
        return;
    }
    EXPECT_EQ(machine.at("audio_bytes"), std::to_string(track.size()));
    ASSERT_TRUE(fs::exists(paced / "audio.wav"));
    const wave_file wave = read_wave(paced / "audio.wav");
    const size_t lead = played_sound::sound_start(wave.data, track);
    ASSERT_NE(lead, std::string::npos) << "audio.wav is not silence, the track, silence: "
                                       << played_sound::first_difference(wave.data, track);

    // The hand-over that starts the first block comes as its chunk is read: before the
    // first picture, the drive's time for the bytes up to it; later, right before the
    // key test of the frame that follows it in its record.
    std::vector<size_t> sizes;
    for (size_t i : sound)
        sizes.push_back(chunks[i].size);
    const std::vector<sound_header> headers = sound_headers(parsed.root);
    ASSERT_FALSE(headers.empty());
    const size_t starter = starting_chunk(sizes, headers[0]);
    ASSERT_LT(starter, sound.size());
    const size_t at = sound[starter];
    double hand_over_ms = 0;
    double within_ms = 1.0;
    if (at < video[0]) {
        hand_over_ms =
            c.drive_rate_kib == 0 ? 0 : chunks[at].end * 1000.0 / (c.drive_rate_kib * 1024);
    } else {
        const size_t next_frame =
            size_t(std::upper_bound(video.begin(), video.end(), at) - video.begin());
        ASSERT_LT(next_frame, shown.size());
        hand_over_ms = shown[next_frame].time_ms;
        within_ms += 1.0;  // the capture's time is in whole milliseconds
    }
    const double first_byte_ms = lead * 1000.0 / (wave.rate * wave.channels);
    EXPECT_NEAR(first_byte_ms, hand_over_ms, within_ms) << "the first block starts late or early";
}

TEST(sound_start, the_first_block_starts_at_its_hand_over_and_every_due_picture_shows)
{
    const start_case cases[] = {
        {"30 fps", 30, 30, 32, 16, {}, {}, {}},
        {"60 fps", 60, 90, 32, 16, {}, {}, {}},
        {"a single-speed drive, -cdrom", 15, 20, 160, 100, {}, {}, {}, false, true, 150},
        {"the card on channel 3", 30, 30, 32, 16, {}, {"--card=A220 I5 D3"}, {}},
        {"the card on line 2", 30, 30, 32, 16, {}, {"--card=A220 I2 D1"}, {}},
        {"one track numbered 00wb", 30, 30, 32, 16, number_sound_as_stream_0, {}, {}},
        {"two tracks: the first plays", 30, 30, 32, 16, {}, {}, {}, true},
        {"the lead's chunks empty", 15, 60, 32, 16, empty_the_lead, {}, {}},
        // Told channel 1 while the card listens on 3: no byte is taken, the sound is lost,
        // and only the end waits on the block that never moves.
        {"the card on another channel than BLASTER says",
         30,
         30,
         32,
         16,
         {},
         {"--card=A220 I5 D3"},
         {{"BLASTER", "A220 I5 D1 T4"}},
         false,
         false},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

}  // namespace
