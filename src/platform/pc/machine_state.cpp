#include "platform/pc/machine_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The host gives the machine its keys: a script, or a source of its own set after boot.
// Until then the keyboard is an empty script, at whose end every key wait gets Enter.
std::unique_ptr<key_source> boot_key_source(const machine_config& config)
{
    return std::make_unique<key_script_source>(config.key_script ? *config.key_script
                                                                 : std::vector<scripted_key>{});
}

}  // namespace

pc_machine::pc_machine(const machine_config& boot_config, const bios_line_handlers& bios,
                       void (*device_event)(pc_machine&))
    : config(boot_config), clock(boot_config.time, boot_config.drive_rate_kib), vectors(bios)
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
        [this, device_event] { device_event(*this); });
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
