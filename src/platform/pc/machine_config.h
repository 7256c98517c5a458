// The virtual PC's configuration at boot, and the host's view of events in it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/card_settings.h"
#include "platform/pc/clock.h"
#include "platform/pc/key_script.h"
#include "platform/pc/served_movie.h"

struct machine_config {
    time_source time = time_source::real;
    // Simulated time only: kibibytes of the movie read per second; 0 costs nothing.
    uint32_t drive_rate_kib = 0;
    // With a script no other key source is used; without one keys come from standard
    // input until the host installs another source.
    std::optional<std::vector<scripted_key>> key_script;
    // The drive letter ('A'..'Z') the CD-ROM extensions report as a CD-ROM drive; none
    // leaves the extensions out.
    std::optional<char> cdrom_drive;
    // The sound card's jumpers, or none for a machine without a card.
    std::optional<card_settings> card;
    // The program's environment, in order; nothing else is in it.
    std::vector<std::pair<std::string, std::string>> environment;
    // A movie served in place of the file of its name.
    std::optional<served_movie> served;
    // Real time only: the host's own way of waiting (see virtual_clock::set_sleep); none
    // sleeps the thread.
    std::function<void(uint32_t microseconds)> sleep;
};

// The host's view of events in the machine. Called on the program's thread.
class machine_observer {
public:
    virtual ~machine_observer() = default;
    // The screen is to be captured, with video memory and the DAC as they stand: at each
    // console input call in mode 13h, and just before the mode changes from 13h to
    // another. Captures are numbered from 1.
    virtual void capture(uint64_t /*index*/) {}
    // After a mode set: video memory is already cleared when it was asked for.
    virtual void mode_changed(uint8_t /*from*/, uint8_t /*to*/) {}
    // At every poll point outside interrupt handlers: a front end may present a frame.
    virtual void poll() {}
    // The program is about to write to the host's standard streams while the screen is in
    // mode 13h (its last character, when it keeps the picture at the end): a front end that
    // holds the terminal's screen gives it back, so that the text follows the picture.
    virtual void text_over_picture() {}
};
