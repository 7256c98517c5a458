// The host's command line: GNU-style long options before the movie, the movie and the
// player's own options after.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/card_settings.h"
#include "platform/pc/clock.h"
#include "platform/pc/key_script.h"

enum class video_choice { automatic, window, terminal, none };
enum class audio_choice { automatic, device, none };

struct host_options {
    video_choice video = video_choice::automatic;
    audio_choice audio = audio_choice::automatic;
    std::optional<card_settings> card = card_settings{};
    std::optional<char> cdrom_drive;  // upper case
    std::optional<std::string> record_dir;
    std::optional<time_source> time;  // as given; see effective_time
    std::optional<uint32_t> drive_rate_kib;
    std::optional<std::vector<scripted_key>> keys;
    std::optional<int> scale;
    bool fullscreen = false;
    // The movie read through an interleaved copy made on the fly (make_movie rewrap's).
    bool rewrap = false;
    // The movie read as make_movie convert would write it, converted on the fly with
    // FFmpeg's libraries; its sound stream (counted from 0) and rate.
    bool convert = false;
    std::optional<int> audio_stream;
    std::optional<uint32_t> sound_rate;
    bool help = false;
    bool version = false;
    // argv index of the first of the player's arguments (the movie); argc when none.
    int program_first = 0;
};

// Nothing, with the message in `error`, when the command line is not good.
std::optional<host_options> parse_host_options(int argc, const char* const* argv,
                                               std::string* error);

// Whether a word is spelled like one of the host's options ("--rewrap", "--record=DIR"): a
// slip when it stands after the movie, where the words are the player's.
bool spelled_like_host_option(std::string_view word);

// Real unless asked otherwise, and simulated when recording unless real is asked for.
time_source effective_time(const host_options& options);

// The highest --audio-stream accepted.
inline constexpr int max_audio_stream = 1000;
// The range --scale accepts.
inline constexpr int max_scale = 16;
// The fastest drive --drive-rate accepts, in KiB a second (a gibibyte).
inline constexpr uint32_t max_drive_rate_kib = 1u << 20;
