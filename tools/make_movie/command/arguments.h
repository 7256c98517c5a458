// A subcommand's options, read as long_options reads them: --name=VALUE or --name VALUE,
// --flag, operands among them; a lone "--" ends the options.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace make_movie {

struct option_entry {
    std::string name;        // without the leading "--"
    std::string value_name;  // empty for a flag that takes no value
    std::string help;
    bool repeatable = false;
};

struct parsed_arguments {
    std::map<std::string, std::vector<std::string>> options;
    std::vector<std::string> operands;

    bool has(const std::string& name) const { return options.count(name) != 0; }
    // The value given, or fallback when the option is absent.
    std::string value_or(const std::string& name, const std::string& fallback) const;
};

// False, with a message in error, for an unknown option, a missing or unwanted value, or an
// option given twice that may be given only once.
bool parse_arguments(const std::vector<std::string>& args, const std::vector<option_entry>& entries,
                     parsed_arguments& parsed, std::string& error);

// A whole decimal number from min to max; the message names the option.
std::optional<uint64_t> parse_number(const std::string& text, uint64_t min, uint64_t max,
                                     const std::string& option, std::string& error);
// A positive decimal number with an optional fraction, at most max.
std::optional<double> parse_rate(const std::string& text, double max, const std::string& option,
                                 std::string& error);

}  // namespace make_movie
