// The whole player in one process, on a movie held in memory: the walk, the headers, the
// dispatch, every renderer and the sound on the virtual card. Each input boots a fresh
// machine on the simulated clock; the player's exit hands control back here, and the
// machine must then be as the player found it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "arena_guard.h"
#include "driver/program.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "player_input.h"

namespace {

struct program_ended {
    int code;
};

// ESC or Ctrl-Break, once due, ends playback at the next video chunk (Ctrl-Break is only
// seen by the key test there, so at the chunk after); every key wait before that (the
// component notice, the final wait) takes the script's next key at once, and enter after
// the last.
constexpr uint64_t break_due_ms = 5000;
// Virtual time a run may take. After the break is due at most two frames' waits remain,
// and a frame period is a 16-bit count of milliseconds. Sound can hold the end up further:
// every byte the card plays comes from the file and takes at most 256 us (the DSP's
// slowest rate), and a card that never takes a byte costs a 100 ms stall a hand-over, one
// hand-over per sound chunk of 9 bytes or more.
constexpr uint64_t longest_frame_wait_ms = 65536;
constexpr uint64_t stall_ms_per_input_byte = 12;
constexpr uint64_t slack_ms = 10000;
// Poll points in a row at which the clock has not moved: reads at drive rate 0 cost no
// time, so a walker that loops on the end of the file shows up only here. A legitimate
// run makes a few for every chunk header, that is for every 8 bytes of the file.
constexpr uint64_t still_polls_per_input_byte = 8;
constexpr uint64_t still_polls_slack = 100000;

[[noreturn]] void report_fault(const char* what)
{
    std::fprintf(stderr, "player fuzzer: %s (virtual time %llu ms)\n", what,
                 static_cast<unsigned long long>(machine_time_ms()));
    std::abort();
}

// Ends a run that does not end by itself, as a fault of its own.
class run_bound : public machine_observer {
public:
    void start(uint64_t time_limit_ms, uint64_t still_limit)
    {
        time_limit_ms_ = time_limit_ms;
        still_limit_ = still_limit;
        last_us_ = 0;
        still_ = 0;
    }

    void poll() override
    {
        const uint64_t now = machine_time_us();
        if (now / 1000 > time_limit_ms_)
            report_fault("the run passed its virtual-time limit: a hang");
        still_ = now == last_us_ ? still_ + 1 : 0;
        last_us_ = now;
        if (still_ > still_limit_)
            report_fault("the clock stood still over too many poll points: a hang");
    }

private:
    uint64_t time_limit_ms_ = 0;
    uint64_t still_limit_ = 0;
    uint64_t last_us_ = 0;
    uint64_t still_ = 0;
};

// The movie lives in an anonymous memory file; the player opens it by its /proc path.
struct memory_movie {
    int fd = -1;
    std::string path;
};

memory_movie& movie_file_in_memory()
{
    static memory_movie movie = [] {
        memory_movie m;
        m.fd = memfd_create("movie", 0);
        if (m.fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        m.path = "/proc/self/fd/" + std::to_string(m.fd);
        return m;
    }();
    return movie;
}

void hold_movie(const uint8_t* data, size_t size)
{
    const memory_movie& movie = movie_file_in_memory();
    if (ftruncate(movie.fd, 0) != 0 ||
        (size > 0 && pwrite(movie.fd, data, size, 0) != static_cast<ssize_t>(size))) {
        std::perror("movie in memory");
        std::abort();
    }
}

std::string key_script(player_input::key_choice keys)
{
    const std::string due = "@" + std::to_string(break_due_ms) + "ms";
    switch (keys) {
    case player_input::key_choice::ctrl_break:
        return "ctrl-break" + due;
    case player_input::key_choice::other_then_escape:
        return "x@100ms,esc" + due;
    case player_input::key_choice::escape_at_once:
        return "esc";
    default:
        return "esc" + due;
    }
}

machine_config machine_for(uint8_t machine)
{
    using player_input::card_choice;
    machine_config config;
    config.time = time_source::simulated;
    config.key_script = parse_key_script(key_script(player_input::keys_of(machine))).keys;
    card_settings card;
    const char* blaster = "A220 I5 D1 T4";
    switch (player_input::card_of(machine)) {
    case card_choice::line10_channel3:
        card.line = 10;
        card.channel = 3;
        blaster = "A220 I10 D3 T4";
        break;
    case card_choice::wrong_channel:
        blaster = "A220 I5 D3 T4";
        break;
    case card_choice::no_blaster:
        blaster = nullptr;
        break;
    default:
        break;
    }
    config.card = card;
    if (blaster != nullptr)
        config.environment = {{"BLASTER", blaster}};
    return config;
}

// What must be back as found when the player has ended.
void check_machine_as_found(const machine_report& boot, int code, uint8_t options)
{
    const machine_report end = machine_report_now();
    if (code != 0 && code != 5)
        report_fault("exit code other than 0 or 5");
    if (!end.vectors_changed.empty())
        report_fault("an interrupt vector was left changed");
    if (!end.mixer_changed.empty())
        report_fault("a mixer register was left changed");
    if (end.pic_masks.master != boot.pic_masks.master ||
        end.pic_masks.slave != boot.pic_masks.slave)
        report_fault("the interrupt controllers' masks were left changed");
    if (end.dma_masked != boot.dma_masked)
        report_fault("a DMA channel's mask was left changed");
    if (end.dsp_playing)
        report_fault("the DSP was left playing");
    if (end.speaker != boot.speaker)
        report_fault("the speaker was left switched");
    if (!end.interrupts)
        report_fault("interrupts were left disabled");
    // Only a normal end with -shell keeps the graphics screen.
    const bool keeps_picture = (options & player_input::shell) && code == 0;
    if (!keeps_picture && end.video_mode != 0x03)
        report_fault("the screen was left in graphics mode");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < player_input::head_size)
        return 0;
    const uint8_t options = data[0];
    hold_movie(data + player_input::head_size, size - player_input::head_size);

    unguard_arena();
    reset_player_state();
    machine_boot(machine_for(data[1]));
    guard_above_video();
    const machine_report boot = machine_report_now();
    // The machine keeps its observers until the next boot: this one outlives every run.
    static run_bound bound;
    bound.start(
        break_due_ms + 2 * longest_frame_wait_ms + stall_ms_per_input_byte * size + slack_ms,
        still_polls_slack + still_polls_per_input_byte * size);
    machine_add_observer(&bound);
    machine_set_exit_hook([](int code) { throw program_ended{code}; });

    // The player lower-cases its options in place: it gets its own copies.
    std::vector<std::string> words = {"trelumo", movie_file_in_memory().path};
    for (const std::string& option : player_input::movie_options(options))
        words.push_back(option);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int code = -1;
    try {
        program_main(static_cast<int>(words.size()), argv.data());
    } catch (const program_ended& ended) {
        code = ended.code;
    }
    check_machine_as_found(boot, code, options);
    return 0;
}
