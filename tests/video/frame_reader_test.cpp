#include "video/frame_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(frame_reader, reads_past_the_end_give_zero_and_stay_at_the_end)
{
    // Bytes behind the end stand for an earlier frame's: none of them may come back.
    const std::vector<uint8_t> bytes = {0x34, 0x12, 0x56, 0x99, 0x99, 0x99};
    frame_reader in{bytes.data(), 3, 0};
    EXPECT_EQ(read_word(in), 0x1234);
    EXPECT_EQ(read_word(in), 0x0056);  // cut off: the missing high byte reads as 0
    EXPECT_EQ(in.position, 3u);
    EXPECT_EQ(read_byte(in), 0);
    EXPECT_EQ(read_word(in), 0);
    skip_bytes(in, 5);
    EXPECT_EQ(in.position, 3u);
    EXPECT_EQ(bytes_left(in), 0u);
}

TEST(frame_reader, takes_and_pads_whole_spans)
{
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 0x99, 0x99, 0x99};
    frame_reader in{bytes.data(), 5, 0};
    EXPECT_EQ(records_left(in, 2), 2u);
    EXPECT_EQ(records_left(in, 0), 0u);
    EXPECT_EQ(take_bytes(in, 2), bytes.data());

    // In place while the data holds the span; otherwise the bytes left and zeros.
    uint8_t spare[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    frame_reader copy = in;
    EXPECT_EQ(read_bytes(copy, 3, spare), bytes.data() + 2);
    EXPECT_EQ(read_bytes(in, 4, spare), spare);
    EXPECT_EQ(std::vector<uint8_t>(spare, spare + 4), (std::vector<uint8_t>{3, 4, 5, 0}));
    EXPECT_EQ(in.position, 5u);

    // A span longer than what is left is refused and leaves the reader at the end.
    frame_reader short_one{bytes.data(), 5, 1};
    EXPECT_EQ(take_bytes(short_one, 5), nullptr);
    EXPECT_EQ(short_one.position, 5u);
}

TEST(frame_reader, ends_at_the_chunk_or_the_room_and_is_empty_without_a_buffer)
{
    std::vector<uint8_t> buffer(16);
    movie_state = movie_state_record{};
    movie_state.frame_buffer_room = 16;
    movie_state.chunk_length = 10;
    EXPECT_EQ(reader_over_chunk().end, 0u);
    EXPECT_EQ(reader_over_room().end, 0u);

    movie_state.frame_buffer = buffer.data();
    EXPECT_EQ(reader_over_chunk().end, 10u);
    EXPECT_EQ(reader_over_room().end, 16u);
    movie_state.chunk_length = 1000;  // a chunk read only as far as the room holds it
    EXPECT_EQ(reader_over_chunk().end, 16u);
    movie_state = movie_state_record{};
}

}  // namespace
