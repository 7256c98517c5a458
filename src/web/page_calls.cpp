#include "web/page_calls.h"

#include <emscripten.h>

// clang-format off
EM_JS(double, page_movie_size, (), {
    const movie = Module["host"] && Module["host"]["movie"];
    return movie ? movie.size : -1;
});

EM_ASYNC_JS(int, page_movie_read, (double offset, uint8_t* to, int count), {
    const movie = Module["host"]["movie"];
    try {
        const bytes = new Uint8Array(await movie.slice(offset, offset + count).arrayBuffer());
        HEAPU8.set(bytes, to);
        return bytes.length;
    } catch (e) {
        return -1;
    }
});

EM_JS(void, page_canvas_size, (int* width, int* height), {
    const size = Module["host"]["canvasSize"] ? Module["host"]["canvasSize"]() : [0, 0];
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
});

EM_JS(void, page_present, (const uint8_t* screen, const uint8_t* picture, int x, int y,
                           int width, int height), {
    if (Module["host"]["present"])
        Module["host"]["present"](HEAPU8.subarray(screen, screen + 256000),
                                  HEAPU8.subarray(picture, picture + width * height * 4),
                                  x, y, width, height);
});

EM_JS(void, page_mode_changed, (int mode), {
    if (Module["host"]["modeChanged"])
        Module["host"]["modeChanged"](mode);
});

EM_JS(int, page_next_key, (), {
    const keys = Module["host"]["keys"];
    return keys && keys.length > 0 ? keys.shift() : -1;
});

EM_JS(int, page_has_audio, (), {
    return Module["host"]["audio"] ? 1 : 0;
});

EM_JS(void, page_audio_format, (uint32_t sample_rate, int channels), {
    if (Module["host"]["audio"])
        Module["host"]["audio"].format(sample_rate >>> 0, channels);
});

EM_JS(void, page_audio_play, (const uint8_t* samples, size_t count), {
    if (Module["host"]["audio"])
        Module["host"]["audio"].play(HEAPU8.subarray(samples, samples + count));
});

EM_JS(double, page_audio_queued, (), {
    return Module["host"]["audio"] ? Module["host"]["audio"].queued() : 0;
});

EM_JS(void, page_audio_flush, (), {
    if (Module["host"]["audio"])
        Module["host"]["audio"].flush();
});

EM_JS(int, page_records, (), {
    return Module["host"]["record"] ? 1 : 0;
});

EM_JS(void, page_record_capture, (double index, double time_ms, const uint8_t* video,
                                  const uint8_t* dac), {
    Module["host"]["record"].capture(index, time_ms, HEAPU8.slice(video, video + 64000),
                                     HEAPU8.slice(dac, dac + 768));
});

EM_JS(void, page_record_format, (uint32_t sample_rate, int channels), {
    Module["host"]["record"].format(sample_rate >>> 0, channels);
});

EM_JS(void, page_record_sound, (const uint8_t* samples, size_t count, double start_us), {
    Module["host"]["record"].sound(HEAPU8.slice(samples, samples + count), start_us);
});

EM_JS(int, page_stop_requested, (), {
    return Module["host"]["stopRequested"] ? 1 : 0;
});

EM_JS(void, page_exited, (int code), {
    if (Module["host"]["exited"])
        Module["host"]["exited"](code);
});

EM_ASYNC_JS(void, page_yield, (), {
    await new Promise(resolve => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => { channel.port1.close(); resolve(); };
        channel.port2.postMessage(0);
    });
});
// clang-format on
