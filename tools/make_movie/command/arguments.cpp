#include "arguments.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "long_options.h"

namespace make_movie {

std::string parsed_arguments::value_or(const std::string& name, const std::string& fallback) const
{
    auto it = options.find(name);
    return it == options.end() || it->second.empty() ? fallback : it->second.back();
}

bool parse_arguments(const std::vector<std::string>& args, const std::vector<option_entry>& entries,
                     parsed_arguments& parsed, std::string& error)
{
    std::vector<long_options::option> table;
    for (const option_entry& e : entries)
        table.push_back({e.name, e.value_name.empty() ? long_options::takes::nothing
                                                      : long_options::takes::value});
    const std::vector<std::string_view> words(args.begin(), args.end());
    const long_options::result r = long_options::parse(words, table, long_options::operands::mixed);
    for (const long_options::use& use : r.uses) {
        const option_entry& entry = entries[use.option];
        auto& values = parsed.options[entry.name];
        if (!values.empty() && !entry.repeatable) {
            error = "option '--" + entry.name + "' is given more than once";
            return false;
        }
        values.emplace_back(use.value);
    }
    parsed.operands.assign(r.operands.begin(), r.operands.end());
    const std::string name(r.name);
    switch (r.error) {
    case long_options::fault::none:
        return true;
    case long_options::fault::unknown:
        error = "unknown option '--" + name + "'";
        break;
    case long_options::fault::single_dash:
        error = "unknown option '" + std::string(r.word) + "' (options are spelt --name)";
        break;
    case long_options::fault::takes_no_value:
        error = "option '--" + name + "' takes no value";
        break;
    case long_options::fault::needs_value:
    case long_options::fault::value_after_equals_only: {  // not in make_movie's tables
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&](const option_entry& e) { return e.name == r.name; });
        error = "option '--" + name + "' needs a value (--" + name + "=" + entry->value_name + ")";
        break;
    }
    }
    return false;
}

std::optional<uint64_t> parse_number(const std::string& text, uint64_t min, uint64_t max,
                                     const std::string& option, std::string& error)
{
    bool digits =
        !text.empty() && text.size() <= 19 &&
        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    uint64_t value = digits ? std::strtoull(text.c_str(), nullptr, 10) : 0;
    if (!digits || value < min || value > max) {
        error = "--" + option + " wants a whole number from " + std::to_string(min) + " to " +
                std::to_string(max) + ", not '" + text + "'";
        return std::nullopt;
    }
    return value;
}

std::optional<double> parse_rate(const std::string& text, double max, const std::string& option,
                                 std::string& error)
{
    size_t dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    auto all_digits = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
    };
    bool well_formed = !whole.empty() && whole.size() <= 9 && all_digits(whole) &&
                       all_digits(fraction) && (dot == std::string::npos || !fraction.empty());
    double value = well_formed ? std::strtod(text.c_str(), nullptr) : 0;
    if (!well_formed || !(value > 0) || value > max) {
        error = "--" + option + " wants a number above 0 and at most " + std::to_string(int(max)) +
                ", not '" + text + "'";
        return std::nullopt;
    }
    return value;
}

}  // namespace make_movie
