#include <iostream>
#include <string>
#include <vector>

#include "command/subcommands.h"
#include "make_movie/command/command.h"

namespace make_movie {
subcommand convert_subcommand();
}

int main(int argc, char** argv)
{
    make_movie::add_subcommand(make_movie::convert_subcommand());
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return make_movie::run_command(args, std::cout, std::cerr);
}
