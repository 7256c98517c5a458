#include "long_options.h"

#include <algorithm>

namespace long_options {

namespace {

result& refuse(result& r, fault error, std::string_view word, std::string_view name)
{
    r.error = error;
    r.word = word;
    r.name = name;
    return r;
}

}  // namespace

result parse(std::span<const std::string_view> words, std::span<const option> table, operands where)
{
    result r;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (word == "--") {
            r.operands.insert(r.operands.end(), words.begin() + i + 1, words.end());
            break;
        }
        if (!word.starts_with("--")) {
            if (where == operands::last) {
                r.operands.insert(r.operands.end(), words.begin() + i, words.end());
                break;
            }
            if (word.size() >= 2 && word[0] == '-')
                return refuse(r, fault::single_dash, word, word.substr(1));
            r.operands.push_back(word);
            continue;
        }
        const size_t equals = word.find('=');
        const std::string_view name = word.substr(2, equals == word.npos ? word.npos : equals - 2);
        const auto found = std::find_if(table.begin(), table.end(),
                                        [&](const option& o) { return o.name == name; });
        if (found == table.end())
            return refuse(r, fault::unknown, word, name);
        use u{static_cast<size_t>(found - table.begin()), {}};
        if (equals != word.npos) {
            if (found->argument == takes::nothing)
                return refuse(r, fault::takes_no_value, word, name);
            u.value = word.substr(equals + 1);
        } else if (found->argument == takes::value_after_equals) {
            return refuse(r, fault::value_after_equals_only, word, name);
        } else if (found->argument == takes::value) {
            if (i + 1 == words.size())
                return refuse(r, fault::needs_value, word, name);
            u.value = words[++i];
        }
        r.uses.push_back(u);
    }
    return r;
}

}  // namespace long_options
