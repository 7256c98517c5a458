// The make_movie command line: `make_movie SUBCOMMAND [OPTION]... OPERAND...`.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace make_movie {

constexpr int exit_success = 0;
constexpr int exit_cannot_write = 1;
constexpr int exit_bad_arguments = 2;

// args are the words after the program's name. Messages go to err, help and the summary of
// what was written to out.
int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace make_movie
