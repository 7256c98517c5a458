#include "platform/pc/machine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/pc/audio_sink.h"
#include "platform/pc/cpu.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/memory.h"

namespace {

std::unique_ptr<pc_machine> booted;

// The host gives the machine its keys: a script, or a source of its own set after boot.
// Until then the keyboard is an empty script, at whose end every key wait gets Enter.
std::unique_ptr<key_source> boot_key_source(const machine_config& config)
{
    return std::make_unique<key_script_source>(config.key_script ? *config.key_script
                                                                 : std::vector<scripted_key>{});
}

}  // namespace

pc_machine::pc_machine(const machine_config& boot_config)
    : config(boot_config), clock(boot_config.time, boot_config.drive_rate_kib)
{
    bus.attach(pic_pair::master_command, pic_pair::master_data, &pic);
    bus.attach(pic_pair::slave_command, pic_pair::slave_data, &pic);
    if (const char* trace = std::getenv("TRELUMO_TRACE_PORTS");
        trace != nullptr && std::strcmp(trace, "1") == 0)
        bus.set_trace(stderr);
    bus.attach(0x00, 0x0F, &dma);
    for (const uint16_t page_port : dma_controller::page_ports)
        bus.attach(page_port, page_port, &dma);
    if (config.card) {
        card = std::make_unique<sound_blaster_pro>(*config.card, clock, dma, pic);
        bus.attach(card->base(), card->last_port(), card.get());
        clocked_devices.push_back(card.get());
    }
    if (config.sleep)
        clock.set_sleep(config.sleep);
    clock.set_events(
        [this] {
            uint64_t next = clocked_device::no_event;
            for (const clocked_device* device : clocked_devices)
                next = std::min(next, device->next_event_us());
            return next;
        },
        [] { poll_point(); });
    if (clock.source() == time_source::real) {
        // A program polling a DMA count that has not moved waits for the sound to go on:
        // a short sleep instead of a spin, then the devices catch up with the host clock.
        dma.set_unmoved_count_wait([this] {
            this->clock.sleep(1000);
            for (clocked_device* device : clocked_devices)
                device->run_until(this->clock.now_us());
        });
    }
    keyboard.set_source(boot_key_source(config));
}

void pc_machine::capture_screen()
{
    ++captures;
    for (machine_observer* observer : observers)
        observer->capture(captures);
}

pc_machine& pc()
{
    if (!booted)
        machine_boot(machine_config{});
    return *booted;
}

void machine_boot(const machine_config& config)
{
    booted.reset();
    reset_memory();
    booted = std::make_unique<pc_machine>(config);
}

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
