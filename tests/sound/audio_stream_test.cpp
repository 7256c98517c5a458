#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "avi/movie_state.h"
#include "machine_fixture.h"
#include "port_log.h"
#include "sound/audio_stream.h"
#include "sound/audio_stream_setup.h"
#include "sound/sound_blaster.h"

namespace {

struct sizing_case {
    uint32_t suggested, initial_frames;
    uint16_t chunks_per_buffer;
    uint32_t audio_buffer_size;
    uint16_t submit_threshold;
};

TEST(audio_sizing, halves_stay_under60000_bytes)
{
    const sizing_case cases[] = {
        {1470, 11, 33, 48510, 11}, {2940, 11, 20, 58800, 11}, {5512, 11, 10, 55120, 10},
        {6000, 4, 9, 54000, 4},  // 72000, 66000 and exactly 60000 are all reduced
        {20000, 1, 2, 40000, 1},   {60000, 1, 0, 0, 0},  // a chunk of 60000 leaves nothing
        {0, 11, 33, 0, 11},        {1470, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.suggested << " x " << c.initial_frames);
        size_audio_halves(c.suggested, c.initial_frames);
        EXPECT_EQ(audio_stream.chunks_per_buffer, c.chunks_per_buffer);
        EXPECT_EQ(audio_stream.audio_buffer_size, c.audio_buffer_size);
        EXPECT_EQ(audio_stream.submit_threshold, c.submit_threshold);
    }
}

// The reducing loop as written, in 16- and 32-bit unsigned arithmetic; false when it runs
// longer than `most_steps`.
bool sized_by_the_loop(uint32_t suggested, uint32_t initial_frames, uint64_t most_steps,
                       sizing_case* result)
{
    uint32_t size = suggested * initial_frames * 3;
    uint16_t chunks = static_cast<uint16_t>(static_cast<uint16_t>(initial_frames) * 3);
    const uint16_t threshold = static_cast<uint16_t>(initial_frames);
    for (uint64_t steps = 0; size >= 60000; ++steps) {
        if (steps == most_steps)
            return false;
        size -= suggested;
        --chunks;
    }
    *result = {suggested, initial_frames, chunks, size, std::min(threshold, chunks)};
    return true;
}

// Sizes near 2^32 wrap the loop's subtraction around, and the count of steps must still
// be the loop's: FFFFFFF0h takes three steps of +16 to 0, empty halves and no sound.
TEST(audio_sizing, matches_the_loop_across_the_wrap_around)
{
    size_audio_halves(0xFFFFFFF0, 1);
    EXPECT_EQ(audio_stream.audio_buffer_size, 0u);
    EXPECT_EQ(audio_stream.chunks_per_buffer, 0);

    std::vector<std::pair<uint32_t, uint32_t>> cases;
    for (uint32_t s : {1u, 2u, 1470u, 59999u, 60000u, 60001u, 65536u, 100000u, 0x55555556u,
                       0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xAAAAAAABu, 0xFFFF0000u, 0xFFFFFFF0u,
                       0xFFFFFFFEu, 0xFFFFFFFFu})
        for (uint32_t f : {1u, 2u, 3u, 11u, 21846u, 65535u, 65536u, 0x55555555u, 0xFFFFFFFFu})
            cases.emplace_back(s, f);
    uint64_t state = 12345;  // a fixed linear congruential sequence: the same cases every run
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 32);
    };
    for (int i = 0; i < 20000; ++i) {
        const uint32_t s = next(), f = next();
        cases.emplace_back(s, i % 2 ? f : f % 64);
        cases.emplace_back(s % 70000, f);
    }
    int compared = 0;
    for (const auto& [s, f] : cases) {
        sizing_case loop;
        if (!sized_by_the_loop(s, f, 2'000'000, &loop))
            continue;
        ++compared;
        SCOPED_TRACE(testing::Message() << std::hex << s << " x " << f);
        size_audio_halves(s, f);
        ASSERT_EQ(audio_stream.audio_buffer_size, loop.audio_buffer_size);
        ASSERT_EQ(audio_stream.chunks_per_buffer, loop.chunks_per_buffer);
        ASSERT_EQ(audio_stream.submit_threshold, loop.submit_threshold);
    }
    EXPECT_GT(compared, 30000);
}

// A stream that runs, on a card whose ports only log: the DMA count reads FFFFh (no block
// in progress) and the DSP always takes its bytes.
struct stream_fixture {
    port_log card, dma, pic;

    explicit stream_fixture(uint32_t suggested = 1470, uint32_t initial_frames = 11)
    {
        boot_simulated();
        sb_state = {0x220, 5, 1, 302, 1, 1, 1, {}, nullptr, 1};
        card.stand_on(0x220, 0x22F);
        dma.stand_on(0x00, 0x0F);
        dma.stand_on(0x80, 0x8F);
        dma.read_value = 0xFF;
        size_audio_halves(suggested, initial_frames);
        for (int half = 0; half < 2; ++half)
            audio_stream.audio_buffer[half] = sb_alloc_dma_buffer(
                audio_stream.audio_buffer_size + 16, &audio_stream.audio_buffer_phys[half]);
        movie_state.sound_active = 1;
    }

    // The chunk's bytes (value `fill`) in a file with a marker behind them.
    static void queue(uint32_t length, uint8_t fill = 0x55)
    {
        std::vector<uint8_t> data(length, fill);
        if (length & 1)
            data.push_back(0xEE);
        for (uint8_t c : {'N', 'E', 'X', 'T'})
            data.push_back(c);
        movie_file* file = open_movie_bytes(data);
        queue_audio_chunk(file, length);
        char next[4] = {};
        movie_read(file, next, 4);
        EXPECT_EQ(std::string(next, 4), "NEXT");
        movie_close(file);
    }

    // The lengths of the blocks started on the DSP so far.
    std::vector<uint32_t> blocks() const
    {
        std::vector<uint8_t> dsp;
        for (const auto& [port, value] : card.writes)
            if (port == 0x22C)
                dsp.push_back(value);
        std::vector<uint32_t> lengths;
        for (size_t i = 0; i + 2 < dsp.size(); ++i)
            if (dsp[i] == 0x14) {
                lengths.push_back(dsp[i + 1] + 256u * dsp[i + 2] + 1);
                i += 2;
            }
        return lengths;
    }
};

TEST(audio_queue, odd_chunk_keeps_its_pad_out_of_the_block)
{
    stream_fixture f;
    f.queue(1471, 0x11);
    EXPECT_EQ(audio_stream.fill_bytes, 1471);
    EXPECT_EQ(audio_stream.fill_chunks, 1);
    const uint8_t* half = far_bytes(audio_stream.audio_buffer[0]);
    EXPECT_EQ(half[1470], 0x11);
    EXPECT_EQ(half[1471], 0xEE);  // the pad byte lands behind the data
    f.queue(1471, 0x22);
    EXPECT_EQ(half[1471], 0x22);  // and the next chunk overwrites it
    EXPECT_EQ(audio_stream.fill_bytes, 2942);
}

TEST(audio_queue, sound_off_passes_chunks_over)
{
    stream_fixture f;
    movie_state.sound_active = 0;
    f.queue(1471);
    EXPECT_EQ(audio_stream.fill_bytes, 0);
    EXPECT_TRUE(f.card.writes.empty());
}

TEST(audio_queue, first_block_starts_at_the_threshold_then_at_full_halves)
{
    stream_fixture f;
    for (int i = 0; i < 10; ++i)
        f.queue(1470);
    EXPECT_TRUE(f.blocks().empty());
    f.queue(1470);
    EXPECT_EQ(f.blocks(), (std::vector<uint32_t>{11 * 1470}));
    EXPECT_EQ(audio_stream.fill_half, 1);
    EXPECT_EQ(audio_stream.submit_threshold, 33);
    for (int i = 0; i < 33; ++i)
        f.queue(1470);
    EXPECT_EQ(f.blocks(), (std::vector<uint32_t>{11 * 1470, 33 * 1470}));
    EXPECT_EQ(audio_stream.fill_half, 0);
}

TEST(audio_queue, chunks_that_do_not_fit_are_never_written_beyond_the_half)
{
    stream_fixture f(1470, 2);  // halves of 6 x 1470 = 8820 bytes and 16 spare
    f.queue(4000);
    // 4000 + 6000 would pass the room: the half holding 4000 goes to the card first.
    f.queue(6000);
    EXPECT_EQ(f.blocks(), (std::vector<uint32_t>{4000}));
    EXPECT_EQ(audio_stream.fill_bytes, 6000);
    // Larger than a whole half: passed over, and nothing is started for it.
    f.queue(9000);
    EXPECT_EQ(audio_stream.fill_bytes, 6000);
    EXPECT_EQ(f.blocks().size(), 1u);
}

// The first hand-over ends the priming even when its half held only empty chunks: the
// threshold becomes a full half of 6 chunks.
TEST(audio_queue, half_of_empty_chunks_starts_no_block_and_ends_the_priming)
{
    stream_fixture f(1470, 2);
    f.queue(0);
    f.queue(0);  // the threshold: a block of 0 bytes cannot be sent
    EXPECT_TRUE(f.blocks().empty());
    EXPECT_EQ(audio_stream.fill_chunks, 0);
    EXPECT_EQ(audio_stream.submit_threshold, audio_stream.chunks_per_buffer);
    for (int i = 0; i < 5; ++i)
        f.queue(100);
    EXPECT_TRUE(f.blocks().empty());
    f.queue(100);
    EXPECT_EQ(f.blocks(), (std::vector<uint32_t>{600}));
}

TEST(audio_format, short_long_and_odd_chunks_stay_in_step)
{
    struct format_case {
        uint32_t length;
        uint16_t channels;
        uint32_t rate;
    };
    const format_case cases[] = {
        {16, 2, 22050}, {17, 2, 22050}, {18, 1, 11025}, {14, 1, 11025}, {7, 1, 0x00AB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        boot_simulated();
        const uint8_t head[8] = {1, 0, static_cast<uint8_t>(c.channels), 0, 0x22, 0x56, 0, 0};
        std::vector<uint8_t> data(std::max<uint32_t>(c.length, 8), 0);
        std::copy(head, head + 8, data.begin());
        data.resize(c.length);
        if (c.length & 1)
            data.push_back(0);
        for (uint8_t ch : {'N', 'E', 'X', 'T'})
            data.push_back(ch);
        movie_file* file = open_movie_bytes(data);
        read_audio_format(file, c.length);
        char next[4] = {};
        movie_read(file, next, 4);
        EXPECT_EQ(std::string(next, 4), "NEXT");
        EXPECT_EQ(audio_format.channels, c.length >= 4 ? c.channels : 0);
    }
}

struct bad_format {
    uint16_t channels;
    uint32_t rate;
};

class unplayable_format : public testing::TestWithParam<bad_format> {};

// One case a process: the stream is opened once in a run.
TEST_P(unplayable_format, turns_the_sound_off)
{
    stream_fixture f;
    open_audio_stream(0);  // marks the format as expected (no BLASTER: the card stays)
    movie_state.sound_active = 1;
    std::vector<uint8_t> data = {1, 0, static_cast<uint8_t>(GetParam().channels), 0};
    for (int i = 0; i < 4; ++i)
        data.push_back(static_cast<uint8_t>(GetParam().rate >> (8 * i)));
    data.resize(16, 0);
    movie_file* file = open_movie_bytes(data);
    read_audio_format(file, 16);
    EXPECT_EQ(movie_state.sound_active, 0);
}

INSTANTIATE_TEST_SUITE_P(formats, unplayable_format,
                         testing::Values(bad_format{0, 22050}, bad_format{1, 0},
                                         bad_format{3, 22050}, bad_format{2, 0x80000000}));

}  // namespace
