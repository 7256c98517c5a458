// GNU-style long options: --name, --name=VALUE and --name VALUE; a lone "--" ends the
// options. No abbreviations and no short options. Nothing is printed: a fault comes back
// with the word at fault, and each program words its own message.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace long_options {

enum class takes {
    nothing,
    value,               // --name=VALUE or --name VALUE
    value_after_equals,  // --name=VALUE only, as GNU's optional argument: a following word
                         // is never taken for it
};

struct option {
    std::string_view name;  // without the leading "--"
    takes argument = takes::nothing;
};

// Where the operands stand.
enum class operands {
    last,   // the first word that does not start with "--" ends the options: it and every
            // word after it are operands (a command line handed on unchanged)
    mixed,  // among the options; a word of one dash and more (-x) is refused
};

enum class fault {
    none,
    unknown,
    single_dash,
    takes_no_value,
    value_after_equals_only,
    needs_value
};

struct use {
    size_t option;           // its index in the table
    std::string_view value;  // empty for an option that takes nothing
};

struct result {
    std::vector<use> uses;  // in the order given, each repetition kept, up to any fault
    std::vector<std::string_view> operands;
    fault error = fault::none;
    std::string_view word;  // the word at fault
    std::string_view name;  // its option's name: no dashes, no "=VALUE"
};

result parse(std::span<const std::string_view> words, std::span<const option> table,
             operands where);

}  // namespace long_options
