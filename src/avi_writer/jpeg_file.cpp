#include "avi_writer/jpeg_file.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
// The message codes, after jpeglib.h.
#include <jerror.h>

#include <csetjmp>
#include <stdexcept>
#include <string>

namespace avi_writer {

namespace {

// A progressive file of the usual scripts has 10 or so scans; a file of many thousands, each
// a pass over the picture's blocks, would keep the decoder busy for minutes.
constexpr int max_scans = 1000;

// libjpeg's errors and warnings come here instead of its defaults, which print to stderr
// and end the process; they return by longjmp to the setjmp in read_jpeg. Every object that
// outlives the jump is made before it or held by the caller.
struct jpeg_failure {
    jpeg_error_mgr manager;  // first, as libjpeg hands back a pointer to it
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "damaged JPEG data";
};

jpeg_failure& failure_of(j_common_ptr jpeg) { return *reinterpret_cast<jpeg_failure*>(jpeg->err); }

[[noreturn]] void on_jpeg_error(j_common_ptr jpeg)
{
    jpeg_failure& failure = failure_of(jpeg);
    (*jpeg->err->format_message)(jpeg, failure.message);
    std::longjmp(failure.jump, 1);
}

// Level -1 is a warning; the higher levels are trace messages. Every warning but the two on
// header fields the picture does not depend on says the data is damaged or cut short.
void on_jpeg_message(j_common_ptr jpeg, int level)
{
    const int code = jpeg->err->msg_code;
    if (level < 0 && code != JWRN_JFIF_MAJOR && code != JWRN_ADOBE_XFORM)
        on_jpeg_error(jpeg);
}

void on_jpeg_progress(j_common_ptr jpeg)
{
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(jpeg);
    if (decompress->input_scan_number > max_scans) {
        jpeg_failure& failure = failure_of(jpeg);
        std::snprintf(failure.message, sizeof failure.message, "more than %d scans", max_scans);
        std::longjmp(failure.jump, 1);
    }
}

struct decompressor {
    jpeg_decompress_struct jpeg{};
    ~decompressor() { jpeg_destroy_decompress(&jpeg); }
};

}  // namespace

void read_jpeg(std::FILE* file, bool header_only, uint32_t largest_side, jpeg_pixels& out)
{
    jpeg_failure failure;
    decompressor d;
    d.jpeg.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = on_jpeg_error;
    failure.manager.emit_message = on_jpeg_message;
    failure.progress.progress_monitor = on_jpeg_progress;
    if (setjmp(failure.jump))
        throw std::invalid_argument(failure.message);
    jpeg_create_decompress(&d.jpeg);
    d.jpeg.progress = &failure.progress;
    jpeg_stdio_src(&d.jpeg, file);
    jpeg_read_header(&d.jpeg, TRUE);
    out.width = d.jpeg.image_width;
    out.height = d.jpeg.image_height;
    switch (d.jpeg.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        throw std::invalid_argument("a CMYK picture; gray and colour (YCbCr, RGB) ones are read");
    default:
        throw std::invalid_argument("a picture of " + std::to_string(d.jpeg.num_components) +
                                    " components in an unknown colour space");
    }
    if (header_only || out.width == 0 || out.height == 0 || out.width > largest_side ||
        out.height > largest_side)
        return;
    d.jpeg.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d.jpeg);
    if (d.jpeg.output_components != 3 || d.jpeg.output_width != out.width ||
        d.jpeg.output_height != out.height)
        throw std::invalid_argument("an unexpected output layout");
    const size_t row_bytes = size_t(out.width) * 3;
    while (d.jpeg.output_scanline < d.jpeg.output_height) {
        const size_t had = out.rgb.size();
        out.rgb.resize(had + row_bytes);
        JSAMPROW row = out.rgb.data() + had;
        if (jpeg_read_scanlines(&d.jpeg, &row, 1) != 1)
            throw std::invalid_argument("a row could not be decoded");
    }
    jpeg_finish_decompress(&d.jpeg);
}

}  // namespace avi_writer
