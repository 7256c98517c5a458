// The converted movie's file, assembled a record at a time from its layout, is the file
// make_movie writes of the same frames and sound.
#include <gtest/gtest.h>

#include "avi_writer/movie.h"
#include "avi_writer/sound.h"
#include "convert/avi_layout.h"

namespace {

namespace mm = avi_writer;

struct layout_case {
    const char* name;
    size_t frames;
    uint16_t channels;    // 0: no sound
    size_t sound_frames;  // sample frames of sound
    uint32_t micro_sec_per_frame;
};

TEST(avi_layout, records_and_index_are_make_movies_file_byte_for_byte)
{
    const layout_case cases[] = {
        {"picture only", 4, 0, 0, 66667},
        {"mono sound as long as the picture", 6, 1, 6 * 1470, 66667},
        {"stereo sound, odd chunks", 5, 2, 5 * 735 + 3, 33333},
        {"sound outlasting the picture", 3, 1, 40 * 1470, 66667},
        {"sound shorter than its lead", 30, 1, 2000, 66667},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.name);
        convert::movie_shape shape;
        shape.micro_sec_per_frame = c.micro_sec_per_frame;
        shape.width = 8;
        shape.height = 3;
        shape.colours = mm::cube_palette();
        shape.frames = c.frames;
        mm::sound track;
        if (c.channels) {
            track.channels = c.channels;
            track.samples_per_sec = 22050;
            for (size_t i = 0; i < c.sound_frames * c.channels; ++i)
                track.samples.push_back(uint8_t(i * 7));
            shape.sound = convert::sound_shape{c.channels, 22050, track.samples.size()};
        }
        const convert::avi_layout layout(shape);
        std::vector<mm::bytes> frames;
        for (size_t k = 0; k < c.frames; ++k)
            frames.push_back(mm::bytes(24, uint8_t(k + 1)));

        mm::bytes assembled = layout.head();
        for (size_t r = 0; r < layout.records(); ++r) {
            ASSERT_EQ(assembled.size(), layout.record_start(r));
            const auto frame = layout.frame_of(r);
            const auto from = track.samples.begin() + long(layout.sound_start(r));
            const mm::bytes sound(from, from + long(layout.sound_size(r)));
            const mm::bytes record = layout.record(r, sound, frame ? frames[*frame] : mm::bytes{});
            assembled.insert(assembled.end(), record.begin(), record.end());
        }
        // The index read in uneven pieces.
        for (uint64_t at = assembled.size(); at < layout.file_size();) {
            uint8_t piece[13];
            const size_t got = layout.read_index(at, piece, sizeof piece);
            ASSERT_GT(got, 0u);
            assembled.insert(assembled.end(), piece, piece + got);
            at += got;
        }
        EXPECT_EQ(assembled.size(), layout.file_size());

        mm::movie m;
        m.micro_sec_per_frame = c.micro_sec_per_frame;
        mm::video_format video;
        video.width = 8;
        video.height = 3;
        video.colours = mm::cube_palette();
        m.streams.push_back(mm::video_stream(video));
        for (const mm::bytes& f : frames) {
            mm::record r;
            r.chunks.push_back(mm::data_chunk(0, "db", f));
            m.records.push_back(r);
        }
        if (c.channels) {
            mm::sound_layout lead;
            lead.initial_frames = mm::fitting_initial_frames(
                c.micro_sec_per_frame,
                mm::suggested_sound_buffer(mm::held_sound(track), c.micro_sec_per_frame, 0));
            EXPECT_EQ(layout.initial_frames(), lead.initial_frames);
            mm::add_sound(m, track, lead);
        }
        EXPECT_TRUE(assembled == mm::to_bytes(m));
    }
}

TEST(avi_layout, a_movie_past_4_gib_is_cut_to_the_frames_a_riff_file_holds)
{
    convert::movie_shape shape;
    shape.micro_sec_per_frame = 33333;
    shape.width = 320;
    shape.height = 200;
    shape.colours = mm::cube_palette();
    shape.frames = 100000;  // 6.4 GB of pictures
    shape.sound = convert::sound_shape{2, 22050, 2 * 22050 * 3334};
    EXPECT_THROW(convert::avi_layout{shape}, std::invalid_argument);
    const convert::movie_shape cut = convert::fitting_riff(shape);
    ASSERT_TRUE(cut.sound);
    EXPECT_GT(cut.frames, 60000u);
    EXPECT_LT(cut.frames, 70000u);
    // The sound of the frames kept, to the sample.
    EXPECT_EQ(cut.sound->bytes, 2 * (uint64_t(cut.frames) * 33333 * 22050 / 1000000));
    EXPECT_LE(convert::avi_layout(cut).file_size(), uint64_t(UINT32_MAX) + 8);
    convert::movie_shape one_more = cut;
    one_more.frames += 1;
    one_more.sound->bytes += 2 * 735;
    EXPECT_THROW(convert::avi_layout{one_more}, std::invalid_argument);
    shape.frames = 10;
    shape.sound.reset();
    EXPECT_EQ(convert::fitting_riff(shape).frames, 10u);
}

}  // namespace
