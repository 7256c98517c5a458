#include "platform/pc/key_script.h"

#include <charconv>

namespace {

struct named_key {
    std::string_view name;
    key_press key;
};

constexpr named_key named_keys[] = {
    {"esc", {0x1B, false}},    {"enter", {0x0D, false}},     {"space", {0x20, false}},
    {"ctrl-c", {0x03, false}}, {"ctrl-break", {0x00, true}},
};

bool same_letters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i])
            return false;
    }
    return true;
}

bool parse_hex_byte(std::string_view digits, uint8_t* value)
{
    if (digits.size() != 2)
        return false;
    unsigned parsed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + 2, parsed, 16);
    if (error != std::errc{} || end != digits.data() + 2)
        return false;
    *value = static_cast<uint8_t>(parsed);
    return true;
}

bool parse_key_name(std::string_view text, key_press* key)
{
    if (text.size() == 1) {
        *key = {static_cast<uint8_t>(text[0]), false};
        return true;
    }
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        key->ctrl_break = false;
        return parse_hex_byte(text.substr(2), &key->ascii);
    }
    for (const named_key& named : named_keys)
        if (same_letters(text, named.name)) {
            *key = named.key;
            return true;
        }
    return false;
}

bool parse_count(std::string_view digits, uint64_t* value)
{
    if (digits.empty())
        return false;
    uint32_t parsed = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), parsed, 10);
    if (error != std::errc{} || end != digits.data() + digits.size())
        return false;
    *value = parsed;
    return true;
}

bool parse_due(std::string_view text, scripted_key* key)
{
    if (text.size() > 2 && text.substr(text.size() - 2) == "ms") {
        key->rule = scripted_key::due_rule::clock_ms;
        return parse_count(text.substr(0, text.size() - 2), &key->at);
    }
    key->rule = scripted_key::due_rule::console_call;
    return parse_count(text, &key->at);
}

// One item: the key is what stands before an '@' that is not the item's first
// character, so that `@` and `@@3` name the key '@'.
std::string parse_item(std::string_view item, scripted_key* key)
{
    if (item.empty())
        return "empty key";
    const size_t at = item.find('@', 1);
    const std::string_view name = item.substr(0, at);
    if (!parse_key_name(name, &key->key))
        return "unknown key '" + std::string(name) + "'";
    if (at == std::string_view::npos)
        return {};
    const std::string_view due = item.substr(at + 1);
    if (!parse_due(due, key))
        return "bad time '@" + std::string(due) +
               "' (want @N for the Nth console call or @Tms for T milliseconds)";
    return {};
}

}  // namespace

bool scripted_key::due(const key_moment& now) const
{
    switch (rule) {
    case due_rule::console_call:
        return now.console_call >= at;
    case due_rule::clock_ms:
        return now.clock_ms >= at;
    default:
        return true;
    }
}

key_script_parse parse_key_script(std::string_view script)
{
    key_script_parse result;
    if (script.empty())
        return result;
    size_t start = 0;
    for (int number = 1;; ++number) {
        const size_t comma = script.find(',', start);
        const std::string_view item = script.substr(start, comma - start);
        scripted_key key;
        const std::string error = parse_item(item, &key);
        if (!error.empty()) {
            result.keys.clear();
            result.error = "key " + std::to_string(number) + ": " + error;
            return result;
        }
        result.keys.push_back(key);
        if (comma == std::string_view::npos)
            return result;
        start = comma + 1;
    }
}

std::optional<key_press> key_script_source::ready_key(const key_moment& now)
{
    if (next_ == keys_.size() || !keys_[next_].due(now))
        return std::nullopt;
    return keys_[next_++].key;
}

key_press key_script_source::wait_key()
{
    if (next_ == keys_.size())
        return enter_key;
    return keys_[next_++].key;
}
