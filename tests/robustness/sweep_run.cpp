#include "sweep_run.h"

#include <map>

#include "run_player.h"
#include "test_files.h"

namespace sweep {

namespace {

// ESC is due at 2 s of virtual time and ends playback at the next video chunk.
constexpr uint64_t escape_due_ms = 2000;
// Until that chunk the player may still wait out one frame, and a frame period is a 16-bit
// count of milliseconds. Sound can hold the end up too: a sound chunk cut short by the end
// of the file counts whole, so each of the two halves may carry 60,000 bytes to the card,
// 15.4 s at the DSP's slowest rate.
constexpr uint64_t longest_frame_wait_ms = 65536;
constexpr uint64_t longest_half_ms = 15400;
constexpr uint64_t longest_run_ms =
    escape_due_ms + longest_frame_wait_ms + 2 * longest_half_ms + 1000;
// Wall-clock time for such a run, with room for the sanitizers and a busy machine.
constexpr double wall_limit_seconds = 60;

std::string expect_value(const std::map<std::string, std::string>& machine, const std::string& key,
                         const std::string& wanted)
{
    const auto found = machine.find(key);
    if (found == machine.end())
        return "machine.txt has no " + key;
    if (found->second != wanted)
        return key + "=" + found->second + " (want " + wanted + ")";
    return {};
}

}  // namespace

run_result play_and_check(const avi_writer::bytes& movie, const std::filesystem::path& folder)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto path = folder / "movie.avi";
    const auto out = folder / "out";
    write_bytes(path, movie);

    player_options options;
    options.arguments = {"--record=" + out.string(),
                         "--keys=esc@" + std::to_string(escape_due_ms) + "ms", path.string()};
    options.unset_environment = {"BLASTER"};
    options.timeout_seconds = wall_limit_seconds;
    const player_run run = run_player(options);

    run_result result;
    result.exit_code = run.exit_code;
    if (run.timed_out) {
        result.fault =
            "still running after " + std::to_string(static_cast<int>(wall_limit_seconds)) + " s";
        return result;
    }
    if (run.exit_code != 0 && run.exit_code != 5) {
        result.fault = "exit code " + std::to_string(run.exit_code) +
                       "; standard error: " + run.standard_error;
        return result;
    }
    // The normal end writes one space; an error ends with its message.
    if (run.exit_code == 0 && (run.standard_output.empty() || run.standard_output.back() != ' ')) {
        result.fault = "exit code 0 without the final space: '" + run.standard_output + "'";
        return result;
    }
    if (run.exit_code == 5 && run.standard_output.empty()) {
        result.fault = "exit code 5 without a message";
        return result;
    }

    const auto machine = read_key_values(out / "machine.txt");
    if (machine.empty()) {
        result.fault = "no machine.txt";
        return result;
    }
    auto number = [&machine](const char* key) {
        const auto found = machine.find(key);
        return found == machine.end() ? 0 : std::stoull(found->second);
    };
    result.time_ms = number("time_ms");
    result.audio_bytes = number("audio_bytes");
    result.captures = number("captures");
    const std::string boot_masks =
        machine.count("pic_masks_boot") ? machine.at("pic_masks_boot") : "?";
    for (const auto& [key, wanted] : std::initializer_list<std::pair<std::string, std::string>>{
             {"exit_code", std::to_string(run.exit_code)},
             {"video_mode", "03"},
             {"vectors_changed", "none"},
             {"mixer_changed", "none"},
             {"pic_masks", boot_masks},
             {"dma_masked", "0,1,2,3"},
             {"speaker", "off"},
             {"dsp_playing", "no"},
             {"interrupts", "on"},
         }) {
        result.fault = expect_value(machine, key, wanted);
        if (!result.fault.empty())
            return result;
    }
    if (result.time_ms > longest_run_ms)
        result.fault = "ended at " + std::to_string(result.time_ms) + " ms of virtual time";
    return result;
}

}  // namespace sweep
