// make_movie pictures: a movie of picture files, one a frame.
#include <ostream>

#include "avi_writer/picture_files.h"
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
    if (a.operands.size() < 2)
        return bad_arguments(err, a.operands.empty() ? "no pictures and no output file given"
                                                     : "no output file given after the pictures");
    std::vector<std::string> paths(a.operands.begin(), a.operands.end() - 1);
    // A single name with a % conversion stands for the numbered files it names.
    if (paths.size() == 1 && paths[0].find('%') != std::string::npos)
        paths = expand_picture_pattern(paths[0]);
    picture_files source(std::move(paths));
    return write_movie(source, request, a.operands.back(), out, err);
}

}  // namespace

subcommand pictures_subcommand()
{
    return {
        .name = "pictures",
        .operands = "PICTURE... OUT.avi",
        .summary =
            "a movie of PNG or binary PPM pictures, one a frame; one PICTURE with a %d in its\n"
            "      name (frame-%04d.png) stands for the numbered files from 0 or 1 on",
        .options = movie_option_table(),
        .run = run_pictures,
    };
}

}  // namespace make_movie
