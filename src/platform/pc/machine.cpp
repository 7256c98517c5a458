// The host's hooks into the booted machine and its views of it. The machine itself, and its
// boot, are the platform table's (platform_table.cpp).
#include "platform/pc/machine.h"

#include "platform/pc/audio_sink.h"
#include "platform/pc/console.h"
#include "platform/pc/machine_state.h"

void machine_boot(const machine_config& config) { boot_pc(config); }

void machine_add_observer(machine_observer* observer) { pc().observers.push_back(observer); }

void machine_set_key_source(std::unique_ptr<key_source> source)
{
    pc().keyboard.set_source(std::move(source));
}

void machine_on_shutdown(std::function<void(int)> step)
{
    pc().shutdown_steps.push_back(std::move(step));
}

void machine_set_exit_hook(std::function<void(int)> hook) { pc().exit_hook = std::move(hook); }

void machine_raise_line(int line) { pc().pic.raise_line(line); }

void machine_set_audio_sink(audio_sink* sink)
{
    pc_machine& m = pc();
    m.audio = sink;
    if (m.card)
        m.card->set_sink(sink);
}

uint8_t machine_video_mode() { return pc().video_mode; }
const std::array<uint8_t, 768>& machine_dac() { return pc().dac.values(); }
uint64_t machine_time_us() { return pc().clock.now_us(); }
uint64_t machine_time_ms() { return pc().clock.now_ms(); }
uint64_t machine_console_calls() { return pc().console_calls; }
uint64_t machine_captures() { return pc().captures; }

pic_registers machine_pic()
{
    const pic_pair& pic = pc().pic;
    return {{pic.master().mask, pic.slave().mask},
            {pic.master_request(), pic.slave().request},
            {pic.master().in_service, pic.slave().in_service}};
}

pic_mask_pair machine_pic_masks_at_boot()
{
    return {pic_pair::master_boot_mask, pic_pair::slave_boot_mask};
}

bool machine_interrupt_flag() { return pc().interrupt_flag; }
std::vector<uint8_t> machine_vectors_changed() { return pc().vectors.changed_since_boot(); }
bool machine_break_hooked() { return pc().break_handler != nullptr; }
bool machine_break_checking() { return pc().break_checking; }
std::pair<int, int> machine_text_cursor() { return {pc().text.column(), pc().text.row()}; }

void machine_end_open_line() { console_end_open_line(pc()); }
void machine_end_open_line_on_terminal() { console_end_open_line_on_terminal(pc()); }
std::string machine_last_text() { return pc().last_text; }

machine_report machine_report_now()
{
    pc_machine& m = pc();
    return {
        .video_mode = m.video_mode,
        .captures = m.captures,
        .vectors_changed = m.vectors.changed_since_boot(),
        .pic_masks = {m.pic.master().mask, m.pic.slave().mask},
        .pic_masks_boot = machine_pic_masks_at_boot(),
        // A machine without a card reports one that never left its boot state.
        .mixer_changed = m.card ? m.card->mixer().changed_since_boot() : std::vector<uint8_t>{},
        .dma_masked = m.dma.masked_channels(),
        .speaker = m.card && m.card->dsp().speaker(),
        .dsp_playing = m.card && m.card->output().in_block(),
        .interrupts = m.interrupt_flag,
        .audio_bytes = m.card ? m.card->output().bytes_played() : 0,
        .audio_idle = m.card ? m.card->output().idle_starts() : 0,
        .time_ms = m.clock.now_ms(),
    };
}
