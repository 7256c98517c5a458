// The long-option reader, in both of its forms: the host's (options first, the first operand
// ends them) and make_movie's (operands among the options).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "long_options.h"

namespace {

using long_options::fault;
using long_options::operands;
using long_options::takes;

// One option for each way of taking an argument. The reader reports a use as an index into this
// table.
constexpr long_options::option table[] = {
    {"fullscreen", takes::nothing},
    {"video", takes::value},
    {"record", takes::value_after_equals},
};

// One row of the table below: the words given and what must come back. The last three members have
// defaults, so a row without a fault leaves them out.
struct reading {
    const char* what;
    operands where;
    std::vector<std::string_view> words;
    std::vector<std::string> uses;  // NAME for an option that takes nothing, else NAME=VALUE
    std::vector<std::string_view> operands_found;
    fault error = fault::none;
    std::string_view word = {};  // the word at fault
    std::string_view name = {};
};

void PrintTo(const reading& r, std::ostream* os) { *os << r.what; }

class long_option_reading : public testing::TestWithParam<reading> {};

// Turns each reported use back into text, so that options, their values and their order are
// compared in one step and a failure prints readably.
TEST_P(long_option_reading, gives_the_options_operands_and_fault)
{
    const reading& c = GetParam();
    const long_options::result r = long_options::parse(c.words, table, c.where);
    std::vector<std::string> uses;
    for (const long_options::use& use : r.uses) {
        const long_options::option& o = table[use.option];
        std::string shown(o.name);
        // The equals sign is added even to an empty value: "--video=" is shown as "video=", which
        // tells it apart from an option without a value.
        if (o.argument != takes::nothing)
            shown.append("=").append(use.value);
        uses.push_back(shown);
    }
    // Checked for faulty input as well: the uses found before the fault must be kept.
    EXPECT_EQ(uses, c.uses);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.word, c.word);
    EXPECT_EQ(r.name, c.name);
    // Operands are compared only when parsing succeeds. In value_missing_at_the_end, "m" comes
    // before the fault, but the row lists no operands and makes no claim about them.
    if (c.error == fault::none) {
        EXPECT_EQ(r.operands, c.operands_found);
    }
}

// Rows are filled by position, in the order of reading's members, and the first string also names
// the test. The same kind of word can differ by mode: with operands::last, "-info" is an operand
// that ends the options, while with operands::mixed, "-w" is a single_dash fault. A lone "-" is an
// operand among mixed options. A "--" ends the options in both modes and is not itself reported.
// In a fault, word is the whole word as given and name is the part after the dashes and before any
// equals sign: "--colour=red" gives "colour".
const reading readings[] = {
    {"nothing", operands::last, {}, {}, {}},
    {"value_after_equals", operands::last, {"--video=none", "m"}, {"video=none"}, {"m"}},
    {"value_as_the_next_word", operands::last, {"--video", "none", "m"}, {"video=none"}, {"m"}},
    {"next_word_taken_whatever_it_is",
     operands::mixed,
     {"--video", "--fullscreen"},
     {"video=--fullscreen"},
     {}},
    {"value_with_an_equals_sign", operands::last, {"--video=a=b"}, {"video=a=b"}, {}},
    {"empty_value", operands::last, {"--video="}, {"video="}, {}},
    {"flag", operands::last, {"--fullscreen", "m"}, {"fullscreen"}, {"m"}},
    {"flag_with_a_value",
     operands::last,
     {"--fullscreen=yes"},
     {},
     {},
     fault::takes_no_value,
     "--fullscreen=yes",
     "fullscreen"},
    {"value_missing_at_the_end",
     operands::mixed,
     {"m", "--video"},
     {},
     {},
     fault::needs_value,
     "--video",
     "video"},
    {"unknown",
     operands::mixed,
     {"--colour=red", "m"},
     {},
     {},
     fault::unknown,
     "--colour=red",
     "colour"},
    {"no_abbreviations",
     operands::last,
     {"--vid=none"},
     {},
     {},
     fault::unknown,
     "--vid=none",
     "vid"},
    {"options_before_a_fault_kept",
     operands::last,
     {"--fullscreen", "--bogus", "--video=x"},
     {"fullscreen"},
     {},
     fault::unknown,
     "--bogus",
     "bogus"},
    {"repeated_in_order",
     operands::mixed,
     {"--video=a", "m", "--video", "b"},
     {"video=a", "video=b"},
     {"m"}},
    // GNU's optional argument: the folder only after '=', so a movie after it is not taken for it.
    {"optional_value_after_equals", operands::last, {"--record=out", "m"}, {"record=out"}, {"m"}},
    {"optional_value_empty", operands::last, {"--record="}, {"record="}, {}},
    {"optional_value_not_the_next_word",
     operands::last,
     {"--record", "movie.avi"},
     {},
     {},
     fault::value_after_equals_only,
     "--record",
     "record"},
    {"first_operand_ends_the_options",
     operands::last,
     {"m", "--video=none", "--bogus"},
     {},
     {"m", "--video=none", "--bogus"}},
    {"single_dash_word_is_an_operand",
     operands::last,
     {"--fullscreen", "-info", "--video=x"},
     {"fullscreen"},
     {"-info", "--video=x"}},
    {"lone_dashes_end_the_options", operands::last, {"--", "--video=none"}, {}, {"--video=none"}},
    {"operands_among_options",
     operands::mixed,
     {"a", "--fullscreen", "b", "--video", "v", "c"},
     {"fullscreen", "video=v"},
     {"a", "b", "c"}},
    {"lone_dashes_end_mixed_options",
     operands::mixed,
     {"a", "--", "--fullscreen", "-w"},
     {},
     {"a", "--fullscreen", "-w"}},
    {"one_dash_alone_is_an_operand", operands::mixed, {"-", "--fullscreen"}, {"fullscreen"}, {"-"}},
    {"single_dash_option_refused",
     operands::mixed,
     {"m", "-w"},
     {},
     {},
     fault::single_dash,
     "-w",
     "w"},
};

// ValuesIn copies the rows, and each becomes a test of its own, so one failing row does not hide
// the others.
INSTANTIATE_TEST_SUITE_P(cases, long_option_reading, testing::ValuesIn(readings),
                         [](const testing::TestParamInfo<reading>& info) {
                             // These names must be unique and hold only letters, digits and
                             // underscores, so a new row needs a name of that form.
                             return info.param.what;
                         });

}  // namespace
