/*
 * Checks the parser and the formatter of a card's settings text with two tables. Accepted texts
 * are parsed, compared field by field and formatted again; refused ones must give no value and
 * leave a message in the caller's error string.
 */
#include <gtest/gtest.h>

#include "platform/pc/card_settings.h"

namespace {

struct good_settings {
    const char* text;
    uint16_t port;
    uint8_t line;
    uint8_t channel;
    const char* formatted;
};

class good_card_settings : public testing::TestWithParam<good_settings> {};

TEST_P(good_card_settings, parse_and_format)
{
    std::string error;
    const std::optional<card_settings> s = parse_card_settings(GetParam().text, &error);
    // A refusal has to end the case here, because the lines below dereference the optional.
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->port, GetParam().port);
    EXPECT_EQ(s->line, GetParam().line);
    EXPECT_EQ(s->channel, GetParam().channel);
    EXPECT_EQ(format_card_settings(*s), GetParam().formatted);
}

// The last column is the normal form: "D3  A240 I7" has its tokens out of order and two spaces,
// yet formats as "A240 I7 D3". Lower case and outer spaces are accepted too.
INSTANTIATE_TEST_SUITE_P(settings, good_card_settings,
                         testing::Values(good_settings{"A220 I5 D1", 0x220, 5, 1, "A220 I5 D1"},
                                         good_settings{"D3  A240 I7", 0x240, 7, 3, "A240 I7 D3"},
                                         good_settings{" a2a0 i10 d0 ", 0x2A0, 10, 0,
                                                       "A2A0 I10 D0"},
                                         good_settings{"A100 I2 D0", 0x100, 2, 0, "A100 I2 D0"}));

class bad_card_settings : public testing::TestWithParam<const char*> {};

TEST_P(bad_card_settings, are_refused_with_a_reason)
{
    std::string error;
    EXPECT_FALSE(parse_card_settings(GetParam(), &error));
    EXPECT_NE(error, "");
}

// Covers missing, repeated and unknown tokens, values out of range, commas as separators, and
// digits followed by a stray letter.
INSTANTIATE_TEST_SUITE_P(settings, bad_card_settings,
                         testing::Values("", "A220 I5", "A220 I5 D1 D1", "A22 I5 D1", "A22F I5 D1",
                                         "A400 I5 D1", "AZZ I5 D1", "A220 I1 D1", "A220 I16 D1",
                                         "A220 I5 D4", "A220 I5 D", "A220 I5 D1 T4", "A220,I5,D1",
                                         "A220 I5x D1", "A10220 I5 D1"));

}  // namespace
