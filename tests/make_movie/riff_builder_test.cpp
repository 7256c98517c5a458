// The RIFF builder: header layout, size fields, pad bytes and the overrides that make them lie.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "avi_writer/riff.h"

namespace mm = avi_writer;

namespace {

// Builds small RIFF trees and compares their serialized form byte for byte with hand-written
// arrays. Each table entry pairs a builder with its expected bytes, and one parameterized test
// runs them all, checking the computed size as well. Separate tests search a tree by
// four-character code, patch the node found and serialize again, and check how such codes are
// parsed and turned into numbers.
mm::bytes text(const std::string& s) { return mm::bytes(s.begin(), s.end()); }

struct builder_case {
    const char* name;
    // Held as a callable, so the tree is made inside the running test and not while the table of
    // cases is set up.
    std::function<mm::node()> build;
    mm::bytes expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of a raw
// dump of the struct.
void PrintTo(const builder_case& c, std::ostream* os) { *os << c.name; }

class riff_builder : public testing::TestWithParam<builder_case> {};

TEST_P(riff_builder, writes_exact_bytes)
{
    const builder_case& c = GetParam();
    mm::node n = c.build();
    mm::bytes written = mm::to_bytes(n);
    EXPECT_EQ(written, c.expected);
    // The computed size has to match the bytes really produced, pad included, even in cases whose
    // size field claims something else.
    EXPECT_EQ(n.encoded_size(), written.size());
}

// Little-endian size fields throughout: 3 is 03 00 00 00.
INSTANTIATE_TEST_SUITE_P(
    cases, riff_builder,
    testing::Values(
        builder_case{"even_body",
                     [] {
                         return mm::chunk("abcd", {1, 2});
                     },
                     {'a', 'b', 'c', 'd', 2, 0, 0, 0, 1, 2}},
        builder_case{"odd_body_gets_zero_pad",
                     [] {
                         // The size field stays 3 although four bytes follow it: the pad is
                         // written but not counted.
                         return mm::chunk("abcd", {1, 2, 3});
                     },
                     {'a', 'b', 'c', 'd', 3, 0, 0, 0, 1, 2, 3, 0}},
        builder_case{
            "empty_body", [] { return mm::chunk("JUNK", {}); }, {'J', 'U', 'N', 'K', 0, 0, 0, 0}},
        builder_case{"pad_suppressed",
                     [] { return mm::chunk("abcd", {7}).without_pad(); },
                     {'a', 'b', 'c', 'd', 1, 0, 0, 0, 7}},
        // The pad follows the bytes written, not the size that is claimed.
        builder_case{"declared_size_larger",
                     [] {
                         // Only the field changes: 0x12345 goes out low byte first as 45 23 01 00,
                         // and the body is still two bytes.
                         return mm::chunk("abcd", {1, 2}).with_size(0x12345);
                     },
                     {'a', 'b', 'c', 'd', 0x45, 0x23, 0x01, 0, 1, 2}},
        builder_case{"declared_odd_size_on_even_body",
                     [] {
                         return mm::chunk("abcd", {1, 2}).with_size(1);
                     },
                     {'a', 'b', 'c', 'd', 1, 0, 0, 0, 1, 2}},
        builder_case{"list_size_counts_type_and_padded_children",
                     [] {
                         // 22 is 4 for the list type, 10 for the first child (8 of header, 1 of
                         // body, 1 pad) and 8 for the empty second one.
                         return mm::list("hdrl", {mm::chunk("aaaa", {9}), mm::chunk("bbbb", {})});
                     },
                     {'L', 'I', 'S', 'T', 22, 0, 0, 0,   'h', 'd', 'r', 'l', 'a', 'a', 'a',
                      'a', 1,   0,   0,   0,  9, 0, 'b', 'b', 'b', 'b', 0,   0,   0,   0}},
        builder_case{"list_size_overridden",
                     [] { return mm::list("movi", {}).with_size(100); },
                     {'L', 'I', 'S', 'T', 100, 0, 0, 0, 'm', 'o', 'v', 'i'}},
        builder_case{"raw_is_verbatim_without_pad",
                     [] {
                         return mm::raw({0xDE, 0xAD, 0xBE});
                     },
                     {0xDE, 0xAD, 0xBE}},
        builder_case{"odd_raw_child_pads_its_list",
                     [] { return mm::list("rec ", {mm::raw({5})}); },
                     {'L', 'I', 'S', 'T', 5, 0, 0, 0, 'r', 'e', 'c', ' ', 5, 0}},
        builder_case{
            "riff_header",
            [] { return mm::riff("AVI ", {mm::chunk("JUNK", {})}); },
            {'R', 'I', 'F', 'F', 12, 0, 0, 0, 'A', 'V', 'I', ' ', 'J', 'U', 'N', 'K', 0, 0, 0, 0}},
        builder_case{"riff_ends_with_odd_garbage_unpadded",
                     [] { return mm::riff("AVI ", {mm::raw({0xEE})}); },
                     {'R', 'I', 'F', 'F', 5, 0, 0, 0, 'A', 'V', 'I', ' ', 0xEE}},
        builder_case{"riff_form_and_size_overridden",
                     [] {
                         mm::node n = mm::riff("AVIX", {}).with_size(0xFFFFFFFF);
                         // Replacing the id after building changes just the first four bytes; the
                         // form type and the overridden size stay as they were.
                         n.id = "RIFX";
                         return n;
                     },
                     {'R', 'I', 'F', 'X', 0xFF, 0xFF, 0xFF, 0xFF, 'A', 'V', 'I', 'X'}},
        builder_case{"junk_of_odd_size",
                     [] { return mm::junk(3); },
                     {'J', 'U', 'N', 'K', 3, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(riff_builder_find, finds_chunks_and_list_types_in_file_order)
{
    // Both lists hold an "avih" chunk with different text, so the search below shows which one
    // wins: the first in file order.
    mm::node file = mm::riff("AVI ", {mm::list("hdrl", {mm::chunk("avih", text("first"))}),
                                      mm::list("movi", {mm::chunk("avih", text("second"))})});
    ASSERT_NE(mm::find(file, "movi"), nullptr);
    EXPECT_EQ(mm::find(file, "movi")->what, mm::node::kind::list);
    ASSERT_NE(mm::find(file, "avih"), nullptr);
    EXPECT_EQ(mm::find(file, "avih")->body, text("first"));
    EXPECT_EQ(mm::find(file, "strh"), nullptr);

    // A patch through find shows in the bytes written.
    mm::find(file, "avih")->declared_size = 56;
    // Offset 28 is the low byte of the first avih's size field: 12 bytes of RIFF header, 12 of
    // LIST header, then 4 of chunk id.
    EXPECT_EQ(mm::to_bytes(file)[28], 56);
}

TEST(riff_builder_fourcc, accepts_only_four_characters)
{
    EXPECT_EQ(mm::fourcc::from_text("rec ").text(), "rec ");
    EXPECT_THROW(mm::fourcc::from_text("rec"), std::invalid_argument);
    EXPECT_THROW(mm::fourcc::from_text("movie"), std::invalid_argument);
    // The first character is the lowest byte: 'v' is 0x76 and 's', the last, is 0x73 at the top.
    EXPECT_EQ(mm::fourcc("vids").value(), 0x73646976u);
}

}  // namespace
