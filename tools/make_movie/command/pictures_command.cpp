// make_movie pictures: a movie of picture files, one a frame.
#include <ostream>

#include "avi_writer/picture_files.h"
#include "avi_writer/picture_folder.h"
#include "make_movie/command/command.h"
#include "movie_options.h"
#include "subcommands.h"

namespace make_movie {

using namespace avi_writer;

namespace {

int run_pictures(const parsed_arguments& a, std::ostream& out, std::ostream& err)
{
    movie_request request;
    if (!read_movie_options(a, request, err))
        return exit_bad_arguments;
    // The last operand is always the output, so a single one is taken for a picture and the output
    // is reported missing. The check also keeps the end() - 1 below valid.
    if (a.operands.size() < 2)
        return bad_arguments(err, a.operands.empty() ? "no pictures and no output file given"
                                                     : "no output file given after the pictures");
    // Passes on all operands but the last: a.png shots out.avi expands a.png and shots, and
    // out.avi is the file to write.
    picture_files source(expand_picture_operands({a.operands.begin(), a.operands.end() - 1}));
    return write_movie(source, request, a.operands.back(), out, err);
}

}  // namespace

// This subcommand has no options of its own and offers the shared table as it is; the frames come
// from the operands.
subcommand pictures_subcommand()
{
    return {
        .name = "pictures",
        .operands = "PICTURE|FOLDER... OUT.avi",
        .summary =
            "a movie of PNG, JPEG or binary PPM pictures, one a frame; a folder stands for its\n"
            "      pictures in natural order of their names (frame2 before frame10), and one\n"
            "      PICTURE with a %d in its name (frame-%04d.png) for the numbered files from 0 "
            "or\n"
            "      1 on",
        .options = movie_option_table(),
        .run = run_pictures,
    };
}

}  // namespace make_movie
