#include "jpeg_files.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

namespace {

struct failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void on_error(j_common_ptr jpeg) { std::longjmp(reinterpret_cast<failure*>(jpeg->err)->jump, 1); }

}  // namespace

std::vector<uint8_t> encode_jpeg(const jpeg_fixture& f)
{
    jpeg_compress_struct jpeg{};
    failure fail;
    jpeg.err = jpeg_std_error(&fail.manager);
    fail.manager.error_exit = on_error;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(fail.jump)) {
        jpeg_destroy_compress(&jpeg);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&jpeg);
    jpeg_mem_dest(&jpeg, &buffer, &size);
    jpeg.image_width = f.width;
    jpeg.image_height = f.height;
    jpeg.input_components = f.layout == jpeg_layout::gray   ? 1
                            : f.layout == jpeg_layout::cmyk ? 4
                                                            : 3;
    jpeg.in_color_space = f.layout == jpeg_layout::gray   ? JCS_GRAYSCALE
                          : f.layout == jpeg_layout::cmyk ? JCS_CMYK
                                                          : JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, f.quality, TRUE);
    if (f.layout == jpeg_layout::rgb)
        jpeg_set_colorspace(&jpeg, JCS_RGB);
    if (f.layout == jpeg_layout::ycbcr_444)
        jpeg.comp_info[0].h_samp_factor = jpeg.comp_info[0].v_samp_factor = 1;
    if (f.progressive)
        jpeg_simple_progression(&jpeg);
    std::vector<jpeg_scan_info> script;
    if (f.scan_a_bit) {
        constexpr int highest = 10;  // the largest point transform libjpeg writes
        auto scan = [&](int first_component, int components, int coefficient, int bit) {
            jpeg_scan_info s{};
            s.comps_in_scan = components;
            for (int c = 0; c < components; ++c)
                s.component_index[c] = first_component + c;
            s.Ss = s.Se = coefficient;
            s.Ah = bit == highest ? 0 : bit + 1;
            s.Al = bit;
            script.push_back(s);
        };
        for (int bit = highest; bit >= 0; --bit)
            scan(0, jpeg.num_components, 0, bit);
        for (int c = 0; c < jpeg.num_components; ++c)
            for (int coefficient = 1; coefficient < 64; ++coefficient)
                for (int bit = highest; bit >= 0; --bit)
                    scan(c, 1, coefficient, bit);
        jpeg.scan_info = script.data();
        jpeg.num_scans = static_cast<int>(script.size());
    }
    jpeg.arith_code = f.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&jpeg, TRUE);
    const size_t row_bytes = size_t(f.width) * jpeg.input_components;
    while (jpeg.next_scanline < jpeg.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(f.samples.data()) + jpeg.next_scanline * row_bytes;
        jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
    std::vector<uint8_t> file(buffer, buffer + size);
    jpeg_destroy_compress(&jpeg);
    std::free(buffer);
    return file;
}

decoded_jpeg decode_jpeg(const std::vector<uint8_t>& file)
{
    jpeg_decompress_struct jpeg{};
    failure fail;
    jpeg.err = jpeg_std_error(&fail.manager);
    fail.manager.error_exit = on_error;
    decoded_jpeg out;
    if (setjmp(fail.jump)) {
        jpeg_destroy_decompress(&jpeg);
        return {};
    }
    jpeg_create_decompress(&jpeg);
    jpeg_mem_src(&jpeg, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&jpeg, TRUE);
    jpeg.out_color_space = JCS_RGB;
    jpeg_start_decompress(&jpeg);
    out.width = jpeg.output_width;
    out.height = jpeg.output_height;
    out.rgb.resize(size_t(out.width) * out.height * 3);
    while (jpeg.output_scanline < jpeg.output_height) {
        JSAMPROW row = out.rgb.data() + size_t(jpeg.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    return out;
}
