#include <cstdio>
#include <cstring>

#include "automation/key_notation.h"
#include "platform/dos/dos_runtime.h"
#include "platform/dos/test_hooks.h"
#include "platform/dos/test_hooks/hook_jobs.h"
#include "platform/platform.h"

namespace {

constexpr int max_keys = 256;
uint16_t script[max_keys];    // scan << 8 | ASCII; 0 for Ctrl-Break
uint32_t due_call[max_keys];  // 0: at once
int script_length = 0;
int script_next = 0;
uint32_t console_calls = 0;

constexpr uint16_t enter_code = 0x1C0D;

[[noreturn]] void refuse_script(const char* format, int number)
{
    char message[96];
    const int size = std::snprintf(message, sizeof message, format, number);
    console_write(2, message, static_cast<uint32_t>(size));
    process_exit(2);
}

bool buffer_empty()
{
    dos_registers r = dos_call_registers(0x0100);
    dos_int_16(&r);
    return (r.flags & zero_flag) != 0;
}

// INT 16h AH=05h; a Ctrl-Break also runs INT 1Bh, as the BIOS keyboard handler does.
bool push_key(uint16_t code)
{
    dos_registers r = dos_call_registers(0x0500);
    r.ecx = code;
    dos_int_16(&r);
    if ((r.eax & 0xFF) != 0)
        return false;
    if (code == 0)
        asm volatile("int $0x1b" ::: "memory", "cc");
    return true;
}

}  // namespace

void keys_start(const char* text)
{
    key_script_reader reader(text, static_cast<uint32_t>(std::strlen(text)));
    key_item item;
    for (int number = 1; reader.next(&item); ++number) {
        if (script_length == max_keys)
            refuse_script("TRELUMO_KEYS: more than %d keys\r\n", max_keys);
        // Keys are fed by console call only: @Tms is refused.
        if (item.fault != key_fault::none || item.key.due == key_due::clock_ms)
            refuse_script(
                "TRELUMO_KEYS: key %d is not a key of the notation (the @N form only)\r\n", number);
        const noted_key& key = item.key;
        script[script_length] =
            key.ctrl_break ? 0 : static_cast<uint16_t>(key.scan << 8 | key.ascii);
        due_call[script_length] = key.at;
        ++script_length;
    }
}

void feed_due_keys()
{
    while (script_next < script_length && due_call[script_next] <= console_calls)
        if (!push_key(script[script_next]))
            return;
        else
            ++script_next;
}

void keys_at_console_call(bool waits)
{
    ++console_calls;
    feed_due_keys();
    if (waits && buffer_empty()) {
        if (script_next < script_length)
            push_key(script[script_next++]);
        else
            push_key(enter_code);
    }
}
