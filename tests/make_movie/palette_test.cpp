// The fixed colour cube and the palette-change record.
#include <gtest/gtest.h>

#include "avi_writer/palette.h"

namespace mm = avi_writer;

namespace {

// All 256 indices must come back unchanged, so no two entries of the cube can share a colour:
// equal colours would reduce to one index and fail for the other.
TEST(cube_palette, every_entry_reduces_back_to_its_own_index)
{
    mm::palette cube = mm::cube_palette();
    ASSERT_EQ(cube.size(), 256u);
    for (unsigned i = 0; i < 256; ++i)
        EXPECT_EQ(mm::cube_index(cube[i]), i) << "entry " << i;
}

// An index packs red in its top three bits, green in the next three and blue in the low two. One
// step of red is therefore 255 / 7, cut to 36 (index 20h), and one step of blue is 255 / 3 = 85
// (index 01h).
TEST(cube_palette, primaries_sit_at_the_cube_corners)
{
    mm::palette cube = mm::cube_palette();
    EXPECT_EQ(cube[0x00], (mm::rgb{0, 0, 0}));
    EXPECT_EQ(cube[0xE0], (mm::rgb{255, 0, 0}));
    EXPECT_EQ(cube[0x1C], (mm::rgb{0, 255, 0}));
    EXPECT_EQ(cube[0x03], (mm::rgb{0, 0, 255}));
    EXPECT_EQ(cube[0xFF], (mm::rgb{255, 255, 255}));
    EXPECT_EQ(cube[0x20], (mm::rgb{36, 0, 0}));
    EXPECT_EQ(cube[0x01], (mm::rgb{0, 0, 85}));
}

TEST(cube_palette, inverted_and_nearest)
{
    mm::palette cube = mm::cube_palette();
    mm::palette negative = mm::inverted(cube);
    EXPECT_EQ(negative[0x00], (mm::rgb{255, 255, 255}));
    EXPECT_EQ(negative[0xE0], (mm::rgb{0, 255, 255}));
    // E1h is full red, no green and one step of blue, {255, 0, 85}, which is 5 away in each
    // channel.
    EXPECT_EQ(mm::nearest_index(cube, {250, 5, 80}), 0xE1);
    // A tie goes to the lower index.
    EXPECT_EQ(mm::nearest_index({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, {4, 0, 0}), 0);
    // An empty palette gives index 0 instead of failing, so the result need not be a valid index
    // into the palette passed.
    EXPECT_EQ(mm::nearest_index({}, {4, 0, 0}), 0);
}

struct change_case {
    const char* name;
    mm::palette_change change;
    mm::bytes expected;
};

void PrintTo(const change_case& c, std::ostream* os) { *os << c.name; }

class palette_change_record : public testing::TestWithParam<change_case> {};

TEST_P(palette_change_record, encodes)
{
    EXPECT_EQ(mm::encode(GetParam().change), GetParam().expected);
}

// Leaving the count empty makes the record state the number of entries. A count given here is
// written as it stands, even when it disagrees: 200 with one entry still yields a single four-byte
// entry. The flags word goes out low byte first, 1234h as 34h 12h.
mm::palette_change make_change(uint8_t first, mm::palette entries,
                               std::optional<uint8_t> count = {}, uint16_t flags = 0,
                               uint8_t entry_flags = 0)
{
    mm::palette_change c;
    c.first = first;
    c.entries = std::move(entries);
    c.count = count;
    c.flags = flags;
    c.entry_flags = entry_flags;
    return c;
}

// Byte 0 first register, byte 1 count, bytes 2-3 flags, then red, green, blue, flags.
INSTANTIATE_TEST_SUITE_P(cases, palette_change_record,
                         testing::Values(change_case{"two_entries",
                                                     make_change(16, {{1, 2, 3}, {4, 5, 6}}),
                                                     {16, 2, 0, 0, 1, 2, 3, 0, 4, 5, 6, 0}},
                                         change_case{"flags_words",
                                                     make_change(0, {{9, 8, 7}}, {}, 0x1234, 0x55),
                                                     {0, 1, 0x34, 0x12, 9, 8, 7, 0x55}},
                                         change_case{"count_claims_more_than_written",
                                                     make_change(3, {{1, 1, 1}}, 200),
                                                     {3, 200, 0, 0, 1, 1, 1, 0}},
                                         change_case{
                                             "no_entries", make_change(5, {}), {5, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The count is one byte, so 256 entries wrap to 0 while all of them are still written: 4 + 4 * 256
// = 1028 bytes.
TEST(palette_change_record, full_palette_counts_as_zero)
{
    mm::bytes record = mm::encode(make_change(0, mm::cube_palette()));
    ASSERT_EQ(record.size(), 4u + 4 * 256);
    EXPECT_EQ(record[1], 0);
    // Entry 0xE0, full red, in red-green-blue order.
    EXPECT_EQ(record[4 + 4 * 0xE0], 255);
    EXPECT_EQ(record[4 + 4 * 0xE0 + 1], 0);
    EXPECT_EQ(record[4 + 4 * 0xE0 + 2], 0);
}

}  // namespace
