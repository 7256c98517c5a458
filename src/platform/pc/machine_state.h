// The one machine of the process: every device and the state the platform operations share.
// The operations reach it through the platform table (platform_table.cpp), which passes it,
// or the part of it they need, to the devices.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/bios_text.h"
#include "platform/pc/clock.h"
#include "platform/pc/clocked_device.h"
#include "platform/pc/dac.h"
#include "platform/pc/dma_controller.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine_config.h"
#include "platform/pc/movie_file.h"
#include "platform/pc/pic_pair.h"
#include "platform/pc/port_bus.h"
#include "platform/pc/sound_blaster_pro.h"
#include "platform/pc/vectors.h"

struct pc_machine {
    // `bios`: the BIOS's handlers of the hardware lines; `device_event`: what runs at each
    // device event inside a stretch of simulated time (the poll point).
    pc_machine(const machine_config& boot_config, const bios_line_handlers& bios,
               void (*device_event)(pc_machine&));

    // Counts a capture and has the observers take it.
    void capture_screen();

    machine_config config;
    virtual_clock clock;
    port_bus bus;
    pic_pair pic;
    dma_controller dma;
    // None when the machine has no card.
    std::unique_ptr<sound_blaster_pro> card;
    audio_sink* audio = nullptr;
    vector_table vectors;
    vga_dac dac;
    bios_text text;
    bios_keyboard keyboard;
    std::vector<clocked_device*> clocked_devices;
    open_movie_files movies;

    uint8_t video_mode = 0x03;
    // The host stream whose last line has no line feed yet, if any.
    std::FILE* open_host_line = nullptr;
    // The program's last console write, at most last_text_bytes of it.
    std::string last_text;
    bool interrupt_flag = true;
    int interrupt_nesting = 0;
    int deliveries_left = 0;

    uint64_t console_calls = 0;
    uint64_t captures = 0;

    int (*break_handler)() = nullptr;
    bool in_break_handler = false;
    bool break_checking = true;

    std::vector<machine_observer*> observers;
    std::vector<std::function<void(int)>> shutdown_steps;
    std::function<void(int)> exit_hook;
    bool exiting = false;
};

// The booted machine; a default one is booted if the host has not booted any. The devices
// never ask for it: the platform table hands them what they need of it.
pc_machine& pc();
// Replaces the booted machine with a fresh one (machine_boot).
void boot_pc(const machine_config& config);
