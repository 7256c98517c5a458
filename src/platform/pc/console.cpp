#include "platform/pc/console.h"

#include <cstdio>

#include <unistd.h>

#include "platform/pc/machine_state.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t last_text_bytes = 256;

void write_to_host(pc_machine& m, std::FILE* stream, const char* bytes, size_t length)
{
    if (length == 0)
        return;
    if (m.video_mode == 0x13)
        for (machine_observer* observer : m.observers)
            observer->text_over_picture();
    std::fwrite(bytes, 1, length, stream);
    std::fflush(stream);
    m.open_host_line = bytes[length - 1] == '\n' ? nullptr : stream;
}

}  // namespace

void console_end_open_line(pc_machine& m)
{
    if (std::FILE* stream = m.open_host_line)
        write_to_host(m, stream, "\n", 1);
}

// A mode set clears a PC's text screen; the host's terminal is never cleared, so a change
// to text mode ends the line the text left open instead, when that line stands on a
// terminal.
void console_end_open_line_on_terminal(pc_machine& m)
{
    std::FILE* stream = m.open_host_line;
    if (stream != nullptr && isatty(fileno(stream)))
        console_end_open_line(m);
}

void console_write_text(pc_machine& m, int handle, const char* text, uint32_t length)
{
    if (text == nullptr || (handle != 1 && handle != 2))
        return;
    if (length > 0)
        m.last_text.assign(text, length < last_text_bytes ? length : last_text_bytes);
    if (m.video_mode == 0x13) {
        for (uint32_t i = 0; i < length; ++i)
            m.text.put(static_cast<uint8_t>(text[i]), screen_memory);
        return;
    }
    write_to_host(m, handle == 1 ? stdout : stderr, text, length);
}

void console_move_cursor(bios_text& text, int column, int row)
{
    if (column < 1 || column > bios_text::columns || row < 1 || row > bios_text::rows)
        return;
    text.set_cursor(column - 1, row - 1);
}

void console_write_char(pc_machine& m, uint8_t c)
{
    const char byte = static_cast<char>(c);
    write_to_host(m, stdout, &byte, 1);
}
