#include "convert/picture_filter.h"

#include <algorithm>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

namespace convert {

const char default_dither[] = "none";

std::string scale_filter(uint32_t width, uint32_t height)
{
    return "scale=" + std::to_string(width) + ":" + std::to_string(height) +
           ":flags=bicubic,format=bgra";
}

namespace {

void check(int error, const char* what)
{
    if (error < 0)
        throw convert_error(std::string(what) + ": " + ffmpeg_reason(error));
}

std::string buffer_arguments(const AVFrame& like)
{
    const AVRational aspect =
        like.sample_aspect_ratio.num > 0 ? like.sample_aspect_ratio : AVRational{1, 1};
    return "video_size=" + std::to_string(like.width) + "x" + std::to_string(like.height) +
           ":pix_fmt=" + std::to_string(like.format) +
           ":time_base=1/1:pixel_aspect=" + std::to_string(aspect.num) + "/" +
           std::to_string(aspect.den);
}

AVFilterContext* make_filter(AVFilterGraph& graph, const char* kind, const char* name,
                             const std::string& arguments)
{
    AVFilterContext* filter = nullptr;
    check(avfilter_graph_create_filter(&filter, avfilter_get_by_name(kind), name,
                                       arguments.empty() ? nullptr : arguments.c_str(), nullptr,
                                       &graph),
          "cannot set up the picture filter");
    return filter;
}

// Links `from` and `to` through the filter description's labelled inputs and outputs.
void parse_between(AVFilterGraph& graph, const std::string& description,
                   std::initializer_list<std::pair<const char*, AVFilterContext*>> sources,
                   AVFilterContext* sink)
{
    AVFilterInOut* outputs = nullptr;
    for (const auto& [label, source] : sources) {
        AVFilterInOut* out = avfilter_inout_alloc();
        out->name = av_strdup(label);
        out->filter_ctx = source;
        out->pad_idx = 0;
        out->next = outputs;
        outputs = out;
    }
    AVFilterInOut* inputs = avfilter_inout_alloc();
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    inputs->pad_idx = 0;
    inputs->next = nullptr;
    const int error =
        avfilter_graph_parse_ptr(&graph, description.c_str(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    check(error, "cannot set up the picture filter");
    check(avfilter_graph_config(&graph, nullptr), "cannot set up the picture filter");
}

graph_handle new_graph()
{
    graph_handle graph(avfilter_graph_alloc());
    if (!graph)
        throw std::bad_alloc();
    // The filters run on the conversion's own thread, which keeps ahead of the player.
    graph->nb_threads = 1;
    return graph;
}

}  // namespace

void palette_maker::add(const AVFrame& frame)
{
    if (!graph_) {
        graph_ = new_graph();
        source_ = make_filter(*graph_, "buffer", "in", buffer_arguments(frame));
        sink_ = make_filter(*graph_, "buffersink", "out", "");
        parse_between(*graph_,
                      "[in]" + scale_filter(width_, height_) +
                          ",palettegen=max_colors=256:reserve_transparent=0[out]",
                      {{"in", source_}}, sink_);
    }
    // A frame of another size or format than the first is passed over: the palette is
    // made from those of the first's.
    if (frame.width != source_->outputs[0]->w || frame.height != source_->outputs[0]->h ||
        frame.format != source_->outputs[0]->format)
        return;
    frame_handle copy = new_frame();
    check(av_frame_ref(copy.get(), &frame), "cannot hold a frame");
    copy->pts = int64_t(added_++);
    check(av_buffersrc_add_frame(source_, copy.get()), "cannot make the palette");
}

frame_handle palette_maker::finish()
{
    if (!graph_)
        throw convert_error("no picture could be decoded to make a palette from");
    check(av_buffersrc_add_frame(source_, nullptr), "cannot make the palette");
    frame_handle palette = new_frame();
    check(av_buffersink_get_frame(sink_, palette.get()), "cannot make the palette");
    return palette;
}

avi_writer::palette palette_of(const AVFrame& picture)
{
    avi_writer::palette colours;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* bgra = picture.data[0] + y * picture.linesize[0] + 4 * x;
            colours.push_back({bgra[2], bgra[1], bgra[0]});
        }
    return colours;
}

palette_mapper::palette_mapper(uint32_t width, uint32_t height, frame_handle palette_picture,
                               std::string dither)
    : width_(width),
      height_(height),
      palette_(std::move(palette_picture)),
      dither_(std::move(dither))
{
}

void palette_mapper::build(const AVFrame& like)
{
    graph_ = new_graph();
    source_ = make_filter(*graph_, "buffer", "in", buffer_arguments(like));
    AVFilterContext* colours =
        make_filter(*graph_, "buffer", "colours", buffer_arguments(*palette_));
    sink_ = make_filter(*graph_, "buffersink", "out", "");
    parse_between(*graph_,
                  "[in]" + scale_filter(width_, height_) +
                      "[scaled];[scaled][colours]paletteuse=dither=" + dither_ + ":new=0[out]",
                  {{"in", source_}, {"colours", colours}}, sink_);
    frame_handle palette = new_frame();
    check(av_frame_ref(palette.get(), palette_.get()), "cannot hold the palette");
    palette->pts = 0;
    check(av_buffersrc_add_frame(colours, palette.get()), "cannot map onto the palette");
    check(av_buffersrc_add_frame(colours, nullptr), "cannot map onto the palette");
    in_width_ = like.width;
    in_height_ = like.height;
    in_format_ = like.format;
    next_pts_ = 0;
}

avi_writer::bytes palette_mapper::map(const AVFrame& frame)
{
    if (!graph_ || frame.width != in_width_ || frame.height != in_height_ ||
        frame.format != in_format_)
        build(frame);
    frame_handle copy = new_frame();
    check(av_frame_ref(copy.get(), &frame), "cannot hold a frame");
    copy->pts = next_pts_++;
    check(av_buffersrc_add_frame(source_, copy.get()), "cannot map onto the palette");
    frame_handle mapped = new_frame();
    check(av_buffersink_get_frame(sink_, mapped.get()), "cannot map onto the palette");
    avi_writer::bytes out(size_t(width_) * height_);
    for (uint32_t y = 0; y < height_; ++y) {
        const uint8_t* row = mapped->data[0] + size_t(height_ - 1 - y) * mapped->linesize[0];
        std::copy_n(row, width_, out.begin() + long(y) * long(width_));
    }
    return out;
}

}  // namespace convert
