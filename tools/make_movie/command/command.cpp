/*
 * Turns the words of the command line into an exit code. run_command answers help and version
 * requests itself; otherwise it looks the first word up in the list of subcommands, parses the
 * remaining words against that subcommand's option table and calls its run function. The list is
 * one static vector, created with the built-in subcommands on first use and extended by
 * add_subcommand. Standard exceptions that escape a run end here as a message and an exit code.
 */
#include "make_movie/command/command.h"

#include <algorithm>
#include <exception>
#include <new>
#include <ostream>
#include <stdexcept>

#include "subcommands.h"

#ifndef TRELUMO_VERSION
#define TRELUMO_VERSION "unknown"
#endif

namespace make_movie {

namespace {

void print_usage(std::ostream& out)
{
    out << "Usage: make_movie SUBCOMMAND [OPTION]... OPERAND...\n"
           "Writes AVI movie files.\n\nSubcommands:\n";
    for (const subcommand& s : subcommands())
        out << "  " << s.name << (s.operands.empty() ? "" : " ") << s.operands << "\n      "
            << s.summary << "\n";
    out << "\nmake_movie help SUBCOMMAND (or SUBCOMMAND --help) lists its options.\n"
           "Exit status: 0 done, 1 the file could not be written, 2 bad arguments.\n"
           "make_movie --version prints its version.\n";
}

void print_subcommand_help(std::ostream& out, const subcommand& s)
{
    out << "Usage: make_movie " << s.name << " [OPTION]... " << s.operands << "\n"
        << s.summary << "\n\nOptions:\n";
    for (const option_entry& o : s.options) {
        std::string left = "--" + o.name + (o.value_name.empty() ? "" : "=" + o.value_name);
        out << "  " << left;
        // Pads the option to 26 columns so that the help texts line up: --fps=F has 7 characters
        // and gets 19 spaces. A longer option still gets one space.
        out << std::string(left.size() < 26 ? 26 - left.size() : 1, ' ') << o.help
            << (o.repeatable ? " (may be repeated)" : "") << "\n";
    }
    out << "  --help                    this text\n";
}

const subcommand* find_subcommand(const std::string& name)
{
    const auto& all = subcommands();
    auto it =
        std::find_if(all.begin(), all.end(), [&](const subcommand& s) { return s.name == name; });
    return it == all.end() ? nullptr : &*it;
}

}  // namespace

namespace {

std::vector<subcommand>& all_subcommands()
{
    static std::vector<subcommand> all = {pattern_subcommand(), pictures_subcommand(),
                                          rewrap_subcommand()};
    return all;
}

}  // namespace

const std::vector<subcommand>& subcommands() { return all_subcommands(); }

// Appending may move the vector's elements, so a pointer from find_subcommand must not be held
// across this call. When a name is already in the list, lookups keep finding the earlier entry.
void add_subcommand(subcommand s) { all_subcommands().push_back(std::move(s)); }

int bad_arguments(std::ostream& err, const std::string& message)
{
    err << "make_movie: " << message << "\nTry 'make_movie --help' for more information.\n";
    return exit_bad_arguments;
}

int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty()) {
        print_usage(err);
        return exit_bad_arguments;
    }
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        print_usage(out);
        return exit_success;
    }
    if (first == "--version") {
        out << "make_movie " << TRELUMO_VERSION << "\n";
        return exit_success;
    }
    if (first == "help") {
        if (args.size() == 1) {
            print_usage(out);
            return exit_success;
        }
        const subcommand* s = find_subcommand(args[1]);
        if (!s)
            return bad_arguments(err, "no subcommand '" + args[1] + "'");
        print_subcommand_help(out, *s);
        return exit_success;
    }
    const subcommand* s = find_subcommand(first);
    if (!s)
        return bad_arguments(err, "no subcommand '" + first + "'");

    std::vector<std::string> rest(args.begin() + 1, args.end());
    // Looked for before parsing, so --help wins even when other options are wrong, and also when
    // it stands after a lone "--" or in the place of an option's value.
    if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
        print_subcommand_help(out, *s);
        return exit_success;
    }
    parsed_arguments parsed;
    std::string error;
    if (!parse_arguments(rest, s->options, parsed, error))
        return bad_arguments(err, error);
    // The order of the handlers matters: std::invalid_argument and std::bad_alloc derive from
    // std::exception, so the last handler would otherwise take them too and return 1 instead of 2.
    try {
        return s->run(parsed, out, err);
    } catch (const std::invalid_argument& e) {
        return bad_arguments(err, e.what());
    } catch (const std::bad_alloc&) {
        err << "make_movie: there is not enough memory for this movie\n";
        return exit_bad_arguments;
    } catch (const std::exception& e) {
        err << "make_movie: " << e.what() << "\n";
        return exit_cannot_write;
    }
}

}  // namespace make_movie
