// The key-script notation of the host's --keys and of TRELTEST.EXE's TRELUMO_KEYS:
// comma-separated keys, each `a` (any one character), `esc`, `enter`, `space`, `ctrl-c`,
// `ctrl-break` or `0xHH`, optionally followed by `@N` (not before the Nth console call) or
// `@Tms` (not before T ms of the clock). Freestanding code: the virtual PC and the DOS
// runtime both read scripts with it.
#pragma once

#include <cstdint>

enum class key_due : uint8_t { at_once, console_call, clock_ms };

struct noted_key {
    uint8_t ascii = 0;  // 0 for Ctrl-Break
    uint8_t scan = 0;   // a named key's scan code in the BIOS buffer; 0 for `a` and `0xHH`
    bool ctrl_break = false;
    key_due due = key_due::at_once;
    uint32_t at = 0;  // the console call or the millisecond
};

enum class key_fault : uint8_t { none, empty, unknown_key, bad_time };

// One item of a script, the text between its commas.
struct key_item {
    const char* text = nullptr;
    uint32_t length = 0;
    // The key's name is what stands before an '@' that is not the item's first character,
    // so that `@` and `@@3` name the key '@'; the time follows that '@'.
    uint32_t name_length = 0;
    key_fault fault = key_fault::none;
    noted_key key;
};

// The items of a script in turn; an empty script has none, and every comma parts two items.
class key_script_reader {
public:
    key_script_reader(const char* script, uint32_t length);

    // The next item, read; false after the last.
    bool next(key_item* item);

private:
    const char* at_;
    const char* end_;
    bool done_;
};
