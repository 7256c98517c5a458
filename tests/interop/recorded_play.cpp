/*
 * Runs programs for the tests and collects what the player recorded. play_recorded builds the
 * player's command line, runs it through must_run, then reads the list in the record folder and
 * loads the pictures in the order of its rows.
 */
#include "recorded_play.h"

#include <gtest/gtest.h>

#include <fstream>

player_run must_run(const std::string& program, std::vector<std::string> arguments)
{
    player_options options;
    options.arguments = std::move(arguments);
    options.timeout_seconds = 120;
    const player_run run =
        program == "trelumo" ? run_player(options) : run_program(program, options);
    // EXPECT records the failure and carries on, as ASSERT cannot be used in a function that
    // returns a value. Callers still get the run after a failure.
    EXPECT_EQ(run.exit_code, 0) << program << ": " << run.standard_error;
    return run;
}

std::vector<indexed_png> play_recorded(const std::filesystem::path& movie,
                                       const std::filesystem::path& record_folder,
                                       const std::vector<std::string>& host_options,
                                       const std::vector<std::string>& movie_options)
{
    std::vector<std::string> arguments = {"--record=" + record_folder.string(),
                                          "--keys=enter@1000000"};
    arguments.insert(arguments.end(), host_options.begin(), host_options.end());
    arguments.push_back(movie.string());
    arguments.push_back("-fast");
    arguments.insert(arguments.end(), movie_options.begin(), movie_options.end());
    must_run("trelumo", arguments);
    std::vector<indexed_png> screens;
    std::ifstream rows(record_folder / "screens.tsv");
    std::string line;
    // The first row is read and dropped; pictures start at the second.
    std::getline(rows, line);
    // The file name is what follows the last tab. In a row without a tab, rfind gives npos, npos +
    // 1 wraps to 0 and the whole row is the name. If the list cannot be opened, the result is
    // empty.
    while (std::getline(rows, line))
        screens.push_back(read_indexed_png(record_folder / line.substr(line.rfind('\t') + 1)));
    return screens;
}
