#include <iostream>
#include <string>
#include <vector>

#include "make_movie/command.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return make_movie::run_command(args, std::cout, std::cerr);
}
