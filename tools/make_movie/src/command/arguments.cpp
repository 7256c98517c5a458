#include "arguments.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace make_movie {

std::string parsed_arguments::value_or(const std::string& name, const std::string& fallback) const {
    auto it = options.find(name);
    return it == options.end() || it->second.empty() ? fallback : it->second.back();
}

bool parse_arguments(const std::vector<std::string>& args, const std::vector<option_entry>& entries,
                     parsed_arguments& parsed, std::string& error) {
    bool options_ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (options_ended || word.size() < 2 || word[0] != '-') {
            parsed.operands.push_back(word);
            continue;
        }
        if (word[1] != '-') {
            error = "unknown option '" + word + "' (options are spelt --name)";
            return false;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        size_t equals = word.find('=');
        std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        auto entry = std::find_if(entries.begin(), entries.end(),
                                 [&](const option_entry& s) { return s.name == name; });
        if (entry == entries.end()) {
            error = "unknown option '--" + name + "'";
            return false;
        }
        std::string value;
        if (entry->value_name.empty()) {
            if (equals != std::string::npos) {
                error = "option '--" + name + "' takes no value";
                return false;
            }
        } else if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            error = "option '--" + name + "' needs a value (--" + name + "=" + entry->value_name + ")";
            return false;
        }
        auto& values = parsed.options[name];
        if (!values.empty() && !entry->repeatable) {
            error = "option '--" + name + "' is given more than once";
            return false;
        }
        values.push_back(value);
    }
    return true;
}

std::optional<uint64_t> parse_number(const std::string& text, uint64_t min, uint64_t max,
                                     const std::string& option, std::string& error) {
    bool digits = !text.empty() && text.size() <= 19 &&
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
                                 std::string& error) {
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
        error = "--" + option + " wants a number above 0 and at most " +
                std::to_string(int(max)) + ", not '" + text + "'";
        return std::nullopt;
    }
    return value;
}

}  // namespace make_movie
