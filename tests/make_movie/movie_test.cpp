// A movie description turned into an AVI file: the tree, the derived header fields, the
// index, and the overrides and insertions that malformed test movies are made of.
#include <gtest/gtest.h>

#include "avi_writer/movie.h"
#include "riff_test_reader.h"

namespace mm = avi_writer;
using riff_test::le16;
using riff_test::le32;
using riff_test::parsed_chunk;
using riff_test::text4;
using names = std::vector<std::string>;

namespace {

// Six pixels are not a multiple of four bytes at 8 bits, so the padded row (8) differs from the
// width and a size taken from the width alone would show: 12 bytes instead of 16.
constexpr uint32_t video_width = 6;
constexpr uint32_t video_height = 2;

// An 8-bit 6 x 2 video stream with three colours and a mono 8-bit sound stream. Each record
// holds an odd-sized sound chunk and then a frame (8 x 2 bytes: 6 pixels padded to 8);
// the sizes differ so that the largest can be told.
mm::movie small_movie(mm::data_layout layout = mm::data_layout::rec_lists)
{
    mm::movie m;
    m.layout = layout;
    mm::video_format video;
    video.width = video_width;
    video.height = video_height;
    video.colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // The order fixes the stream numbers that the data chunks below use: 0 for video, 1 for sound.
    m.streams.push_back(mm::video_stream(video));
    mm::audio_format sound;
    sound.samples_per_sec = 11025;
    m.streams.push_back(mm::audio_stream(sound));
    // The largest size stands in the middle, so neither the first nor the last chunk gives the
    // right maximum by chance. 735 bytes are one frame's worth of sound at 11025 bytes a second
    // and 66667 us a frame.
    for (size_t sound_bytes : {735, 737, 735}) {
        mm::record r;
        // 0x80 is silence in unsigned 8-bit sound.
        r.chunks.push_back(mm::data_chunk(1, "wb", mm::bytes(sound_bytes, 0x80)));
        r.chunks.push_back(mm::data_chunk(0, "db", mm::bytes(16, 1)));
        m.records.push_back(std::move(r));
    }
    return m;
}

parsed_chunk parse_clean(const mm::bytes& data)
{
    riff_test::parsed_file file = riff_test::parse(data);
    // gtest evaluates the streamed text on failure alone, so front() is not called on an empty
    // list. The check does not stop the test, and the tree is returned even with faults.
    EXPECT_TRUE(file.faults.empty()) << file.faults.front();
    return file.root;
}

// Steps down by list type or chunk id, "hdrl" and not "LIST:hdrl"; an empty path gives the root
// itself. A missing step throws, which ends the test with the name of the step. The result points
// into root, so root must outlive it.
const parsed_chunk& at_path(const parsed_chunk& root, const names& path)
{
    const parsed_chunk* c = &root;
    for (const std::string& step : path) {
        c = c->child(step);
        if (!c)
            throw std::runtime_error("no " + step + " in the file");
    }
    return *c;
}

// The n-th child of a list with the given type.
const parsed_chunk& nth(const parsed_chunk& parent, size_t n) { return parent.children.at(n); }

TEST(movie_tree, default_file_has_headers_records_and_index)
{
    mm::movie m = small_movie();
    // An extra chunk comes after the two that the stream writes itself, so "strn" is expected last
    // in the second strl.
    m.streams[1].extra_chunks.push_back(mm::chunk("strn", {'s', 0}));
    parsed_chunk root = parse_clean(mm::to_bytes(m));

    EXPECT_EQ(root.id, "RIFF");
    EXPECT_EQ(root.list_type, "AVI ");
    EXPECT_EQ(root.child_names(), (names{"LIST:hdrl", "LIST:movi", "idx1"}));
    const parsed_chunk& hdrl = at_path(root, {"hdrl"});
    EXPECT_EQ(hdrl.child_names(), (names{"avih", "LIST:strl", "LIST:strl"}));
    EXPECT_EQ(nth(hdrl, 1).child_names(), (names{"strh", "strf"}));
    EXPECT_EQ(nth(hdrl, 2).child_names(), (names{"strh", "strf", "strn"}));
    EXPECT_EQ(nth(hdrl, 0).size, 56u);
    EXPECT_EQ(nth(nth(hdrl, 1), 0).size, 56u);
    // The format is the 40-byte bitmap header and four bytes for each of the three colours, 52 in
    // all.
    EXPECT_EQ(nth(nth(hdrl, 1), 1).size, 40u + 3 * 4);
    EXPECT_EQ(nth(nth(hdrl, 2), 1).size, 16u);
}

struct layout_case {
    const char* name;
    mm::data_layout layout;
    names movi_children;
};

void PrintTo(const layout_case& c, std::ostream* os) { *os << c.name; }

class movie_layout : public testing::TestWithParam<layout_case> {};

TEST_P(movie_layout, places_the_data_chunks)
{
    // The same records are written both ways: the layout changes whether "rec " lists stand around
    // the chunks, not the chunks or their order.
    parsed_chunk root = parse_clean(mm::to_bytes(small_movie(GetParam().layout)));
    const parsed_chunk& movi = at_path(root, {"movi"});
    EXPECT_EQ(movi.child_names(), GetParam().movi_children);
    if (GetParam().layout == mm::data_layout::rec_lists) {
        for (const parsed_chunk& rec : movi.children)
            EXPECT_EQ(rec.child_names(), (names{"01wb", "00db"}));
        // The size field holds the true odd length. The pad byte after the body is not counted in
        // it, though the next chunk starts after that byte.
        EXPECT_EQ(nth(nth(movi, 1), 0).size, 737u);
    }
}

INSTANTIATE_TEST_SUITE_P(cases, movie_layout,
                         testing::Values(layout_case{"rec_lists",
                                                     mm::data_layout::rec_lists,
                                                     {"LIST:rec ", "LIST:rec ", "LIST:rec "}},
                                         layout_case{
                                             "bare",
                                             mm::data_layout::bare,
                                             {"01wb", "00db", "01wb", "00db", "01wb", "00db"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct index_entry {
    std::string id;
    uint32_t flags;
    uint32_t offset;
    uint32_t size;
};

// An entry is 16 bytes, little-endian: id, flags, offset, size. The loop takes whole entries, and
// the check after it reports leftover bytes.
std::vector<index_entry> read_index(const parsed_chunk& idx1)
{
    std::vector<index_entry> entries;
    for (size_t at = 0; at + 16 <= idx1.body.size(); at += 16)
        entries.push_back({text4(idx1.body, at), le32(idx1.body, at + 4), le32(idx1.body, at + 8),
                           le32(idx1.body, at + 12)});
    EXPECT_EQ(idx1.body.size() % 16, 0u);
    return entries;
}

// Each entry's offset, counted from the "movi" list type, must land on a chunk header with the
// entry's id and size; flags mark lists, key frames (all sound chunks) and palette changes.
TEST(movie_index, entries_point_at_their_chunks)
{
    // Both layouts are run because the lists add entries of their own and move the chunks after
    // them by 12 bytes each.
    for (mm::data_layout layout : {mm::data_layout::rec_lists, mm::data_layout::bare}) {
        SCOPED_TRACE(layout == mm::data_layout::bare ? "bare" : "rec lists");
        mm::movie m = small_movie(layout);
        // Junk ahead of the data moves the chunks on, so offsets that take the first chunk to
        // follow the list type directly would miss. It gets no entry in the index itself.
        m.extras.push_back({mm::place::movi_start, mm::junk(5)});
        // This clears the key flag of the record's frame; its sound chunk keeps 0x10.
        m.records[1].key_frame = false;
        mm::palette_change change;
        change.entries = {{1, 2, 3}};
        // The palette change goes in front of the sound, so "00pc" is expected first in the third
        // record.
        m.records[2].chunks.insert(m.records[2].chunks.begin(),
                                   mm::palette_change_chunk(0, change));
        mm::bytes data = mm::to_bytes(m);
        parsed_chunk root = parse_clean(data);
        // A list starts with "LIST" and its size, eight bytes, and then its type. Counted from
        // there, a chunk right after the type has offset 4.
        const size_t movi_type = at_path(root, {"movi"}).offset + 8;

        std::vector<index_entry> entries = read_index(at_path(root, {"idx1"}));
        names ids;
        std::vector<uint32_t> flags;
        for (const index_entry& e : entries) {
            ids.push_back(e.id);
            flags.push_back(e.flags);
            const size_t header = movi_type + e.offset;
            // A list is indexed under its type, but the bytes at its offset begin with "LIST", and
            // the type is eight bytes further on.
            if (e.id == "rec ") {
                EXPECT_EQ(text4(data, header), "LIST");
                EXPECT_EQ(text4(data, header + 8), "rec ");
            } else {
                EXPECT_EQ(text4(data, header), e.id) << "entry at offset " << e.offset;
            }
            EXPECT_EQ(le32(data, header + 4), e.size) << e.id << " at offset " << e.offset;
        }
        if (layout == mm::data_layout::rec_lists) {
            EXPECT_EQ(ids, (names{"rec ", "01wb", "00db", "rec ", "01wb", "00db", "rec ", "00pc",
                                  "01wb", "00db"}));
            // 1 marks a list, 0x10 a key frame and 0x100 a palette change. The second record thus
            // reads 1, 0x10, 0: list, sound, and the frame whose key flag was cleared.
            EXPECT_EQ(flags,
                      (std::vector<uint32_t>{1, 0x10, 0x10, 1, 0x10, 0, 1, 0x100, 0x10, 0x10}));
        } else {
            EXPECT_EQ(ids, (names{"01wb", "00db", "01wb", "00db", "00pc", "01wb", "00db"}));
            // Without the three lists, seven of the ten entries remain, in the same order and with
            // the same flags.
            EXPECT_EQ(flags, (std::vector<uint32_t>{0x10, 0x10, 0x10, 0, 0x100, 0x10, 0x10}));
        }
    }
}

TEST(movie_index, can_be_left_out)
{
    mm::movie m = small_movie();
    m.write_index = false;
    parsed_chunk root = parse_clean(mm::to_bytes(m));
    EXPECT_EQ(root.child_names(), (names{"LIST:hdrl", "LIST:movi"}));
    // The flags are the fourth field of avih, at byte 12. The bit that promises an index has to go
    // together with idx1, or a reader would look for one that is not there.
    EXPECT_EQ(le32(at_path(root, {"hdrl", "avih"}).body, 12) & mm::avif_has_index, 0u);
}

TEST(movie_headers, derived_from_the_description)
{
    mm::movie m = small_movie();
    // A record of sound alone does not count as a frame.
    mm::record lead;
    // 100 bytes are fewer than the other sound chunks, so the largest stays 737, while the stream
    // length must grow by 100.
    lead.chunks.push_back(mm::data_chunk(1, "wb", mm::bytes(100, 0x80)));
    m.records.insert(m.records.begin(), lead);
    parsed_chunk root = parse_clean(mm::to_bytes(m));
    // These references point into root, which has to stay in scope for all the checks below.
    const mm::bytes& avih = at_path(root, {"hdrl", "avih"}).body;
    const parsed_chunk& hdrl = at_path(root, {"hdrl"});
    const mm::bytes& video_strh = nth(nth(hdrl, 1), 0).body;
    const mm::bytes& video_strf = nth(nth(hdrl, 1), 1).body;
    const mm::bytes& audio_strh = nth(nth(hdrl, 2), 0).body;
    const mm::bytes& audio_strf = nth(nth(hdrl, 2), 1).body;

    EXPECT_EQ(le32(avih, 0), 66667u);
    // Sound and video share the records, so the interleaved flag is expected beside the index
    // flag.
    EXPECT_EQ(le32(avih, 12), mm::avif_has_index | mm::avif_is_interleaved);
    EXPECT_EQ(le32(avih, 16), 3u);    // dwTotalFrames: the video chunks
    EXPECT_EQ(le32(avih, 24), 2u);    // dwStreams
    EXPECT_EQ(le32(avih, 28), 738u);  // largest chunk, 737, rounded up to even
    EXPECT_EQ(le32(avih, 32), video_width);
    EXPECT_EQ(le32(avih, 36), video_height);

    EXPECT_EQ(text4(video_strh, 0), "vids");
    EXPECT_EQ(text4(video_strh, 4), "DIB ");
    EXPECT_EQ(le32(video_strh, 20), 66667u);    // dwScale
    EXPECT_EQ(le32(video_strh, 24), 1000000u);  // dwRate
    EXPECT_EQ(le32(video_strh, 32), 3u);        // dwLength
    // Taken from this stream's own chunks: 16, and not the 738 that avih has for the whole file.
    EXPECT_EQ(le32(video_strh, 36), 16u);       // dwSuggestedBufferSize
    // The right and bottom of the frame rectangle, 16-bit fields; left and top come before them.
    EXPECT_EQ(le16(video_strh, 52), video_width);
    EXPECT_EQ(le16(video_strh, 54), video_height);

    EXPECT_EQ(le32(video_strf, 4), video_width);
    EXPECT_EQ(le32(video_strf, 8), video_height);
    EXPECT_EQ(le16(video_strf, 14), 8u);
    EXPECT_EQ(le32(video_strf, 20), 16u);  // biSizeImage: stride 8 x 2 rows
    EXPECT_EQ(le32(video_strf, 32), 3u);   // biClrUsed: the colours written

    EXPECT_EQ(text4(audio_strh, 0), "auds");
    EXPECT_EQ(le32(audio_strh, 16), 11u);     // 0.75 s of 66667 us frames
    EXPECT_EQ(le32(audio_strh, 20), 1u);      // dwScale: the block
    EXPECT_EQ(le32(audio_strh, 24), 11025u);  // dwRate: bytes a second
    // The length is in blocks, and a block of mono 8-bit sound is one byte, so it equals the 2307
    // bytes of all four sound chunks.
    EXPECT_EQ(le32(audio_strh, 32), 100u + 735 + 737 + 735);
    EXPECT_EQ(le32(audio_strh, 36), 738u);
    EXPECT_EQ(le32(audio_strh, 44), 1u);  // dwSampleSize

    // In order: PCM tag 1, one channel, 11025 samples a second (0x2B11), as many bytes a second, a
    // block of 1 and 8 bits.
    EXPECT_EQ(audio_strf, (mm::bytes{1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0}));
}

TEST(movie_headers, rates_follow_the_frame_period_and_sound_format)
{
    struct rate_case {
        uint32_t micro_sec_per_frame;
        uint32_t scale;
        uint32_t rate;
        uint32_t initial_frames;
    };
    // Scale over rate is the period over a million, in lowest terms: 50000 / 1000000 is 1 / 20,
    // and 66667 does not reduce. The sound leads by 0.75 s in frames, to the nearest and at least
    // 1: 7.5 gives 8 and 0.375 gives 1. A period of 0 gives the rate of a 1 us period and a lead
    // of 1.
    for (rate_case c :
         {rate_case{66667, 66667, 1000000, 11}, rate_case{50000, 1, 20, 15},
          rate_case{100000, 1, 10, 8}, rate_case{0, 1, 1000000, 1}, rate_case{2000000, 2, 1, 1}}) {
        mm::movie m = small_movie();
        m.micro_sec_per_frame = c.micro_sec_per_frame;
        mm::stream_header video = mm::movie_stream_header(m, 0);
        EXPECT_EQ(video.scale, c.scale) << c.micro_sec_per_frame;
        EXPECT_EQ(video.rate, c.rate) << c.micro_sec_per_frame;
        EXPECT_EQ(mm::movie_stream_header(m, 1).initial_frames, c.initial_frames)
            << c.micro_sec_per_frame;
    }

    mm::movie m = small_movie();
    auto& sound = std::get<mm::audio_format>(m.streams[1].format);
    sound.channels = 2;
    sound.samples_per_sec = 22050;
    sound.bits_per_sample = 16;
    // A lead set in the format takes the place of the derived 11.
    sound.initial_frames = 4;
    mm::stream_header h = mm::movie_stream_header(m, 1);
    // Two channels of two bytes make a block of 4, and 22050 * 4 is 88200 bytes a second. The
    // length counts whole blocks, 2207 / 4 = 551, and drops the rest.
    EXPECT_EQ(h.scale, 4u);
    EXPECT_EQ(h.rate, 88200u);
    EXPECT_EQ(h.sample_size, 4u);
    EXPECT_EQ(h.initial_frames, 4u);
    EXPECT_EQ(h.length, (735u + 737 + 735) / 4);
    mm::bytes format = mm::movie_stream_format(m, 1);
    EXPECT_EQ(le32(format, 8), 88200u);
    EXPECT_EQ(le16(format, 12), 4u);
    EXPECT_EQ(le16(format, 14), 16u);
}

TEST(movie_headers, edits_change_single_fields)
{
    mm::movie m = small_movie();
    // The edit gets the header with its derived values filled in and changes one field; the fields
    // it leaves alone are checked further down.
    m.edit_avih = [](mm::main_header& h) { h.total_frames = 40000; };
    m.streams[0].edit_strh = [](mm::stream_header& h) {
        h.suggested_buffer_size = 0;
        h.handler = "MSVC";
    };
    std::get<mm::video_format>(m.streams[0].format).colours = mm::palette(256);
    // The count in the header is set to 236 while 256 colours are still written, so the chunk
    // keeps its full size of 40 + 1024 bytes.
    m.streams[0].edit_bitmap_header = [](mm::bitmap_info_header& h) { h.clr_used = 236; };
    m.streams[1].edit_wave_format = [](mm::pcm_wave_format& f) { f.channels = 0; };
    parsed_chunk root = parse_clean(mm::to_bytes(m));
    const parsed_chunk& hdrl = at_path(root, {"hdrl"});

    EXPECT_EQ(le32(nth(hdrl, 0).body, 16), 40000u);
    EXPECT_EQ(le32(nth(hdrl, 0).body, 0), 66667u);  // the rest stays derived
    EXPECT_EQ(le32(nth(nth(hdrl, 1), 0).body, 36), 0u);
    EXPECT_EQ(text4(nth(nth(hdrl, 1), 0).body, 4), "MSVC");
    // The stream's length still counts its three frames: the edit of total_frames in avih does not
    // reach it.
    EXPECT_EQ(le32(nth(nth(hdrl, 1), 0).body, 32), 3u);
    const parsed_chunk& video_strf = nth(nth(hdrl, 1), 1);
    EXPECT_EQ(video_strf.size, 40u + 256 * 4);
    EXPECT_EQ(le32(video_strf.body, 32), 236u);
    EXPECT_EQ(le16(nth(nth(hdrl, 2), 1).body, 2), 0u);
}

// Header chunks cut, extended or given a size that differs from their body. Where the size
// lies the file can no longer be walked, so the bytes are checked where the format puts them.
struct shape_case {
    const char* name;
    const char* header;  // avih, strh or strf of the video stream
    // Empty members leave the derived value in place. The row avih_of_60_claims_56 sets both: a
    // 60-byte body with 56 in its size field.
    mm::chunk_shape shape;
    uint32_t size_field;
    size_t body_bytes;  // written before the next chunk, pad byte included
};

void PrintTo(const shape_case& c, std::ostream* os) { *os << c.name; }

class header_shape : public testing::TestWithParam<shape_case> {};

// Body and declared size are set apart from each other. With a body alone, the size field follows
// it: 41 is declared as 41 and written as 42 bytes. With a declared size alone, the body stays
// whole, and padding goes by the body: a 56-byte avih claiming 57 gets no pad byte.
mm::chunk_shape shape_of(std::optional<size_t> body, std::optional<uint32_t> declared,
                         bool pad = true)
{
    mm::chunk_shape s;
    s.body_size = body;
    s.declared_size = declared;
    s.pad = pad;
    return s;
}

TEST_P(header_shape, writes_the_size_and_body_asked_for)
{
    const shape_case& c = GetParam();
    mm::movie m = small_movie();
    const std::string header = c.header;
    if (header == "avih")
        m.avih_shape = c.shape;
    if (header == "strh")
        m.streams[0].strh_shape = c.shape;
    if (header == "strf")
        m.streams[0].strf_shape = c.shape;
    mm::bytes data = mm::to_bytes(m);

    // Fixed places: avih at 24; the first strl's strh at 24 + 64 + 12.
    size_t at = header == "avih" ? 24 : 100;
    if (header == "strf")
        at += 8 + 56;
    ASSERT_EQ(text4(data, at), header);
    EXPECT_EQ(le32(data, at + 4), c.size_field);
    // The whole header is built again without the shape, to compare with what was cut or extended
    // in the file.
    const mm::bytes full = header == "avih"   ? mm::encode(mm::movie_header(m))
                           : header == "strh" ? mm::encode(mm::movie_stream_header(m, 0))
                                              : mm::movie_stream_format(m, 0);
    // Bytes past the kept ones must be zero, both the filling of a longer body and the pad byte. A
    // strh of 64 has 56 of its own and 8 zeros; a strf of 41 keeps 41 of its 52 and one zero for
    // padding.
    const size_t kept = std::min(full.size(), c.shape.body_size.value_or(full.size()));
    for (size_t i = 0; i < c.body_bytes; ++i)
        EXPECT_EQ(data[at + 8 + i], i < kept ? full[i] : 0) << "body byte " << i;
    const std::string next = header == "avih" ? "LIST" : header == "strh" ? "strf" : "LIST";
    // The next chunk must begin right after the bytes written. For the unpadded 57 that is an odd
    // address, 100 + 8 + 57 = 165.
    EXPECT_EQ(text4(data, at + 8 + c.body_bytes), next);
}

INSTANTIATE_TEST_SUITE_P(
    cases, header_shape,
    testing::Values(shape_case{"strh_of_64", "strh", shape_of(64, {}), 64, 64},
                    shape_case{"strh_of_48", "strh", shape_of(48, {}), 48, 48},
                    shape_case{"strf_of_20", "strf", shape_of(20, {}), 20, 20},
                    shape_case{"strf_of_odd_size_padded", "strf", shape_of(41, {}), 41, 42},
                    shape_case{"strh_of_odd_size_unpadded", "strh", shape_of(57, {}, false), 57,
                               57},
                    shape_case{"avih_claims_57", "avih", shape_of({}, 57), 57, 56},
                    shape_case{"avih_of_60_claims_56", "avih", shape_of(60, 56), 56, 60},
                    shape_case{"strh_claims_0", "strh", shape_of({}, 0), 0, 56}),
    [](const auto& info) { return std::string(info.param.name); });

struct insertion_case {
    const char* name;
    // At most two places, since the test has two ids to give out.
    std::vector<mm::place> places;  // an "ABCD" chunk, then "EFGH", and so on
    names path;                     // the list that must hold them
    names children;
};

void PrintTo(const insertion_case& c, std::ostream* os) { *os << c.name; }

class movie_insertion : public testing::TestWithParam<insertion_case> {};

TEST_P(movie_insertion, lands_where_asked)
{
    mm::movie m = small_movie();
    // One record is enough and keeps the expected children of movi short.
    m.records.resize(1);
    const char* ids[] = {"ABCD", "EFGH"};
    for (size_t i = 0; i < GetParam().places.size(); ++i)
        m.extras.push_back({GetParam().places[i], mm::chunk(mm::fourcc::from_text(ids[i]), {})});
    parsed_chunk root = parse_clean(mm::to_bytes(m));
    EXPECT_EQ(at_path(root, GetParam().path).child_names(), GetParam().children);
}

// An empty path stands for the RIFF chunk itself. In between_hdrl_and_movi the chunk for
// before_movi is added first yet comes out second: the place decides the order, not the order of
// adding.
INSTANTIATE_TEST_SUITE_P(
    cases, movie_insertion,
    testing::Values(
        insertion_case{"before_hdrl",
                       {mm::place::before_hdrl},
                       {},
                       {"ABCD", "LIST:hdrl", "LIST:movi", "idx1"}},
        insertion_case{"hdrl_after_avih",
                       {mm::place::hdrl_after_avih},
                       {"hdrl"},
                       {"avih", "ABCD", "LIST:strl", "LIST:strl"}},
        insertion_case{"hdrl_end",
                       {mm::place::hdrl_end},
                       {"hdrl"},
                       {"avih", "LIST:strl", "LIST:strl", "ABCD"}},
        insertion_case{"between_hdrl_and_movi",
                       {mm::place::before_movi, mm::place::after_hdrl},
                       {},
                       {"LIST:hdrl", "EFGH", "ABCD", "LIST:movi", "idx1"}},
        insertion_case{"movi_start", {mm::place::movi_start}, {"movi"}, {"ABCD", "LIST:rec "}},
        insertion_case{"movi_end", {mm::place::movi_end}, {"movi"}, {"LIST:rec ", "ABCD"}},
        insertion_case{
            "after_movi", {mm::place::after_movi}, {}, {"LIST:hdrl", "LIST:movi", "ABCD", "idx1"}},
        insertion_case{"end", {mm::place::end}, {}, {"LIST:hdrl", "LIST:movi", "idx1", "ABCD"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(movie_insertion, top_level_info_list_and_garbage)
{
    mm::movie m = small_movie();
    m.extras.push_back({mm::place::after_hdrl, mm::list("INFO", {mm::chunk("ISFT", {'x', 0})})});
    // Raw bytes have no id or size, so a chunk walker cannot step over them; the end of the file
    // is compared directly.
    m.extras.push_back({mm::place::end, mm::raw({'g', 'a', 'r'})});
    mm::bytes data = mm::to_bytes(m);
    EXPECT_EQ(mm::bytes(data.end() - 3, data.end()), (mm::bytes{'g', 'a', 'r'}));
    // The RIFF size still counts everything after its own field.
    EXPECT_EQ(le32(data, 4), data.size() - 8);
    // The garbage is cut off again, and the RIFF size lowered by the same 3 bytes and written back
    // low byte first, so that the rest can be parsed as a whole file.
    data.resize(data.size() - 3);
    const uint32_t size = le32(data, 4) - 3;
    for (int i = 0; i < 4; ++i)
        data[4 + i] = uint8_t(size >> 8 * i);
    parsed_chunk root = parse_clean(data);
    EXPECT_EQ(root.child_names(), (names{"LIST:hdrl", "LIST:INFO", "LIST:movi", "idx1"}));
}

TEST(movie_riff, signature_form_and_size_can_be_overridden)
{
    mm::movie m = small_movie();
    // Taken before the overrides, to show that they change the three header fields and not how
    // much is written.
    const size_t honest = mm::to_bytes(m).size() - 8;
    m.riff_id = "RIFX";
    m.form = "AVIX";
    m.riff_size = 12;
    mm::bytes data = mm::to_bytes(m);
    EXPECT_EQ(text4(data, 0), "RIFX");
    EXPECT_EQ(le32(data, 4), 12u);
    EXPECT_EQ(text4(data, 8), "AVIX");
    EXPECT_EQ(data.size() - 8, honest);
}

TEST(data_chunk_ids, stream_number_in_hexadecimal_then_type)
{
    EXPECT_EQ(mm::data_id(0, "db").text(), "00db");
    EXPECT_EQ(mm::data_id(1, "wb").text(), "01wb");
    EXPECT_EQ(mm::data_id(10, "dc").text(), "0Adc");
    EXPECT_EQ(mm::data_id(255, "xx").text(), "FFxx");
    // 255 is the last number that fits two hexadecimal digits.
    EXPECT_THROW(mm::data_id(256, "db"), std::invalid_argument);
    // The type must fill the other two characters exactly: one is too few and three too many.
    EXPECT_THROW(mm::data_id(0, "d"), std::invalid_argument);
    EXPECT_THROW(mm::data_id(0, "dbx"), std::invalid_argument);
}

}  // namespace
