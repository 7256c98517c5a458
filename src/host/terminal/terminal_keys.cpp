#include "host/terminal/terminal_keys.h"

#include "host/terminal/stream_keys.h"

namespace {

constexpr unsigned char escape = 0x1B;
// A terminal sends the bytes of one key's sequence together; an ESC with nothing after it
// within this time was the Esc key itself.
constexpr int escape_sequence_gap_ms = 30;
// The longest sequence taken as one key; a longer one is passed over in pieces.
constexpr int longest_sequence = 16;

}  // namespace

terminal_key_reader::terminal_key_reader(int fd, bool is_terminal)
    : fd_(fd), is_terminal_(is_terminal), ended_(fd < 0)
{
}

std::optional<unsigned char> terminal_key_reader::next_byte(int timeout_ms)
{
    return read_key_byte(fd_, timeout_ms, &ended_);
}

// ESC [ ... final, ESC O x: a cursor, function or keypad key, which has no ASCII code.
// ESC and another byte: Alt with that key, which has none either.
key_press terminal_key_reader::after_escape()
{
    const std::optional<unsigned char> second = next_byte(escape_sequence_gap_ms);
    if (!second)
        return key_press{escape, false};
    if (*second == '[') {
        for (int i = 0; i < longest_sequence; ++i) {
            const std::optional<unsigned char> byte = next_byte(escape_sequence_gap_ms);
            if (!byte || (*byte >= 0x40 && *byte <= 0x7E))
                break;
        }
    } else if (*second == 'O') {
        next_byte(escape_sequence_gap_ms);
    }
    return key_press{0, false};
}

std::optional<key_press> terminal_key_reader::next(int timeout_ms)
{
    const std::optional<unsigned char> byte = next_byte(timeout_ms);
    if (!byte)
        return std::nullopt;
    // A line feed from a text file or a terminal stands for Enter, which a PC keyboard
    // reports as CR.
    if (*byte == '\n')
        return key_press{0x0D, false};
    if (!is_terminal_)
        return key_press{*byte, false};
    if (*byte == escape)
        return after_escape();
    // Terminals send DEL for the Backspace key.
    if (*byte == 0x7F)
        return key_press{0x08, false};
    return key_press{*byte, false};
}
