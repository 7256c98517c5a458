#include "automation/report_lines.h"

#include <cstdio>
#include <cstring>

namespace {

struct decimal_text {
    char text[24];
    explicit decimal_text(uint64_t value)
    {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    }
};

struct hex_text {
    char text[3];
    explicit hex_text(uint8_t value)
    {
        std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value));
    }
};

}  // namespace

void report_lines::count(const char* key, uint64_t value) { word(key, decimal_text(value).text); }

void report_lines::signed_count(const char* key, int64_t value)
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    word(key, digits);
}

void report_lines::hex_byte(const char* key, uint8_t value) { word(key, hex_text(value).text); }

void report_lines::mask_pair(const char* key, uint8_t master, uint8_t slave)
{
    this->key(key);
    text(hex_text(master).text);
    text(" ");
    text(hex_text(slave).text);
    text("\n");
}

void report_lines::word(const char* key, const char* value)
{
    this->key(key);
    text(value);
    text("\n");
}

void report_lines::list_begins(const char* key)
{
    this->key(key);
    list_empty_ = true;
}

void report_lines::list_count(uint64_t value) { list_item(decimal_text(value).text); }

void report_lines::list_hex_byte(uint8_t value) { list_item(hex_text(value).text); }

void report_lines::list_ends(const char* if_empty)
{
    if (list_empty_)
        text(if_empty);
    text("\n");
}

void report_lines::key(const char* key)
{
    text(key);
    text("=");
}

void report_lines::text(const char* text)
{
    out_.write(text, static_cast<uint32_t>(std::strlen(text)));
}

void report_lines::list_item(const char* item)
{
    if (!list_empty_)
        text(",");
    text(item);
    list_empty_ = false;
}
