#include "host/front_ends/front_end_tables.h"

#include <algorithm>

namespace {

front_end& screen_of(void* self) { return *static_cast<front_end*>(self); }
audio_device& sound_of(void* self) { return *static_cast<audio_device*>(self); }

}  // namespace

void fill_front_end_table(std::unique_ptr<front_end> screen, front_end_table* table)
{
    table->self = screen.release();
    table->mode_changed = [](void* self, uint8_t from, uint8_t to) {
        screen_of(self).mode_changed(from, to);
    };
    table->poll = [](void* self) { screen_of(self).poll(); };
    table->text_over_picture = [](void* self) { screen_of(self).text_over_picture(); };
    table->shut_down = [](void* self) { screen_of(self).shut_down(); };
    table->has_keys = [](void* self) -> int { return screen_of(self).has_keys() ? 1 : 0; };
    table->next_key = [](void* self, module_key* key) -> int {
        const std::optional<key_press> next = screen_of(self).next_key();
        if (!next)
            return 0;
        key->ascii = next->ascii;
        key->ctrl_break = next->ctrl_break ? 1 : 0;
        return 1;
    };
    table->wait_events = [](void* self, int timeout_ms) {
        screen_of(self).wait_events(timeout_ms);
    };
    table->refresh_interval_ms = [](void* self) { return screen_of(self).refresh_interval_ms(); };
    table->refresh = [](void* self) { screen_of(self).refresh(); };
    table->key_awaited = [](void* self, int awaited) { screen_of(self).key_awaited(awaited != 0); };
    table->destroy = [](void* self) { delete &screen_of(self); };
}

void fill_audio_device_table(std::unique_ptr<audio_device> sound, audio_device_table* table)
{
    table->self = sound.release();
    table->set_format = [](void* self, uint32_t sample_rate, int channels) {
        sound_of(self).set_format(sample_rate, channels);
    };
    table->play = [](void* self, const uint8_t* samples, size_t count, uint64_t start_us) {
        sound_of(self).play(samples, count, start_us);
    };
    table->is_clock = [](void* self) -> int { return sound_of(self).is_clock() ? 1 : 0; };
    table->queued_bytes = [](void* self) { return sound_of(self).queued_bytes(); };
    table->finish = [](void* self) { sound_of(self).finish(); };
    table->destroy = [](void* self) { delete &sound_of(self); };
}

void set_reason(module_reason* reason, std::string_view text)
{
    const size_t length = std::min(text.size(), sizeof reason->text - 1);
    std::copy_n(text.data(), length, reason->text);
    reason->text[length] = '\0';
}

window_settings window_settings_from(const module_window_settings& settings)
{
    window_settings window;
    if (settings.scale > 0)
        window.scale = settings.scale;
    window.fullscreen = settings.fullscreen != 0;
    window.title = settings.title != nullptr ? settings.title : "";
    window.needs_display = settings.needs_display != 0;
    return window;
}
