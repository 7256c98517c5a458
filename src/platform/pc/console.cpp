// DOS console output: handles 1 and 2, the cursor, and single characters.
#include <cstdio>

#include <unistd.h>

#include "platform/pc/cpu.h"
#include "platform/pc/machine.h"
#include "platform/pc/machine_state.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t last_text_bytes = 256;

void write_to_host(std::FILE* stream, const char* bytes, size_t length)
{
    if (length == 0)
        return;
    if (pc().video_mode == 0x13)
        for (machine_observer* observer : pc().observers)
            observer->text_over_picture();
    std::fwrite(bytes, 1, length, stream);
    std::fflush(stream);
    pc().open_host_line = bytes[length - 1] == '\n' ? nullptr : stream;
}

}  // namespace

void machine_end_open_line()
{
    if (std::FILE* stream = pc().open_host_line)
        write_to_host(stream, "\n", 1);
}

// A mode set clears a PC's text screen; the host's terminal is never cleared, so a change
// to text mode ends the line the text left open instead, when that line stands on a
// terminal.
void machine_end_open_line_on_terminal()
{
    std::FILE* stream = pc().open_host_line;
    if (stream != nullptr && isatty(fileno(stream)))
        machine_end_open_line();
}

std::string machine_last_text() { return pc().last_text; }

void console_write(int handle, const char* text, uint32_t length)
{
    poll_point();
    if (text == nullptr || (handle != 1 && handle != 2))
        return;
    pc_machine& m = pc();
    if (length > 0)
        m.last_text.assign(text, length < last_text_bytes ? length : last_text_bytes);
    if (m.video_mode == 0x13) {
        for (uint32_t i = 0; i < length; ++i)
            m.text.put(static_cast<uint8_t>(text[i]), screen_memory);
        return;
    }
    write_to_host(handle == 1 ? stdout : stderr, text, length);
}

void text_cursor(int column, int row)
{
    poll_point();
    if (column < 1 || column > bios_text::columns || row < 1 || row > bios_text::rows)
        return;
    pc().text.set_cursor(column - 1, row - 1);
}

void emit_char(uint8_t c)
{
    poll_point();
    const char byte = static_cast<char>(c);
    write_to_host(stdout, &byte, 1);
}
