#include "automation/key_notation.h"

namespace {

struct named_key {
    const char* name;
    uint8_t ascii;
    uint8_t scan;
    bool ctrl_break;
};

constexpr named_key named_keys[] = {
    {"esc", 0x1B, 0x01, false},    {"enter", 0x0D, 0x1C, false},     {"space", 0x20, 0x39, false},
    {"ctrl-c", 0x03, 0x2E, false}, {"ctrl-break", 0x00, 0x00, true},
};

// `text` equals the lower-case `name`, letters compared without case.
bool same_letters(const char* text, uint32_t length, const char* name)
{
    uint32_t i = 0;
    for (; i < length && name[i] != 0; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i])
            return false;
    }
    return i == length && name[i] == 0;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool parse_key_name(const char* text, uint32_t length, noted_key* key)
{
    if (length == 1) {
        key->ascii = static_cast<uint8_t>(text[0]);
        return true;
    }
    if (length > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (length != 4 || hex_digit(text[2]) < 0 || hex_digit(text[3]) < 0)
            return false;
        key->ascii = static_cast<uint8_t>(hex_digit(text[2]) << 4 | hex_digit(text[3]));
        return true;
    }
    for (const named_key& named : named_keys)
        if (same_letters(text, length, named.name)) {
            key->ascii = named.ascii;
            key->scan = named.scan;
            key->ctrl_break = named.ctrl_break;
            return true;
        }
    return false;
}

// Decimal digits only, at least one, up to 4,294,967,295.
bool parse_count(const char* digits, uint32_t length, uint32_t* value)
{
    if (length == 0)
        return false;
    uint64_t parsed = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return false;
        parsed = parsed * 10 + static_cast<uint32_t>(digits[i] - '0');
        if (parsed > 0xFFFFFFFFu)
            return false;
    }
    *value = static_cast<uint32_t>(parsed);
    return true;
}

bool parse_due(const char* text, uint32_t length, noted_key* key)
{
    if (length > 2 && text[length - 2] == 'm' && text[length - 1] == 's') {
        key->due = key_due::clock_ms;
        return parse_count(text, length - 2, &key->at);
    }
    key->due = key_due::console_call;
    return parse_count(text, length, &key->at);
}

key_fault parse_item(key_item* item)
{
    if (item->length == 0)
        return key_fault::empty;
    uint32_t name_length = 1;
    while (name_length < item->length && item->text[name_length] != '@')
        ++name_length;
    item->name_length = name_length;
    if (!parse_key_name(item->text, name_length, &item->key))
        return key_fault::unknown_key;
    if (name_length == item->length)
        return key_fault::none;
    if (!parse_due(item->text + name_length + 1, item->length - name_length - 1, &item->key))
        return key_fault::bad_time;
    return key_fault::none;
}

}  // namespace

key_script_reader::key_script_reader(const char* script, uint32_t length)
    : at_(script), end_(script + length), done_(length == 0)
{
}

bool key_script_reader::next(key_item* item)
{
    if (done_)
        return false;
    const char* comma = at_;
    while (comma != end_ && *comma != ',')
        ++comma;
    *item = key_item{};
    item->text = at_;
    item->length = static_cast<uint32_t>(comma - at_);
    item->fault = parse_item(item);
    done_ = comma == end_;
    if (!done_)
        at_ = comma + 1;
    return true;
}
