#include "web/page_recording.h"

#include "platform/platform.h"
#include "web/page_calls.h"

void page_recording::capture(uint64_t index)
{
    page_record_capture(static_cast<double>(index), static_cast<double>(machine_time_ms()),
                        screen_memory, machine_dac().data());
}

void page_recording::set_format(uint32_t sample_rate, int channels)
{
    page_record_format(sample_rate, channels);
}

void page_recording::play(const uint8_t* samples, size_t count, uint64_t start_us)
{
    page_record_sound(samples, count, static_cast<double>(start_us));
}
