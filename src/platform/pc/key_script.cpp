#include "platform/pc/key_script.h"

#include <string>

namespace {

// The reason an item is not a key of the notation.
std::string item_error(const key_item& item)
{
    const std::string_view text(item.text, item.length);
    switch (item.fault) {
    case key_fault::empty:
        return "empty key";
    case key_fault::unknown_key:
        return "unknown key '" + std::string(text.substr(0, item.name_length)) + "'";
    default:
        return "bad time '" + std::string(text.substr(item.name_length)) +
               "' (want @N for the Nth console call or @Tms for T milliseconds)";
    }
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
    key_script_reader reader(script.data(), static_cast<uint32_t>(script.size()));
    key_item item;
    for (int number = 1; reader.next(&item); ++number) {
        if (item.fault != key_fault::none) {
            result.keys.clear();
            result.error = "key " + std::to_string(number) + ": " + item_error(item);
            return result;
        }
        const noted_key& noted = item.key;
        result.keys.push_back({{noted.ascii, noted.ctrl_break}, noted.due, noted.at});
    }
    return result;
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
