#include "host/recording/machine_report_text.h"

#include "automation/report_lines.h"

namespace {

class string_sink : public report_sink {
public:
    explicit string_sink(std::string* text) : text_(text) {}
    void write(const char* bytes, uint32_t count) override { text_->append(bytes, count); }

private:
    std::string* text_;
};

}  // namespace

std::string format_machine_report(const machine_report& r, int exit_code)
{
    std::string text;
    string_sink sink(&text);
    report_lines lines(sink);
    lines.signed_count("exit_code", exit_code);
    lines.hex_byte("video_mode", r.video_mode);
    lines.count("captures", r.captures);
    lines.list_begins("vectors_changed");
    for (const uint8_t vector : r.vectors_changed)
        lines.list_hex_byte(vector);
    lines.list_ends();
    lines.mask_pair("pic_masks", r.pic_masks.master, r.pic_masks.slave);
    lines.mask_pair("pic_masks_boot", r.pic_masks_boot.master, r.pic_masks_boot.slave);
    lines.list_begins("mixer_changed");
    for (const uint8_t index : r.mixer_changed)
        lines.list_hex_byte(index);
    lines.list_ends();
    lines.list_begins("dma_masked");
    for (const int channel : r.dma_masked)
        lines.list_count(static_cast<uint64_t>(channel));
    lines.list_ends();
    lines.word("speaker", r.speaker ? "on" : "off");
    lines.word("dsp_playing", r.dsp_playing ? "yes" : "no");
    lines.word("interrupts", r.interrupts ? "on" : "off");
    lines.count("audio_bytes", r.audio_bytes);
    lines.count("audio_idle", r.audio_idle);
    lines.count("time_ms", r.time_ms);
    return text;
}
