// The front ends that live in modules, opened through them: the module is loaded on the
// first call, from the executable's folder.
#pragma once

#include <memory>
#include <string>

#include "host/front_ends/audio_device.h"
#include "host/front_ends/front_end.h"
#include "host/front_ends/front_end_module.h"

// The entry point `name` of the player's module `file`, beside the executable or where it
// is installed; nullptr with the reason when it cannot be loaded.
void* module_entry_point(const char* file, const char* name, std::string* reason);

// The running machine as a module sees it.
front_end_host machine_front_end_host();
// The window asked for, as a module reads it; it points into `settings`.
module_window_settings module_settings_for(const window_settings& settings);

// nullptr with the reason when the module cannot be loaded or the device cannot be
// opened.
std::unique_ptr<front_end> load_window(const window_settings& settings, std::string* reason);
std::unique_ptr<audio_device> load_audio_device(std::string* reason);
std::unique_ptr<front_end> load_terminal_view(int fd, std::string* reason);

// A module's front end as the player's: every call goes through its table, and the
// table's destroy ends it.
class module_front_end final : public front_end {
public:
    explicit module_front_end(const front_end_table& table) : table_(table) {}
    ~module_front_end() override;
    module_front_end(const module_front_end&) = delete;
    module_front_end& operator=(const module_front_end&) = delete;

    void mode_changed(uint8_t from, uint8_t to) override;
    void poll() override;
    void text_over_picture() override;
    void shut_down() override;
    bool has_keys() const override;
    std::optional<key_press> next_key() override;
    void wait_events(int timeout_ms) override;
    int refresh_interval_ms() const override;
    void refresh() override;
    void key_awaited(bool awaited) override;

private:
    front_end_table table_;
};

// A module's audio device as the player's.
class module_audio_device final : public audio_device {
public:
    explicit module_audio_device(const audio_device_table& table) : table_(table) {}
    ~module_audio_device() override;
    module_audio_device(const module_audio_device&) = delete;
    module_audio_device& operator=(const module_audio_device&) = delete;

    void set_format(uint32_t sample_rate, int channels) override;
    void play(const uint8_t* samples, size_t count, uint64_t start_us) override;
    bool is_clock() const override;
    size_t queued_bytes() const override;
    void finish() override;

private:
    audio_device_table table_;
};
