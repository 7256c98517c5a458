// TRELTEST.EXE's test hooks, read from the DOS environment:
//   TRELUMO_KEYS=SCRIPT  keys a,esc,enter,space,ctrl-c,ctrl-break,0xHH each with an optional
//                        @N (not before the Nth console call), put into the BIOS key buffer;
//                        once used up (or when there is none), every key wait gets Enter
//   TRELUMO_SHOTS=DIR    at every capture point, DIR\SNNNNNNN.BIN: 768 bytes of DAC (6-bit
//                        red, green, blue), then the 64,000 bytes at A000:0000
//   TRELUMO_REPORT=FILE  at exit, key=value lines: the exit code and the machine as left,
//                        and the clock in ms at each frame drawn (the first 4,096)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos_runtime.h"
#include "platform/dos/test_hooks.h"
#include "platform/dos/vectors.h"
#include "platform/platform.h"

namespace {

// ---- files --------------------------------------------------------------------------

int create_file(const char* path)
{
    dos_registers r = dos_call_registers(0x3C00);
    r.ecx = 0;
    point_ds_dx(&r, path);
    dos_int_21(&r);
    return (r.flags & carry_flag) ? -1 : static_cast<int>(r.eax & 0xFFFF);
}

void write_file(int handle, const void* bytes, uint32_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const uint32_t part = count < 0x8000 ? count : 0x8000;
        dos_registers r = dos_call_registers(0x4000);
        r.ebx = static_cast<uint32_t>(handle);
        r.ecx = part;
        point_ds_dx(&r, p);
        dos_int_21(&r);
        if ((r.flags & carry_flag) || (r.eax & 0xFFFF) != part)
            return;
        p += part;
        count -= part;
    }
}

void close_file(int handle)
{
    dos_registers r = dos_call_registers(0x3E00);
    r.ebx = static_cast<uint32_t>(handle);
    dos_int_21(&r);
}

// ---- keys ----------------------------------------------------------------------------

struct scripted_key {
    uint16_t code;      // scan << 8 | ASCII; 0 for Ctrl-Break
    uint32_t due_call;  // 0: at once
};

constexpr int max_keys = 256;
scripted_key script[max_keys];
int script_length = 0;
int script_next = 0;
uint32_t console_calls = 0;

struct named_key {
    const char* name;
    uint16_t code;
};
constexpr named_key named_keys[] = {
    {"esc", 0x011B},    {"enter", 0x1C0D},      {"space", 0x3920},
    {"ctrl-c", 0x2E03}, {"ctrl-break", 0x0000},
};

bool same_letters(const char* a, uint32_t length, const char* name)
{
    if (std::strlen(name) != length)
        return false;
    for (uint32_t i = 0; i < length; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i])
            return false;
    }
    return true;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// One item; false when it is not a key of the notation (the script is then dropped).
bool parse_item(const char* item, uint32_t length, scripted_key* key)
{
    if (length == 0)
        return false;
    uint32_t name_length = 1;
    while (name_length < length && item[name_length] != '@')
        ++name_length;
    key->due_call = 0;
    if (name_length < length) {
        if (name_length + 1 == length)
            return false;
        for (uint32_t i = name_length + 1; i < length; ++i) {
            if (item[i] < '0' || item[i] > '9')
                return false;
            key->due_call = key->due_call * 10 + static_cast<uint32_t>(item[i] - '0');
        }
    }
    if (name_length == 1) {
        key->code = static_cast<uint8_t>(item[0]);
        return true;
    }
    if (name_length == 4 && item[0] == '0' && (item[1] | 0x20) == 'x' && hex_digit(item[2]) >= 0 &&
        hex_digit(item[3]) >= 0) {
        key->code = static_cast<uint16_t>(hex_digit(item[2]) << 4 | hex_digit(item[3]));
        return true;
    }
    for (const named_key& named : named_keys)
        if (same_letters(item, name_length, named.name)) {
            key->code = named.code;
            return true;
        }
    return false;
}

// The whole script, or a message on standard error and exit code 2, as the host's --keys
// gives for a script it cannot read.
void parse_script(const char* text)
{
    int number = 1;
    while (*text != 0) {
        uint32_t length = 0;
        while (text[length] != 0 && text[length] != ',')
            ++length;
        if (script_length == max_keys || !parse_item(text, length, &script[script_length])) {
            char message[96];
            const int size = std::snprintf(message, sizeof message,
                                           script_length == max_keys
                                               ? "TRELUMO_KEYS: more than %d keys\r\n"
                                               : "TRELUMO_KEYS: key %d is not a key of the "
                                                 "notation (the @N form only)\r\n",
                                           script_length == max_keys ? max_keys : number);
            console_write(2, message, static_cast<uint32_t>(size));
            process_exit(2);
        }
        ++script_length;
        ++number;
        text += length;
        if (*text == ',')
            ++text;
    }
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

// ---- screens -------------------------------------------------------------------------

const char* shots_folder = nullptr;
uint32_t captures = 0;
uint8_t video_mode = 0x03;

// Frames drawn: console calls in mode 13h that find video memory changed since the last
// one. A repeated compare stops at the first difference; the copy is made only then.
constexpr uint16_t picture_bytes = screen_width * screen_height;
uint8_t* last_screen = nullptr;
uint32_t frames_drawn = 0;
// The clock at each frame drawn, to the millisecond, in the far heap beside the screen's copy.
constexpr uint32_t max_frame_times = 4096;
constexpr uint32_t frame_times_bytes = max_frame_times * 4;
uint32_t* frame_times = nullptr;

// A far block of the hooks' own, left out of the report's count of the program's blocks.
void* hooks_block(uint32_t bytes)
{
    const far_pointer block = far_alloc(bytes);
    if (far_is_null(block))
        return nullptr;
    far_heap_paragraphs -= (bytes + 15) / 16;
    return far_bytes(block);
}

void count_drawn_frame()
{
    if (last_screen == nullptr) {
        last_screen = static_cast<uint8_t*>(hooks_block(picture_bytes));
        if (last_screen == nullptr)
            return;
        std::memset(last_screen, 0, picture_bytes);
        frame_times = static_cast<uint32_t*>(hooks_block(frame_times_bytes));
    }
    const void* a = screen_memory;
    const void* b = last_screen;
    uint32_t left = picture_bytes / 4;  // in doublewords
    asm volatile("addr32 repe cmpsl" : "+S"(a), "+D"(b), "+c"(left) : : "memory", "cc");
    if (left == 0 &&
        reinterpret_cast<const uint32_t*>(a)[-1] == reinterpret_cast<const uint32_t*>(b)[-1])
        return;
    if (frame_times != nullptr && frames_drawn < max_frame_times)
        frame_times[frames_drawn] = clock_fine_ms();
    ++frames_drawn;
    std::memcpy(last_screen, screen_memory, picture_bytes);
}

void capture_screen()
{
    ++captures;
    if (shots_folder == nullptr)
        return;
    char path[160];
    std::snprintf(path, sizeof path, "%s\\S%07u.BIN", shots_folder,
                  static_cast<unsigned>(captures));
    const int handle = create_file(path);
    if (handle < 0)
        return;
    uint8_t dac[768];
    port_out(0x3C7, 0);
    for (uint8_t& value : dac)
        value = port_in(0x3C9);
    write_file(handle, dac, sizeof dac);
    write_file(handle, screen_memory, picture_bytes);
    close_file(handle);
}

// ---- the machine as found and as left ---------------------------------------------------

uint32_t vectors_at_start[256];
uint8_t pic_masks_at_start[2];
constexpr uint8_t mixer_registers[] = {0x04, 0x0A, 0x0C, 0x0E, 0x22, 0x26, 0x28, 0x2E};
uint8_t mixer_at_start[sizeof mixer_registers];
uint16_t mixer_base = 0;

// The 8237's channels 0-3 as the program's writes left them.
bool dma_masked[4] = {true, true, true, true};
bool dma_flip_flop = false;
uint16_t dma_count[4];
bool dma_used[4];
uint32_t audio_bytes = 0;  // bytes of the blocks started, less what the last did not move
uint32_t last_block[4];

uint16_t read_dma_count(int channel)
{
    port_out(0x0C, 0);
    const uint8_t low = port_in(static_cast<uint16_t>(channel * 2 + 1));
    const uint8_t high = port_in(static_cast<uint16_t>(channel * 2 + 1));
    return static_cast<uint16_t>(low | high << 8);
}

void read_mixer(uint8_t* out)
{
    for (size_t i = 0; i < sizeof mixer_registers; ++i) {
        port_out(static_cast<uint16_t>(mixer_base + 4), mixer_registers[i]);
        out[i] = port_in(static_cast<uint16_t>(mixer_base + 5));
    }
}

const char* report_path = nullptr;

void append(char* text, size_t size, const char* format, unsigned value)
{
    const size_t used = std::strlen(text);
    std::snprintf(text + used, size - used, format, value);
}

void write_report(int code)
{
    if (report_path == nullptr)
        return;
    char text[1024];
    text[0] = 0;
    append(text, sizeof text, "exit_code=%u\n", static_cast<unsigned>(code));
    append(text, sizeof text, "captures=%u\n", captures);
    std::strcat(text, "vectors_changed=");
    bool any = false;
    for (unsigned n = 0; n < 256; ++n)
        if (peek32(n * 4) != vectors_at_start[n]) {
            append(text, sizeof text, any ? ",%02X" : "%02X", n);
            any = true;
        }
    std::strcat(text, any ? "\n" : "none\n");
    append(text, sizeof text, "pic_masks=%02X", port_in(0x21));
    append(text, sizeof text, " %02X\n", port_in(0xA1));
    append(text, sizeof text, "pic_masks_boot=%02X", pic_masks_at_start[0]);
    append(text, sizeof text, " %02X\n", pic_masks_at_start[1]);
    std::strcat(text, "mixer_changed=");
    any = false;
    if (mixer_base != 0) {
        uint8_t now[sizeof mixer_registers];
        read_mixer(now);
        for (size_t i = 0; i < sizeof mixer_registers; ++i)
            if (now[i] != mixer_at_start[i]) {
                append(text, sizeof text, any ? ",%02X" : "%02X", mixer_registers[i]);
                any = true;
            }
    }
    std::strcat(text, any ? "\n" : "none\n");
    std::strcat(text, "dma_masked=");
    any = false;
    for (unsigned channel = 0; channel < 4; ++channel)
        if (dma_masked[channel]) {
            append(text, sizeof text, any ? ",%u" : "%u", channel);
            any = true;
        }
    std::strcat(text, any ? "\n" : "none\n");
    // Playing: a channel the card used still moves its count.
    bool playing = false;
    uint32_t left_over = 0;
    for (int channel = 0; channel < 4; ++channel) {
        if (!dma_used[channel])
            continue;
        const uint16_t before = read_dma_count(channel);
        for (int i = 0; i < 20; ++i)
            wait_1ms();
        const uint16_t after = read_dma_count(channel);
        playing = playing || before != after;
        // The count reads FFFFh once the block is done; otherwise count + 1 bytes are left.
        const uint32_t remaining = after == 0xFFFF ? 0 : after + 1u;
        left_over += remaining < last_block[channel] ? remaining : last_block[channel];
    }
    std::strcat(text, playing ? "dsp_playing=yes\n" : "dsp_playing=no\n");
    append(text, sizeof text, "audio_bytes=%u\n", audio_bytes - left_over);
    append(text, sizeof text, "frames_drawn=%u\n", frames_drawn);
    append(text, sizeof text, "far_heap_bytes=%u\n", far_heap_paragraphs * 16);
    const int handle = create_file(report_path);
    if (handle < 0)
        return;
    write_file(handle, text, static_cast<uint32_t>(std::strlen(text)));
    write_file(handle, "frame_times_ms=", 15);
    const uint32_t listed = frame_times == nullptr           ? 0
                            : frames_drawn < max_frame_times ? frames_drawn
                                                             : max_frame_times;
    for (uint32_t n = 0; n < listed; ++n) {
        char item[16];
        const int size = std::snprintf(item, sizeof item, n == 0 ? "%u" : ",%u",
                                       static_cast<unsigned>(frame_times[n] - frame_times[0]));
        write_file(handle, item, static_cast<uint32_t>(size));
    }
    write_file(handle, "\n", 1);
    close_file(handle);
}

uint16_t blaster_port()
{
    const char* blaster = get_environment("BLASTER");
    if (blaster == nullptr)
        return 0;
    for (const char* p = blaster; *p != 0; ++p)
        if ((*p == 'A' || *p == 'a') && (p == blaster || p[-1] == ' '))
            return static_cast<uint16_t>(std::strtol(p + 1, nullptr, 16));
    return 0;
}

}  // namespace

void hooks_start()
{
    for (unsigned n = 0; n < 256; ++n)
        vectors_at_start[n] = peek32(n * 4);
    pic_masks_at_start[0] = port_in(0x21);
    pic_masks_at_start[1] = port_in(0xA1);
    mixer_base = blaster_port();
    if (mixer_base != 0)
        read_mixer(mixer_at_start);
    shots_folder = get_environment("TRELUMO_SHOTS");
    report_path = get_environment("TRELUMO_REPORT");
    at_exit(write_report);
    // Without a script the keys are an empty one: every key wait gets Enter, so a test
    // run never waits for a person.
    if (const char* keys = get_environment("TRELUMO_KEYS"))
        parse_script(keys);
}

void feed_due_keys()
{
    while (script_next < script_length && script[script_next].due_call <= console_calls)
        if (!push_key(script[script_next].code))
            return;
        else
            ++script_next;
}

void console_call_begins(bool waits)
{
    ++console_calls;
    if (video_mode == 0x13) {
        count_drawn_frame();
        capture_screen();
    }
    feed_due_keys();
    if (waits && buffer_empty()) {
        if (script_next < script_length)
            push_key(script[script_next++].code);
        else
            push_key(0x1C0D);
    }
}

void video_mode_changing(uint8_t to)
{
    const uint8_t mode = to & 0x7F;
    if (video_mode == 0x13 && mode != 0x13)
        capture_screen();
    video_mode = mode;
}

void port_written(uint16_t port, uint8_t value)
{
    if (port == 0x0C) {
        dma_flip_flop = false;
    } else if (port <= 0x07 && (port & 1)) {
        const int channel = port >> 1;
        dma_count[channel] = dma_flip_flop
                                 ? static_cast<uint16_t>((dma_count[channel] & 0x00FF) | value << 8)
                                 : static_cast<uint16_t>((dma_count[channel] & 0xFF00) | value);
        dma_flip_flop = !dma_flip_flop;
    } else if (port <= 0x07) {
        dma_flip_flop = !dma_flip_flop;
    } else if (port == 0x0A) {
        const int channel = value & 3;
        const bool mask = value & 4;
        if (!mask && dma_masked[channel]) {
            last_block[channel] = dma_count[channel];
            audio_bytes += dma_count[channel] + 1u;
            dma_used[channel] = true;
        }
        dma_masked[channel] = mask;
    } else if (port == 0x0F) {
        for (int channel = 0; channel < 4; ++channel)
            dma_masked[channel] = value & (1 << channel);
    }
}
