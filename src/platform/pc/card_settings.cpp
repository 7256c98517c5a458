#include "platform/pc/card_settings.h"

#include <charconv>
#include <cstdio>

namespace {

bool parse_number(std::string_view digits, int base, unsigned* value)
{
    if (digits.empty() || digits.size() > 4)
        return false;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), *value, base);
    return error == std::errc{} && end == digits.data() + digits.size();
}

// One "Xvalue" word. The card decodes 16 ports from a base on a 16-byte boundary in the
// ISA I/O range above the system board's ports; its line is one of the 8259 pair's
// (line 2 reaches the CPU as line 9) and its channel one of the first 8237's.
std::string apply_setting(std::string_view word, card_settings* settings, unsigned* seen)
{
    const char letter = static_cast<char>(word[0] & ~0x20);
    const std::string_view digits = word.substr(1);
    unsigned value = 0;
    const unsigned bit = letter == 'A' ? 1 : letter == 'I' ? 2 : letter == 'D' ? 4 : 0;
    if (bit == 0)
        return "unknown setting '" + std::string(word) + "'";
    if (*seen & bit)
        return std::string("'") + letter + "' is given twice";
    *seen |= bit;
    switch (letter) {
    case 'A':
        if (!parse_number(digits, 16, &value) || value < 0x100 || value > 0x3F0 || value % 16)
            return "port '" + std::string(word) +
                   "' is not a hex base from 100 to 3F0 on a 16-port boundary";
        settings->port = static_cast<uint16_t>(value);
        break;
    case 'I':
        if (!parse_number(digits, 10, &value) || value < 2 || value > 15)
            return "line '" + std::string(word) + "' is not 2 to 15";
        settings->line = static_cast<uint8_t>(value);
        break;
    default:
        if (!parse_number(digits, 10, &value) || value > 3)
            return "channel '" + std::string(word) + "' is not 0 to 3";
        settings->channel = static_cast<uint8_t>(value);
        break;
    }
    return {};
}

}  // namespace

std::optional<card_settings> parse_card_settings(std::string_view text, std::string* error)
{
    card_settings settings;
    unsigned seen = 0;
    size_t start = 0;
    while (start < text.size()) {
        if (text[start] == ' ') {
            ++start;
            continue;
        }
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string reason = apply_setting(text.substr(start, end - start), &settings, &seen);
        if (!reason.empty()) {
            if (error != nullptr)
                *error = reason;
            return std::nullopt;
        }
        start = end;
    }
    if (seen != 7) {
        if (error != nullptr)
            *error = "want all of A<port> I<line> D<channel>, e.g. 'A220 I5 D1'";
        return std::nullopt;
    }
    return settings;
}

std::string format_card_settings(const card_settings& settings)
{
    char text[32];
    std::snprintf(text, sizeof text, "A%X I%u D%u", settings.port, settings.line, settings.channel);
    return text;
}
