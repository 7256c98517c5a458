// The codecs by name: what each writes into the stream headers and its chunk ids, the
// depths it refuses, and the chunk type a movie can be given instead.
#include <gtest/gtest.h>

#include "avi_writer/encoders/registry.h"
#include "avi_writer/movie_from_source.h"
#include "avi_writer/picture_frames.h"
#include "avi_writer/test_pattern.h"

namespace mm = avi_writer;

namespace {

// One row of the table. An empty depth leaves settings.bit_count unset, so the codec picks its
// own, and bit_count here is what the header must then hold: 8 for dib, 16 for msvc.
struct codec_case {
    const char* codec;
    std::optional<uint16_t> depth;
    const char* chunk_id;
    const char* handler;
    uint32_t compression;
    uint16_t bit_count;
    size_t palette_entries;  // of the 256-colour test pattern, as the stream format carries them
};

// gtest finds this by argument-dependent lookup when it prints a parameter; a depth of 0 in its
// output stands for an empty one.
void PrintTo(const codec_case& c, std::ostream* os)
{
    *os << c.codec << " " << (c.depth ? *c.depth : 0);
}

class encoder_registry : public testing::TestWithParam<codec_case> {};

TEST_P(encoder_registry, writes_the_headers_of_its_format)
{
    const codec_case& c = GetParam();
    mm::encoder_settings settings;
    settings.bit_count = c.depth;
    std::string error;
    std::unique_ptr<mm::frame_encoder> encoder = mm::make_encoder(c.codec, settings, error);
    ASSERT_TRUE(encoder) << error;
    mm::test_pattern pattern(8, 8, 2);
    mm::movie m = mm::movie_from_source(pattern, *encoder);
    // The second record is read, so at() throws unless the pattern gave at least two.
    EXPECT_EQ(m.records.at(1).chunks.at(0).id.text(), c.chunk_id);
    EXPECT_EQ(mm::movie_stream_header(m, 0).handler.text(), c.handler);
    const mm::bytes format = mm::movie_stream_format(m, 0);
    EXPECT_EQ(mm::get_u16(format, 14), c.bit_count);
    EXPECT_EQ(mm::get_u32(format, 16), c.compression);
    // Past the 40-byte header come four bytes a colour: 1064 bytes for 256 colours, 40 for the
    // rows without a palette.
    EXPECT_EQ(format.size(), 40 + 4 * c.palette_entries);
}

// Handler and compression are separate fields and may differ: msvc has "MSVC" in the stream header
// but CRAM in the format. The dib, none and rle rows hold the plain numbers 0 and 1 there instead
// of four characters.
INSTANTIATE_TEST_SUITE_P(
    cases, encoder_registry,
    testing::Values(
        codec_case{"dib", std::nullopt, "00db", "DIB ", 0, 8, 256},
        codec_case{"none", 24, "00db", "DIB ", 0, 24, 0},
        codec_case{"dib", 32, "00db", "DIB ", 0, 32, 0},
        codec_case{"dib", 4, "00db", "DIB ", 0, 4, 16},
        codec_case{"dib", 1, "00db", "DIB ", 0, 1, 2},
        codec_case{"msvc", std::nullopt, "00dc", "MSVC", mm::fourcc("CRAM").value(), 16, 0},
        codec_case{"msvc", 8, "00dc", "MSVC", mm::fourcc("CRAM").value(), 8, 256},
        codec_case{"rle", std::nullopt, "00dc", "RLE ", 1, 8, 256},
        codec_case{"yvu9", std::nullopt, "00rt", "YVU9", mm::fourcc("YVU9").value(), 9, 0},
        codec_case{"other", std::nullopt, "00dc", "cvid", mm::fourcc("cvid").value(), 24, 0}));

TEST(encoder_registry_errors, name_the_codec_and_its_depths)
{
    struct bad_case {
        const char* codec;
        uint16_t depth;
        const char* message;
    };
    // A refusal is a null encoder with the error filled in. The message is searched for as a part,
    // so more text may stand around it.
    for (const bad_case& c :
         {bad_case{"msvc", 24, "msvc frames have 8 or 16 bits"},
          bad_case{"rle", 16, "rle frames have 8 bits"},
          bad_case{"yvu9", 8, "yvu9 frames have 9 bits"},
          bad_case{"none", 12, "uncompressed frames have 1, 2, 4, 8, 16, 24 or 32 bits"},
          bad_case{"mpeg", 8, "unknown codec 'mpeg' (known: dib none msvc rle yvu9 other)"}}) {
        std::string error;
        EXPECT_FALSE(mm::make_encoder(c.codec, c.depth, error)) << c.codec;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(encoder_registry_errors, small_depths_keep_a_palette_that_fits)
{
    // Two colours fit one bit: the source's own palette and indices are kept.
    const mm::palette two = {{10, 20, 30}, {200, 100, 0}};
    mm::indexed_picture picture(8, 1, 0);
    picture.at(3, 0) = 1;
    mm::picture_frames source(std::vector<mm::indexed_picture>{picture}, two);
    std::string error;
    auto encoder = mm::make_encoder("dib", 1, error);
    mm::movie m = mm::movie_from_source(source, *encoder);
    EXPECT_EQ(std::get<mm::video_format>(m.streams[0].format).colours, two);
    // The leftmost pixel takes the highest bit, so index 1 at x = 3 becomes 0x80 >> 3 = 0x10; the
    // one-byte row is then padded to four bytes.
    EXPECT_EQ(m.records[0].chunks[0].body, (mm::bytes{0x10, 0, 0, 0}));
}

TEST(movie_chunk_type, replaces_the_type_of_every_video_chunk)
{
    mm::test_pattern pattern(8, 8, 3);
    std::string error;
    auto encoder = mm::make_encoder("msvc", 16, error);
    mm::source_options options;
    // These two characters take the place of msvc's own "dc"; the stream number 00 before them is
    // kept.
    options.chunk_type = "xx";
    mm::movie m = mm::movie_from_source(pattern, *encoder, options);
    for (const mm::record& r : m.records)
        EXPECT_EQ(r.chunks.at(0).id.text(), "00xx");
    EXPECT_EQ(mm::movie_stream_header(m, 0).handler.text(), "MSVC");

    // Three characters would not fit a four-character id after the two digits of the stream
    // number, so the type is refused.
    options.chunk_type = "abc";
    EXPECT_THROW(mm::movie_from_source(pattern, *encoder, options), std::invalid_argument);
}

}  // namespace
