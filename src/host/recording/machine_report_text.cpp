#include "host/recording/machine_report_text.h"

#include <cstdio>

namespace {

std::string hex_byte(unsigned value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

std::string mask_pair(const pic_mask_pair& masks)
{
    return hex_byte(masks.master) + " " + hex_byte(masks.slave);
}

template <typename T, typename Format>
std::string listed(const std::vector<T>& items, Format format)
{
    if (items.empty())
        return "none";
    std::string text;
    for (const T& item : items) {
        if (!text.empty())
            text += ',';
        text += format(item);
    }
    return text;
}

}  // namespace

std::string format_machine_report(const machine_report& r, int exit_code)
{
    const auto hex = [](uint8_t n) { return hex_byte(n); };
    const auto decimal = [](int n) { return std::to_string(n); };
    std::string text;
    const auto line = [&text](const char* key, const std::string& value) {
        text += key;
        text += '=';
        text += value;
        text += '\n';
    };
    line("exit_code", std::to_string(exit_code));
    line("video_mode", hex_byte(r.video_mode));
    line("captures", std::to_string(r.captures));
    line("vectors_changed", listed(r.vectors_changed, hex));
    line("pic_masks", mask_pair(r.pic_masks));
    line("pic_masks_boot", mask_pair(r.pic_masks_boot));
    line("mixer_changed", listed(r.mixer_changed, hex));
    line("dma_masked", listed(r.dma_masked, decimal));
    line("speaker", r.speaker ? "on" : "off");
    line("dsp_playing", r.dsp_playing ? "yes" : "no");
    line("interrupts", r.interrupts ? "on" : "off");
    line("audio_bytes", std::to_string(r.audio_bytes));
    line("audio_idle", std::to_string(r.audio_idle));
    line("time_ms", std::to_string(r.time_ms));
    return text;
}
