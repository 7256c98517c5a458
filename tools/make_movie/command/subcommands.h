// The subcommands of make_movie, each with its options, for the dispatcher and the help text.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "arguments.h"

namespace make_movie {

struct subcommand {
    std::string name;
    std::string operands;  // as shown in the synopsis, e.g. "OUT.avi"
    std::string summary;
    std::vector<option_entry> options;
    int (*run)(const parsed_arguments& arguments, std::ostream& out, std::ostream& err);
};

const std::vector<subcommand>& subcommands();
// One more, after the others: a subcommand the make_movie program links but the library does
// not (convert, which needs FFmpeg's libraries).
void add_subcommand(subcommand s);

subcommand pattern_subcommand();
subcommand pictures_subcommand();
subcommand rewrap_subcommand();

// Prints "make_movie: MESSAGE" and the pointer to the help; returns exit_bad_arguments.
int bad_arguments(std::ostream& err, const std::string& message);

}  // namespace make_movie
