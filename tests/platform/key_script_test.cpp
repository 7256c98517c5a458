/*
 * Checks the parser of key scripts, comma-separated keys with an optional due point after "@": a
 * console call number, or a time when it ends in "ms". Good scripts are compared key by key; bad
 * ones must give a message and no keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/key_script.h"

namespace {

using rule = scripted_key::due_rule;

struct good_script {
    std::string text;
    std::vector<scripted_key> keys;
};

// Compares by hand every part the parser fills in: the character, the break mark, the rule and its
// number.
bool same(const scripted_key& a, const scripted_key& b)
{
    return a.key.ascii == b.key.ascii && a.key.ctrl_break == b.key.ctrl_break && a.rule == b.rule &&
           a.at == b.at;
}

scripted_key k(uint8_t ascii, rule r = rule::at_once, uint64_t at = 0, bool brk = false)
{
    return {{ascii, brk}, r, at};
}

class good_key_script : public testing::TestWithParam<good_script> {};

TEST_P(good_key_script, parses)
{
    const key_script_parse parsed = parse_key_script(GetParam().text);
    ASSERT_EQ(parsed.error, "");
    // The sizes must match before the loop indexes both lists.
    ASSERT_EQ(parsed.keys.size(), GetParam().keys.size());
    for (size_t i = 0; i < parsed.keys.size(); ++i)
        EXPECT_TRUE(same(parsed.keys[i], GetParam().keys[i])) << "key " << i;
}

// In "@@2" the first "@" is the key and the second starts the due point. Spaces are not trimmed,
// so a lone space is a key. Ctrl-Break has character 0 and is told apart by its mark.
INSTANTIATE_TEST_SUITE_P(
    scripts, good_key_script,
    testing::Values(good_script{"", {}}, good_script{"a", {k('a')}},
                    good_script{"esc,enter,space,ctrl-c,ctrl-break",
                                {k(0x1B), k(0x0D), k(0x20), k(0x03), k(0, rule::at_once, 0, true)}},
                    good_script{"ESC,Enter", {k(0x1B), k(0x0D)}},
                    good_script{"0x41,0xff,0X0a", {k(0x41), k(0xFF), k(0x0A)}},
                    good_script{"x@3,esc@250ms",
                                {k('x', rule::console_call, 3), k(0x1B, rule::clock_ms, 250)}},
                    good_script{"@,@@2, ", {k('@'), k('@', rule::console_call, 2), k(' ')}},
                    good_script{"n@4294967295", {k('n', rule::console_call, 4294967295u)}}));

class bad_key_script : public testing::TestWithParam<std::string> {};

TEST_P(bad_key_script, is_refused_with_a_reason)
{
    const key_script_parse parsed = parse_key_script(GetParam());
    EXPECT_NE(parsed.error, "");
    EXPECT_TRUE(parsed.keys.empty());
}

// 4294967296 is one more than the largest number accepted above. The last entry is one character
// in two UTF-8 bytes, so it is no single-byte key.
INSTANTIATE_TEST_SUITE_P(scripts, bad_key_script,
                         testing::Values(",", "a,", "a,,b", "ab", "escape", "0x", "0x4", "0x123",
                                         "0xZZ", "a@", "a@x", "a@5s", "a@ms", "a@-1", "a@+1",
                                         "a@4294967296", "a@99999999999999999999ms", "\xC3\xA9"));

TEST(bad_key_script_message, names_the_key_that_is_wrong)
{
    // Keys are counted from 1, and the message quotes the key without its "@2".
    EXPECT_EQ(parse_key_script("a,b,bogus@2").error, "key 3: unknown key 'bogus'");
}

}  // namespace
