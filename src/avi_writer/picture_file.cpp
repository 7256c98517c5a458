#include "avi_writer/picture_file.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "avi_writer/jpeg_file.h"

namespace avi_writer {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& why)
{
    throw std::invalid_argument("'" + path + "': " + why);
}

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

file_handle open_file(const std::string& path)
{
    errno = 0;
    file_handle file(std::fopen(path.c_str(), "rb"));
    if (!file)
        fail(path, std::string("cannot open: ") + (errno ? std::strerror(errno) : "unknown error"));
    // A device would give bytes without end (/dev/zero) or wait for them (a terminal).
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0)
        fail(path, std::string("cannot open: ") + std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        fail(path, "a folder, not a file");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        fail(path, "a device, not a file");
    return file;
}

enum class file_kind { png, jpeg, ppm };

file_kind kind_of(const std::string& path)
{
    file_handle file = open_file(path);
    unsigned char magic[8] = {};
    const size_t got = std::fread(magic, 1, sizeof magic, file.get());
    if (got >= 8 && png_sig_cmp(magic, 0, 8) == 0)
        return file_kind::png;
    // The start-of-image marker and the first marker of the header after it.
    if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF)
        return file_kind::jpeg;
    if (got >= 2 && magic[0] == 'P' && magic[1] == '6')
        return file_kind::ppm;
    fail(path, "not a PNG, JPEG or binary PPM (P6) picture");
}

void check_size(const std::string& path, uint64_t width, uint64_t height)
{
    if (width == 0 || height == 0 || width > max_picture_side || height > max_picture_side)
        fail(path, "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels; from 1 to " + std::to_string(max_picture_side) +
                       " a side are read");
}

// ---- PNG, through libpng. Its errors come back by longjmp to the setjmp below; every
// object that outlives the jump is made before it.

struct png_failure {
    char message[200] = "damaged PNG data";
};

void on_png_error(png_structp png, png_const_charp message)
{
    auto* failure = static_cast<png_failure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

struct png_pixels {
    picture_header header;
    // One byte an index for palette pictures, four (red, green, blue, alpha) otherwise.
    std::vector<uint8_t> data;
};

void read_png(const std::string& path, bool header_only, png_pixels& out)
{
    file_handle file = open_file(path);
    png_failure failure;
    std::vector<png_bytep> rows;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (!png)
        fail(path, "out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        fail(path, "out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fail(path, std::string("not a readable PNG: ") + failure.message);
    }
    png_set_user_limits(png, max_picture_side, max_picture_side);
    png_init_io(png, file.get());
    png_read_info(png, info);
    out.header.width = png_get_image_width(png, info);
    out.header.height = png_get_image_height(png, info);
    const int colour_type = png_get_color_type(png, info);
    out.header.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
    if (out.header.indexed) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count))
            for (int i = 0; i < count; ++i)
                out.header.colours.push_back({entries[i].red, entries[i].green, entries[i].blue});
    }
    if (!header_only) {
        if (out.header.indexed) {
            png_set_packing(png);
        } else {
            png_set_expand(png);
            png_set_strip_16(png);
            png_set_gray_to_rgb(png);
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        }
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const size_t row_bytes = png_get_rowbytes(png, info);
        const size_t pixel_bytes = out.header.indexed ? 1 : 4;
        if (row_bytes != size_t(out.header.width) * pixel_bytes)
            png_error(png, "unexpected row layout");
        out.data.resize(row_bytes * out.header.height);
        rows.resize(out.header.height);
        for (uint32_t y = 0; y < out.header.height; ++y)
            rows[y] = out.data.data() + y * row_bytes;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
}

// ---- JPEG, through libjpeg-turbo (jpeg_file.h).

jpeg_pixels read_jpeg_file(const std::string& path, bool header_only)
{
    file_handle file = open_file(path);
    jpeg_pixels out;
    try {
        read_jpeg(file.get(), header_only, max_picture_side, out);
    } catch (const std::invalid_argument& e) {
        fail(path, std::string("not a readable JPEG: ") + e.what());
    }
    check_size(path, out.width, out.height);
    return out;
}

// ---- Binary PPM: "P6", width, height and maxval as decimal text separated by white space
// (with # comments to the end of a line), one white-space byte, then the samples: one byte
// each up to a maxval of 255, two (most significant first) above it.

struct ppm_reader {
    std::ifstream in;
    std::string path;

    int next_char() { return in.get(); }

    uint64_t number(const char* what)
    {
        int c = next_char();
        for (;;) {
            if (c == '#') {
                while (c != '\n' && c != EOF)
                    c = next_char();
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
                c = next_char();
            } else {
                break;
            }
        }
        if (c < '0' || c > '9')
            fail(path, std::string("not a binary PPM: no ") + what + " in the header");
        uint64_t value = 0;
        while (c >= '0' && c <= '9') {
            value = value * 10 + uint64_t(c - '0');
            if (value > 1000000)
                fail(path, std::string("not a binary PPM: its ") + what + " is too large");
            c = next_char();
        }
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f')
            fail(path,
                 std::string("not a binary PPM: the ") + what + " is not followed by white space");
        return value;
    }
};

struct ppm_header {
    picture_header picture;
    uint32_t maxval = 255;
};

ppm_header read_ppm_header(ppm_reader& reader)
{
    reader.in.open(reader.path, std::ios::binary);
    if (!reader.in)
        fail(reader.path, "cannot open");
    char magic[2] = {};
    reader.in.read(magic, 2);
    if (magic[0] != 'P' || magic[1] != '6')
        fail(reader.path, "not a binary PPM (P6) picture");
    ppm_header h;
    const uint64_t width = reader.number("width");
    const uint64_t height = reader.number("height");
    const uint64_t maxval = reader.number("maxval");
    check_size(reader.path, width, height);
    if (maxval == 0 || maxval > 65535)
        fail(reader.path, "a maxval of " + std::to_string(maxval) + "; 1 to 65535 are allowed");
    h.picture.width = uint32_t(width);
    h.picture.height = uint32_t(height);
    h.maxval = uint32_t(maxval);
    return h;
}

rgb_picture read_ppm(const std::string& path, picture_header& header)
{
    ppm_reader reader{{}, path};
    ppm_header h = read_ppm_header(reader);
    header = h.picture;
    const size_t sample_bytes = h.maxval > 255 ? 2 : 1;
    // Read a piece at a time: a header that claims more than the file holds costs no more
    // memory than the file's own bytes.
    const size_t wanted = size_t(header.width) * header.height * 3 * sample_bytes;
    std::vector<uint8_t> data;
    while (data.size() < wanted && reader.in) {
        const size_t had = data.size();
        data.resize(had + std::min<size_t>(wanted - had, size_t(1) << 20));
        reader.in.read(reinterpret_cast<char*>(data.data() + had),
                       std::streamsize(data.size() - had));
        data.resize(had + size_t(reader.in.gcount()));
    }
    if (data.size() != wanted)
        fail(path, "the picture data ends after " + std::to_string(data.size()) + " of " +
                       std::to_string(wanted) + " bytes");
    rgb_picture picture(header.width, header.height);
    auto scaled = [&](size_t sample) {
        uint32_t v = sample_bytes == 2 ? uint32_t(data[2 * sample] << 8 | data[2 * sample + 1])
                                       : data[sample];
        if (v > h.maxval)
            v = h.maxval;
        return uint8_t((v * 255 + h.maxval / 2) / h.maxval);
    };
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = {scaled(3 * i), scaled(3 * i + 1), scaled(3 * i + 2)};
    return picture;
}

}  // namespace

picture_header read_picture_header(const std::string& path)
{
    const file_kind kind = kind_of(path);
    if (kind == file_kind::ppm) {
        ppm_reader reader{{}, path};
        return read_ppm_header(reader).picture;
    }
    if (kind == file_kind::jpeg) {
        const jpeg_pixels jpeg = read_jpeg_file(path, true);
        return {jpeg.width, jpeg.height, false, {}};
    }
    png_pixels png;
    read_png(path, true, png);
    check_size(path, png.header.width, png.header.height);
    if (png.header.indexed && png.header.colours.empty())
        fail(path, "a palette picture without a palette");
    return png.header;
}

loaded_picture read_picture(const std::string& path)
{
    loaded_picture out;
    const file_kind kind = kind_of(path);
    if (kind == file_kind::ppm) {
        out.colours = read_ppm(path, out.header);
        return out;
    }
    if (kind == file_kind::jpeg) {
        const jpeg_pixels jpeg = read_jpeg_file(path, false);
        out.header = {jpeg.width, jpeg.height, false, {}};
        out.colours = rgb_picture(jpeg.width, jpeg.height);
        for (size_t i = 0; i < out.colours.pixels.size(); ++i)
            out.colours.pixels[i] = {jpeg.rgb[3 * i], jpeg.rgb[3 * i + 1], jpeg.rgb[3 * i + 2]};
        return out;
    }
    png_pixels png;
    read_png(path, false, png);
    check_size(path, png.header.width, png.header.height);
    out.header = png.header;
    const uint32_t w = png.header.width, h = png.header.height;
    if (png.header.indexed) {
        if (png.header.colours.empty())
            fail(path, "a palette picture without a palette");
        indexed_picture indices(w, h);
        indices.pixels.assign(png.data.begin(), png.data.end());
        // An index past the palette's end shows as black, as no entry is there.
        out.colours = to_rgb(indices, png.header.colours);
        out.indices = std::move(indices);
        return out;
    }
    out.colours = rgb_picture(w, h);
    for (size_t i = 0; i < out.colours.pixels.size(); ++i) {
        const uint8_t* p = &png.data[4 * i];
        auto over_black = [&](uint8_t v) { return uint8_t((v * p[3] + 127) / 255); };
        out.colours.pixels[i] = {over_black(p[0]), over_black(p[1]), over_black(p[2])};
    }
    return out;
}

}  // namespace avi_writer
