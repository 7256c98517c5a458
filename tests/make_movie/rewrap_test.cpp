// Rewrapping: files laid out as ffmpeg writes them (chunks bare in 'movi', an INFO list, an
// odml list, JUNK, OpenDML index chunks, an AVIX extension, top-down frames) come out as
// one 'rec ' list a frame with the sound re-cut and run ahead; bad input is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <numeric>

#include "avi_writer/dib.h"
#include "avi_writer/encoders/yvu9.h"
#include "avi_writer/movie.h"
#include "avi_writer/rewrap/rewrap.h"
#include "avi_writer/sound.h"
#include "riff_test_reader.h"
#include "test_files.h"

namespace mm = avi_writer;
using riff_test::le16;
using riff_test::le32;
using riff_test::parsed_chunk;

namespace {

// Both sides are multiples of 4, which the YVU9 cases need: luma takes 32 bytes and each chroma
// plane 32 / 16 = 2. At 24 bits a row is 24 bytes and a frame 96.
constexpr uint32_t width = 8, height = 4;
constexpr uint32_t period = 100000;  // 10 frames a second: 0.75 s is 8 frames

// Every pixel depends on its column, its row and n, so a frame with its rows turned over, or one
// out of order, compares unequal to the right one. Pixel (1, 2) of picture 3 is {23, 100, 21}. The
// last component wraps past 255 from n = 37 on, but the first still tells the pictures apart.
mm::rgb_picture picture(uint32_t n)
{
    mm::rgb_picture p(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            p.at(x, y) = {uint8_t(20 * x + n), uint8_t(50 * y), uint8_t(7 * n)};
    return p;
}

// A DIB's rows in the other order.
mm::bytes reversed_rows(const mm::bytes& frame, size_t stride)
{
    // The row count comes from the frame's size, so an empty frame gives an empty result, and
    // bytes beyond the last whole row would be dropped. The stride must not be 0.
    mm::bytes out;
    for (size_t row = frame.size() / stride; row-- > 0;)
        out.insert(out.end(), frame.begin() + long(row * stride),
                   frame.begin() + long((row + 1) * stride));
    return out;
}

// The samples of sound chunk k, distinct from every other chunk's.
mm::bytes samples(size_t k, size_t count) { return mm::bytes(count, uint8_t(0x40 + k)); }

// The video half of an input file: the format for its stream header, the height to store, and a
// source of frame data by frame number.
struct input_video {
    mm::video_format format;
    // Written over the height in the bitmap header; a negative value declares the rows top-down.
    // It is kept apart from format.height, which stays positive.
    int32_t bitmap_height;
    std::function<mm::bytes(uint32_t)> frame;  // as stored in the input
};

// encode_dib24 gives the bottom-up rows that the output is expected to hold. Turning them over
// here and storing a height of -4 makes an input that rewrap must turn back, so the tests can
// compare its frames with encode_dib24(picture(n)) directly.
input_video top_down_24()
{
    mm::video_format f;
    f.width = width;
    f.height = height;
    f.bit_count = 24;
    f.handler = mm::fourcc(0, 0, 0, 0);
    return {f, -int32_t(height), [](uint32_t n) {
                return reversed_rows(mm::encode_dib24(picture(n)), mm::dib_stride(width, 24));
            }};
}

// An ffmpeg-like file: the chunks bare in 'movi', sound in chunks of its own size, INFO and
// JUNK at the top, an odml list and JUNK in the header list, an 'ix00' index chunk and an
// idx1, then an AVIX extension with the last frame and sound.
mm::bytes ffmpeg_like(const input_video& video, size_t frames,
                      std::optional<mm::audio_format> sound_format,
                      std::vector<mm::bytes>& sound_chunks, size_t sound_chunk_bytes = 1500)
{
    // The caller must ask for at least one frame, since the last one goes into the extension
    // whatever the count. The sound chunks are also appended to sound_chunks in file order, the
    // extension's included, so that joining them gives the whole sound of the input. A vector that
    // already holds chunks just carries the numbering of the fill bytes on.
    mm::movie m;
    m.micro_sec_per_frame = period;
    m.layout = mm::data_layout::bare;
    mm::stream v = mm::video_stream(video.format);
    const int32_t bitmap_height = video.bitmap_height;
    // The hook holds its own copy of the height, so it does not depend on the caller's video
    // object.
    v.edit_bitmap_header = [bitmap_height](mm::bitmap_info_header& h) { h.height = bitmap_height; };
    v.extra_chunks.push_back(mm::junk(24));
    m.streams.push_back(std::move(v));
    if (sound_format)
        m.streams.push_back(mm::audio_stream(*sound_format));
    // The loop stops one frame early, as the last frame belongs to the extension. Writing the test
    // as n + 1 < frames avoids an unsigned wrap in frames - 1.
    for (size_t n = 0; n + 1 < frames; ++n) {
        mm::record r;
        r.chunks.push_back(mm::data_chunk(0, "dc", video.frame(uint32_t(n))));
        // The uneven spread means that the input's sound chunks do not line up with its frames, so
        // the sound has to be joined and cut again. Twelve frames give 10 chunks here: 0, 1, 2
        // repeated over frames 0 to 10.
        if (sound_format)
            for (size_t i = 0; i < n % 3; ++i) {  // 0, 1 or 2 sound chunks after each frame
                sound_chunks.push_back(samples(sound_chunks.size(), sound_chunk_bytes));
                r.chunks.push_back(mm::data_chunk(1, "wb", sound_chunks.back()));
            }
        m.records.push_back(std::move(r));
    }
    m.extras.push_back(
        {mm::place::hdrl_end, mm::list("odml", {mm::chunk("dmlh", mm::bytes(248, 0))})});
    m.extras.push_back({mm::place::hdrl_end, mm::junk(16)});
    m.extras.push_back(
        {mm::place::after_hdrl, mm::list("INFO", {mm::chunk("ISFT", {'L', 'a', 'v', 'f', 0})})});
    m.extras.push_back({mm::place::before_movi, mm::junk(100)});
    m.extras.push_back({mm::place::movi_end, mm::chunk("ix00", mm::bytes(32, 0))});
    mm::bytes file = mm::to_bytes(m);

    std::vector<mm::node> extension = {mm::data_chunk(0, "dc", video.frame(uint32_t(frames - 1)))};
    if (sound_format) {
        // An odd length, so a RIFF pad byte follows the chunk. If it were taken for sound, the
        // joined samples would be one byte too long.
        sound_chunks.push_back(samples(sound_chunks.size(), 501));
        extension.push_back(mm::data_chunk(1, "wb", sound_chunks.back()));
    }
    // The extension is a second RIFF chunk after the end of the first. A reader that stops at the
    // first one loses the last frame and the last 501 bytes of sound.
    mm::bytes avix = mm::to_bytes(mm::riff("AVIX", {mm::list("movi", std::move(extension))}));
    file.insert(file.end(), avix.begin(), avix.end());
    return file;
}

// A fault in the structure is recorded without stopping the test, and the tree is returned all the
// same. The message after << is evaluated when the check fails, so front() is not called on an
// empty list.
parsed_chunk parse_clean(const mm::bytes& data)
{
    riff_test::parsed_file file = riff_test::parse(data);
    EXPECT_TRUE(file.faults.empty()) << file.faults.front();
    return file.root;
}

// A missing chunk throws, which ends the test with the chunk's name instead of following a null
// pointer. The result refers into the parent's tree, so callers keep the root in a variable of
// their own.
const parsed_chunk& child(const parsed_chunk& parent, const std::string& name)
{
    const parsed_chunk* c = parent.child(name);
    if (!c)
        throw std::runtime_error("no " + name);
    return *c;
}

// Just the rate is set; the tests rely on the defaults being one channel of 8 bits, which makes a
// sample one byte and a frame's worth of sound 1102.5 bytes.
mm::audio_format mono_11025()
{
    mm::audio_format a;
    a.samples_per_sec = 11025;
    return a;
}

TEST(rewrap_structure, one_rec_list_a_frame_and_only_what_the_player_reads)
{
    std::vector<mm::bytes> sound_chunks;
    const mm::bytes input = ffmpeg_like(top_down_24(), 12, mono_11025(), sound_chunks);
    mm::rewrap_result result = mm::rewrap(input);
    EXPECT_EQ(result.frames, 12u);
    EXPECT_EQ(result.initial_frames, 8u);

    const parsed_chunk root = parse_clean(result.file);
    EXPECT_EQ(root.list_type, "AVI ");
    // INFO, JUNK and the AVIX extension must be gone, and its frame must have moved into the one
    // 'movi' list.
    EXPECT_EQ(root.child_names(), (std::vector<std::string>{"LIST:hdrl", "LIST:movi", "idx1"}));
    const parsed_chunk& hdrl = child(root, "hdrl");
    EXPECT_EQ(hdrl.child_names(), (std::vector<std::string>{"avih", "LIST:strl", "LIST:strl"}));
    // The stream's own JUNK, put there through extra_chunks, must not be carried over.
    EXPECT_EQ(hdrl.children[1].child_names(), (std::vector<std::string>{"strh", "strf"}));

    const auto& avih = child(hdrl, "avih").body;
    EXPECT_EQ(le32(avih, 0), period);
    EXPECT_EQ(le32(avih, 16), 12u);  // dwTotalFrames
    EXPECT_EQ(le32(avih, 24), 2u);   // dwStreams
    EXPECT_EQ(le32(avih, 32), width);
    EXPECT_EQ(le32(avih, 36), height);

    const auto& video_strf = hdrl.children[1].children[1].body;
    // Offset 8 of the bitmap header is its height, which the input stored as -4.
    EXPECT_EQ(int32_t(le32(video_strf, 8)), int32_t(height));  // made bottom-up

    // The lead's eight chunks in records of their own, then every record: the sound chunk
    // (while there is sound), then the one frame.
    const parsed_chunk& movi = child(root, "movi");
    mm::bytes sound_out;
    size_t largest_sound = 0;
    std::vector<size_t> sound_sizes;
    // ASSERT and not EXPECT, because the loop below takes the first eight records for the lead and
    // subtracts 8 from n to find the frame.
    ASSERT_EQ(movi.children.size(), 8u + 12u);
    for (size_t n = 0; n < movi.children.size(); ++n) {
        const parsed_chunk& rec = movi.children[n];
        ASSERT_EQ(rec.list_type, "rec ") << "record " << n;
        const std::vector<std::string> names = rec.child_names();
        ASSERT_FALSE(names.empty());
        if (n < 8) {
            EXPECT_EQ(names, (std::vector<std::string>{"01wb"})) << "record " << n;
        } else {
            // The input named its frames "00dc"; uncompressed ones must come out as "00db". The
            // frame has to be the last chunk of its record, behind any sound.
            ASSERT_EQ(names.back(), "00db") << "record " << n;
            EXPECT_EQ(rec.children.back().body, mm::encode_dib24(picture(uint32_t(n - 8))))
                << "frame " << n - 8;
            EXPECT_LE(names.size(), 2u) << "record " << n;
        }
        // Two chunks mean sound and a frame; a record of the lead has sound alone. Both put the
        // sound first, so child 0 is the piece to collect.
        if (names.size() == 2 || n < 8) {
            EXPECT_EQ(names[0], "01wb");
            sound_out.insert(sound_out.end(), rec.children[0].body.begin(),
                             rec.children[0].body.end());
            sound_sizes.push_back(rec.children[0].body.size());
            largest_sound = std::max(largest_sound, rec.children[0].body.size());
        }
    }

    const mm::bytes sound_in = std::accumulate(sound_chunks.begin(), sound_chunks.end(),
                                               mm::bytes(), [](mm::bytes all, const mm::bytes& b) {
                                                   all.insert(all.end(), b.begin(), b.end());
                                                   return all;
                                               });
    // Joining both sides first makes the check independent of where the chunks were cut, while
    // still catching a lost, repeated or misplaced byte.
    EXPECT_EQ(sound_out, sound_in);
    EXPECT_EQ(sound_sizes, mm::sound_chunk_sizes(sound_in.size(), 1, 11025, period, 0));
    // 11025 samples a second for 0.1 s is 1102.5 bytes, and the first chunk is rounded up.
    EXPECT_EQ(sound_sizes.at(0), 1103u);

    const auto& audio_strh = hdrl.children[2].children[0].body;
    EXPECT_EQ(riff_test::text4(audio_strh, 0), "auds");
    EXPECT_EQ(le32(audio_strh, 16), 8u);                                 // dwInitialFrames
    // The suggested buffer is the largest chunk rounded up to an even size, so 1103 bytes would
    // give 1104.
    EXPECT_EQ(le32(audio_strh, 36), largest_sound + largest_sound % 2);  // dwSuggestedBufferSize
}

// A frame of 0 bytes repeats the picture before it (the player draws what its buffer still
// holds): a top-down movie's empty frame stays empty, not a picture of zero rows.
TEST(rewrap_structure, an_empty_top_down_frame_stays_empty)
{
    // The original function is copied before video.frame is replaced. A lambda that called
    // video.frame itself would end up calling itself without end.
    input_video video = top_down_24();
    const auto whole = video.frame;
    video.frame = [whole](uint32_t n) { return n == 3 ? mm::bytes{} : whole(n); };
    std::vector<mm::bytes> no_sound;
    const mm::rewrap_result result = mm::rewrap(ffmpeg_like(video, 6, std::nullopt, no_sound));
    const parsed_chunk root = parse_clean(result.file);
    const parsed_chunk& movi = child(root, "movi");
    ASSERT_EQ(movi.children.size(), 6u);
    for (uint32_t n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(movi.children[n].child_names(), (std::vector<std::string>{"00db"}));
        EXPECT_EQ(movi.children[n].children[0].body,
                  n == 3 ? mm::bytes{} : mm::encode_dib24(picture(n)));
    }
    // An empty frame must not be treated as one that is too short and needs filling to its full
    // size.
    for (const std::string& note : result.notes)
        EXPECT_EQ(note.find("cut or filled"), std::string::npos) << note;
}

TEST(rewrap_structure, the_lead_can_be_given_and_is_kept_playable)
{
    std::vector<mm::bytes> chunks;
    const mm::bytes input = ffmpeg_like(top_down_24(), 6, mono_11025(), chunks);
    mm::rewrap_options options;
    options.initial_frames = 2;
    mm::rewrap_result given = mm::rewrap(input, options);
    EXPECT_EQ(given.initial_frames, 2u);
    const parsed_chunk root = parse_clean(given.file);
    // Child 2 of 'hdrl' is the sound stream, after avih and the video stream; offset 16 of its
    // strh is dwInitialFrames.
    EXPECT_EQ(le32(child(root, "hdrl").children[2].children[0].body, 16), 2u);

    // 44.1 kHz stereo at 10 frames a second, written in 8 bits: chunks of 8820 bytes, of which
    // six fit the 59999 bytes a player buffers before it starts the sound; the usual eight do not.
    mm::audio_format big;
    big.samples_per_sec = 44100;
    big.channels = 2;
    std::vector<mm::bytes> big_chunks;
    mm::rewrap_result shortened = mm::rewrap(ffmpeg_like(top_down_24(), 40, big, big_chunks, 6000));
    // Six chunks make 52920 bytes and a seventh would make 61740, over the 59999 limit. The input
    // has 234501 bytes of sound, so it is the limit and not a lack of sound that shortens the
    // lead.
    EXPECT_EQ(shortened.initial_frames, 6u);
    EXPECT_NE(
        std::find(shortened.notes.begin(), shortened.notes.end(),
                  "the sound's lead cut to 6 frames, so that it fits a player's sound buffer"),
        shortened.notes.end());

    // A lead asked for that a player cannot buffer is written, with a warning.
    options.initial_frames = 8;
    mm::rewrap_result too_long =
        mm::rewrap(ffmpeg_like(top_down_24(), 40, big, big_chunks, 6000), options);
    // Eight chunks are 70560 bytes, over the same limit, but a lead given in the options is kept
    // as it is. The emptiness check comes first because back() on an empty vector is undefined.
    EXPECT_EQ(too_long.initial_frames, 8u);
    ASSERT_FALSE(too_long.notes.empty());
    EXPECT_NE(too_long.notes.back().find("frames may be dropped"), std::string::npos)
        << too_long.notes.back();
}

TEST(rewrap_structure, palette_changes_stay_ahead_of_their_frame)
{
    mm::movie m;
    m.micro_sec_per_frame = period;
    m.layout = mm::data_layout::bare;
    mm::video_format f;
    f.width = 4;
    f.height = 2;
    f.bit_count = 8;
    f.handler = mm::fourcc(0, 0, 0, 0);
    f.colours = mm::cube_palette();
    m.streams.push_back(mm::video_stream(f));
    // Marks the 4 x 2 picture as top-down, so each 8-byte frame is stored with its top row first.
    m.streams[0].edit_bitmap_header = [](mm::bitmap_info_header& h) { h.height = -2; };
    mm::palette_change change;
    change.first = 16;
    change.entries = {{1, 2, 3}};
    for (uint8_t n = 0; n < 3; ++n) {
        mm::record r;
        // The change goes into the input just before frame 1, and so must share a record with that
        // frame, ahead of it. A record late or early would recolour the wrong picture.
        if (n == 1)
            r.chunks.push_back(mm::palette_change_chunk(0, change));
        r.chunks.push_back(mm::data_chunk(
            0, "dc",
            {n, n, n, n, uint8_t(n + 10), uint8_t(n + 10), uint8_t(n + 10), uint8_t(n + 10)}));
        m.records.push_back(std::move(r));
    }
    const parsed_chunk root = parse_clean(mm::rewrap(mm::to_bytes(m)).file);
    const parsed_chunk& hdrl = child(root, "hdrl");
    EXPECT_EQ(hdrl.children.size(), 2u);                                 // no sound stream
    // A 40-byte bitmap header followed by 256 colours of 4 bytes.
    EXPECT_EQ(child(hdrl.children[1], "strf").body.size(), 40u + 1024);  // the palette kept
    const parsed_chunk& movi = child(root, "movi");
    ASSERT_EQ(movi.children.size(), 3u);
    EXPECT_EQ(movi.children[1].child_names(), (std::vector<std::string>{"00pc", "00db"}));
    EXPECT_EQ(movi.children[1].children[0].body, mm::encode(change));
    // Top-down rows turned over: the second stored row comes first.
    EXPECT_EQ(movi.children[2].children[0].body, (mm::bytes{12, 12, 12, 12, 2, 2, 2, 2}));
}

// One kind of video: how the input describes and stores it, and the chunk id, handler and frame
// data that the output must have.
struct kind_case {
    const char* name;
    // A std::string with an explicit length, as some handlers contain zero bytes that would end a
    // C string early.
    std::string handler;
    uint32_t compression;
    uint16_t bit_count;
    int32_t bitmap_height;
    std::function<mm::bytes(uint32_t)> frame;  // as stored in the input
    const char* chunk_id;
    const char* handler_out;
    std::function<mm::bytes(uint32_t)> expected;  // as the output holds it
};

// Found by googletest through the parameter's type; without it a failure would print the raw bytes
// of the struct.
void PrintTo(const kind_case& c, std::ostream* os) { *os << c.name; }

mm::bytes yvu9_frame(uint32_t n) { return mm::encode_yvu9(picture(n)); }

// Exchanges the two chroma planes behind the luma. For 8 x 4 the luma is bytes 0 to 31, and bytes
// 32 and 33 trade places with 34 and 35. The rewrapped file must hold the planes in yvu9_frame's
// order again.
mm::bytes yuv9_frame(uint32_t n)
{
    mm::bytes f = yvu9_frame(n);
    const size_t luma = width * height, chroma = luma / 16;
    std::swap_ranges(f.begin() + luma, f.begin() + luma + chroma, f.begin() + luma + chroma);
    return f;
}

// Not a valid frame of any codec: the compressed cases check that the data passes through unread.
// Its odd length needs a pad byte in the file, which must not become part of the body, and its
// first byte tells the frames apart.
mm::bytes opaque_frame(uint32_t n) { return {uint8_t(n), 1, 2, 3, 4}; }

class rewrap_kinds : public testing::TestWithParam<kind_case> {};

TEST_P(rewrap_kinds, frames_get_the_chunk_type_and_handler_the_player_reads)
{
    const kind_case& c = GetParam();
    input_video video;
    video.format.width = width;
    video.format.height = height;
    video.format.bit_count = c.bit_count;
    video.format.compression = c.compression;
    video.format.handler = mm::fourcc::from_text(c.handler);
    video.bitmap_height = c.bitmap_height;
    video.frame = c.frame;
    std::vector<mm::bytes> no_sound;
    const parsed_chunk root =
        parse_clean(mm::rewrap(ffmpeg_like(video, 3, std::nullopt, no_sound)).file);
    // The one stream of the file, as these inputs have no sound. For the same reason there is no
    // lead, and each of the three records holds a single chunk.
    const parsed_chunk& strl = child(child(root, "hdrl"), "strl");
    EXPECT_EQ(riff_test::text4(child(strl, "strh").body, 4), c.handler_out);
    EXPECT_GT(int32_t(le32(child(strl, "strf").body, 8)), 0);
    const parsed_chunk& movi = child(root, "movi");
    ASSERT_EQ(movi.children.size(), 3u);
    for (uint32_t n = 0; n < 3; ++n) {
        ASSERT_EQ(movi.children[n].child_names(), (std::vector<std::string>{c.chunk_id}))
            << "frame " << n;
        EXPECT_EQ(movi.children[n].children[0].body, c.expected(n)) << "frame " << n;
    }
}

const uint32_t cram = mm::fourcc("CRAM").value();

// Uncompressed frames go out as "db" with the handler "DIB ", YVU9 as "rt", and the other
// compressed kinds as "dc". Handlers that differ for the same format are made uniform: "YUV9"
// becomes "YVU9", the numeric tag 1 becomes "RLE " and "cram" becomes "MSVC". The names at the end
// become part of the test names, so they must be letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, rewrap_kinds,
    testing::Values(kind_case{"top_down_24", std::string("\0\0\0\0", 4), 0, 24, -int32_t(height),
                              top_down_24().frame, "00db", "DIB ",
                              [](uint32_t n) { return mm::encode_dib24(picture(n)); }},
                    kind_case{"bottom_up_16", "DIB ", 0, 16, int32_t(height),
                              [](uint32_t n) { return mm::encode_dib16(picture(n)); }, "00db",
                              "DIB ", [](uint32_t n) { return mm::encode_dib16(picture(n)); }},
                    kind_case{"yvu9", "YVU9", mm::fourcc("YVU9").value(), 9, int32_t(height),
                              yvu9_frame, "00rt", "YVU9", yvu9_frame},
                    kind_case{"yuv9_planes_swapped", "YUV9", mm::fourcc("YUV9").value(), 9,
                              int32_t(height), yuv9_frame, "00rt", "YVU9", yvu9_frame},
                    kind_case{"rle8_tag_1", std::string("\1\0\0\0", 4), 1, 8, int32_t(height),
                              opaque_frame, "00dc", "RLE ", opaque_frame},
                    kind_case{"cram", "cram", cram, 16, int32_t(height), opaque_frame, "00dc",
                              "MSVC", opaque_frame},
                    kind_case{"cinepak", "cvid", mm::fourcc("cvid").value(), 24, int32_t(height),
                              opaque_frame, "00dc", "cvid", opaque_frame}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(rewrap_sound, sixteen_bit_samples_become_eight_bit)
{
    mm::movie m;
    m.micro_sec_per_frame = period;
    m.layout = mm::data_layout::bare;
    mm::video_format f;
    f.width = 4;
    f.height = 4;
    f.bit_count = 16;
    m.streams.push_back(mm::video_stream(f));
    mm::audio_format a;
    a.bits_per_sample = 16;
    a.channels = 2;
    a.samples_per_sec = 8000;
    m.streams.push_back(mm::audio_stream(a));
    mm::record r;
    r.chunks.push_back(mm::data_chunk(0, "dc", mm::bytes(32, 0)));
    // -32768, 32767, 0, -1 as little-endian words.
    r.chunks.push_back(mm::data_chunk(1, "wb", {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00, 0xFF, 0xFF}));
    m.records.push_back(r);
    mm::rewrap_result result = mm::rewrap(mm::to_bytes(m));
    const parsed_chunk root = parse_clean(result.file);
    const parsed_chunk& rec = child(root, "movi").children.at(0);
    // Each sample keeps its high byte, shifted from signed to unsigned by adding 0x80: 0x8000
    // gives 0x00, 0x7FFF gives 0xFF, 0x0000 gives 0x80 and 0xFFFF gives 0x7F. The low byte is
    // dropped, so -1 lands one step below silence. The sound is child 0, ahead of the frame.
    EXPECT_EQ(rec.children.at(0).body, (mm::bytes{0x00, 0xFF, 0x80, 0x7F}));
    const auto& audio_strf = child(child(root, "hdrl").children.at(2), "strf").body;
    EXPECT_EQ(le16(audio_strf, 2), 2u);
    EXPECT_EQ(le16(audio_strf, 14), 8u);
    EXPECT_EQ(le16(audio_strf, 12), 2u);  // nBlockAlign: a byte a channel
    EXPECT_FALSE(result.notes.empty());
}

// The header declares a sound stream, but no "wb" chunk follows. The output must drop the stream
// from both the header list and the stream count in avih, and say so in a note.
TEST(rewrap_sound, a_sound_stream_without_samples_is_left_out)
{
    std::vector<mm::bytes> chunks;
    mm::movie m;
    mm::video_format f;
    f.width = 4;
    f.height = 4;
    f.bit_count = 16;
    m.streams.push_back(mm::video_stream(f));
    m.streams.push_back(mm::audio_stream(mono_11025()));
    mm::record r;
    r.chunks.push_back(mm::data_chunk(0, "db", mm::bytes(32, 0)));
    m.records.push_back(r);
    mm::rewrap_result result = mm::rewrap(mm::to_bytes(m));
    const parsed_chunk root = parse_clean(result.file);
    EXPECT_EQ(child(root, "hdrl").children.size(), 2u);  // avih and the video stream
    EXPECT_EQ(le32(child(child(root, "hdrl"), "avih").body, 24), 1u);
    EXPECT_EQ(result.sound_bytes, 0u);
    EXPECT_FALSE(result.notes.empty());
}

TEST(rewrap_input, a_file_cut_short_keeps_what_it_holds)
{
    std::vector<mm::bytes> chunks;
    mm::bytes input = ffmpeg_like(top_down_24(), 6, mono_11025(), chunks);
    // Cut inside the fourth frame of the first 'movi' list: three whole frames remain.
    const mm::bytes whole = input;
    // Finds the chunk by its id in the raw bytes. The index with the same ids lies behind the
    // 'movi' list, so the first four hits are the frames themselves.
    size_t fourth = 0;
    for (size_t at = 0, seen = 0; at + 4 <= whole.size(); ++at)
        if (riff_test::text4(whole, at) == "00dc" && ++seen == 4) {
            fourth = at;
            break;
        }
    ASSERT_GT(fourth, 0u);
    // Keeps the 8-byte chunk header and 12 of the frame's 96 bytes. The sizes in the enclosing
    // headers still claim the full length, so the reader has to stop at the end of the data. The
    // index and the extension are cut away too.
    input.resize(fourth + 20);
    mm::rewrap_result result = mm::rewrap(input);
    EXPECT_EQ(result.frames, 4u);  // the fourth, cut, frame as far as it goes, filled to size
    EXPECT_FALSE(result.notes.empty());
    parse_clean(result.file);
}

// The movies are built from one another so that each has the one fault its case names. A copy
// takes over the edit hooks, and assigning a new hook replaces the old: surround loses the 0x55
// format tag and keeps the default one, with 6 channels.
TEST(rewrap_input, refuses_files_that_hold_no_playable_movie)
{
    mm::movie no_video;
    no_video.streams.push_back(mm::audio_stream(mono_11025()));
    mm::movie mp3 = no_video;
    mm::video_format f;
    f.width = 4;
    f.height = 4;
    f.bit_count = 16;
    mp3.streams.insert(mp3.streams.begin(), mm::video_stream(f));
    mp3.streams[1].edit_wave_format = [](mm::pcm_wave_format& w) { w.format_tag = 0x55; };
    mm::movie surround = mp3;
    surround.streams[1].edit_wave_format = [](mm::pcm_wave_format& w) { w.channels = 6; };
    // Built by hand to have a video stream but no frame list. Its zeroed strf also describes a
    // picture of no size, yet the missing 'movi' list is what must be reported.
    mm::bytes without_movi = mm::to_bytes(mm::riff(
        "AVI ",
        {mm::list("hdrl", {mm::chunk("avih", mm::bytes(56, 0)),
                           mm::list("strl", {mm::chunk("strh", mm::bytes{'v', 'i', 'd', 's'}),
                                             mm::chunk("strf", mm::bytes(40, 0))})})}));

    struct bad_case {
        const char* name;
        mm::bytes file;
        const char* message;
    };
    // The sound stream is removed first; otherwise its format would be a second reason to refuse
    // the file.
    mm::movie zero = mp3;
    zero.streams.pop_back();
    zero.streams[0].edit_bitmap_header = [](mm::bitmap_info_header& h) { h.width = 0; };
    mm::movie wide = zero;
    wide.streams[0].edit_bitmap_header = [](mm::bitmap_info_header& h) { h.width = 5000; };
    for (const bad_case& c : {
             bad_case{"empty", {}, "not an AVI file"},
             bad_case{"wave", mm::to_bytes(mm::riff("WAVE", {})), "not an AVI file"},
             bad_case{"no hdrl", mm::to_bytes(mm::riff("AVI ", {mm::list("movi", {})})),
                      "no 'hdrl' list"},
             bad_case{"no video", mm::to_bytes(no_video), "no video stream"},
             bad_case{"no movi", without_movi, "no 'movi' list"},
             bad_case{"mp3 sound", mm::to_bytes(mp3), "format 85, not PCM"},
             bad_case{"six channels", mm::to_bytes(surround), "6 channels"},
             bad_case{"width 0", mm::to_bytes(zero), "a picture of 0 x 4"},
             bad_case{"width 5000", mm::to_bytes(wide), "a picture of 5000 x 4"},
         }) {
        // Catches just std::invalid_argument. An exception of another type leaves the loop and
        // fails the whole test.
        try {
            mm::rewrap(c.file);
            ADD_FAILURE() << c.name << " was rewrapped";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

// ffmpeg's own files, when it is installed.
TEST(rewrap_ffmpeg, files_ffmpeg_writes_come_out_playable)
{
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::filesystem::path dir = scratch_root() / "make_movie_rewrap_ffmpeg";
    std::filesystem::create_directories(dir);
    struct ffmpeg_case {
        const char* name;
        const char* options;
        const char* chunk_id;
    };
    // The first case has 16-bit mono sound that must be reduced to 8 bits, the second 8-bit
    // stereo; the video is uncompressed in one and compressed in the other.
    for (const ffmpeg_case& c :
         {ffmpeg_case{"pal8", "-c:v rawvideo -pix_fmt pal8 -c:a pcm_s16le", "00db"},
          ffmpeg_case{"msvideo1", "-c:v msvideo1 -c:a pcm_u8 -ac 2", "00dc"}}) {
        const std::filesystem::path in = dir / (std::string(c.name) + ".avi");
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=64x48:rate=15 "
            "-f lavfi -i sine=frequency=440:sample_rate=22050 -t 2 " +
            std::string(c.options) + " '" + in.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const mm::bytes data = read_bytes(in);
        mm::rewrap_result result = mm::rewrap(data);
        EXPECT_EQ(result.frames, 30u) << c.name;
        // 0.75 s is 11.25 frames here and gives 11, while the 7.5 frames at 10 a second give 8:
        // the lead is rounded to the nearest frame.
        EXPECT_EQ(result.initial_frames, 11u) << c.name;  // 0.75 s at 15 frames a second
        const parsed_chunk root = parse_clean(result.file);
        EXPECT_EQ(root.child_names(), (std::vector<std::string>{"LIST:hdrl", "LIST:movi", "idx1"}))
            << c.name;
        const parsed_chunk& hdrl = child(root, "hdrl");
        EXPECT_EQ(le32(hdrl.children[2].children[0].body, 16), 11u) << c.name;
        EXPECT_EQ(le16(hdrl.children[2].children[1].body, 14), 8u) << c.name;
        // The lead's 11 records of sound alone, then a record for each frame.
        const parsed_chunk& movi = child(root, "movi");
        ASSERT_EQ(movi.children.size(), 11u + 30u) << c.name;
        for (size_t k = 0; k < movi.children.size(); ++k) {
            const parsed_chunk& rec = movi.children[k];
            ASSERT_EQ(rec.list_type, "rec ") << c.name;
            EXPECT_EQ(rec.children.back().id,
                      k < 11 ? std::string("01wb") : std::string(c.chunk_id))
                << c.name;
        }
        // Two seconds of sound, in 8 bits.
        size_t sound = 0;
        for (const parsed_chunk& rec : movi.children)
            if (rec.children[0].id == "01wb")
                sound += rec.children[0].body.size();
        EXPECT_EQ(sound, result.sound_bytes) << c.name;
        // About 44100 bytes for mono and 88200 for stereo, the second case being told by its chunk
        // id. The id is compared as a std::string, since == on two char pointers would compare
        // addresses. The allowance of 2000 bytes is about 0.09 s of the mono sound.
        EXPECT_NEAR(double(sound), 2 * 22050.0 * (c.chunk_id == std::string("00dc") ? 2 : 1), 2000)
            << c.name;
    }
}

}  // namespace
