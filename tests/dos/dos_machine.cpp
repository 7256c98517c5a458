#include "dos_machine.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "png_file.h"
#include "test_files.h"

namespace fs = std::filesystem;

std::string dos_unavailable_reason()
{
    if (!fs::exists(TRELTEST_EXE) || !fs::exists(TRELUMO_EXE))
        return "TRELUMO.EXE and TRELTEST.EXE are not built here (the compiler cannot write 16-bit "
               "code)";
    if (!program_available("dosbox"))
        return "dosbox is not installed (scripts/setup.sh installs it)";
    return {};
}

dos_folder::dos_folder()
{
    std::string pattern = (fs::path(testing::TempDir()) / "trelumo-dos-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder under " + testing::TempDir());
    path_ = pattern;
}

dos_folder::~dos_folder()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

dos_result run_dos(const dos_folder& folder, const dos_options& options)
{
    const fs::path shots = folder.path() / "SHOTS";
    fs::remove_all(shots);
    fs::remove(folder.path() / "REPORT.TXT");
    const char* program = options.user_build ? "TRELUMO.EXE" : "TRELTEST.EXE";
    fs::copy_file(options.user_build ? TRELUMO_EXE : TRELTEST_EXE, folder.path() / program,
                  fs::copy_options::overwrite_existing);

    player_options run;
    if (options.cycles > 0)
        run.arguments.push_back("--cycles=" + std::to_string(options.cycles));
    run.arguments.push_back("--irq=" + std::to_string(options.irq));
    run.arguments.push_back("--timeout=" +
                            std::to_string(static_cast<int>(options.timeout_seconds)));
    run.arguments.push_back("TRELUMO_REPORT=C:\\REPORT.TXT");
    if (!options.keys.empty())
        run.arguments.push_back("TRELUMO_KEYS=" + options.keys);
    if (options.shots) {
        fs::create_directory(shots);
        run.arguments.push_back("TRELUMO_SHOTS=C:\\SHOTS");
    }
    run.arguments.push_back(folder.path().string());
    run.arguments.push_back(program);
    run.arguments.insert(run.arguments.end(), options.arguments.begin(), options.arguments.end());
    run.timeout_seconds = options.timeout_seconds + 15;

    dos_result result;
    result.run = run_program(DOSBOX_RUN, run);
    if (fs::exists(folder.path() / "REPORT.TXT"))
        result.report = read_key_values(folder.path() / "REPORT.TXT");
    for (int n = 1; options.shots; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "S%07d.BIN", n);
        const fs::path file = shots / name;
        if (!fs::exists(file))
            break;
        const std::vector<uint8_t> bytes = read_bytes(file);
        dos_screen screen;
        if (bytes.size() == 768 + 64000) {
            screen.dac.assign(bytes.begin(), bytes.begin() + 768);
            screen.pixels.assign(bytes.begin() + 768, bytes.end());
        }
        result.screens.push_back(std::move(screen));
    }
    return result;
}

host_result run_host(const dos_folder& folder, const std::vector<std::string>& arguments,
                     const std::string& keys)
{
    const fs::path record = folder.path() / "host-recording";
    fs::remove_all(record);
    player_options options;
    options.arguments = {"--video=none", "--audio=none", "--time=simulated",
                         "--record=" + record.string()};
    if (!keys.empty())
        options.arguments.push_back("--keys=" + keys);
    for (const std::string& argument : arguments) {
        // A DOS name in the folder is the same file by its host path.
        const fs::path file = folder.path() / argument;
        options.arguments.push_back(
            !argument.empty() && argument[0] != '-' && fs::exists(file) ? file.string() : argument);
    }
    options.timeout_seconds = 60;
    host_result result;
    result.run = run_player(options);
    if (fs::exists(record / "machine.txt"))
        result.machine = read_key_values(record / "machine.txt");
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "screen-%06d.png", n);
        if (!fs::exists(record / name))
            break;
        const indexed_png png = read_indexed_png(record / name);
        dos_screen screen;
        screen.pixels = png.pixels;
        // The recorder widens each 6-bit value v to (v << 2) | (v >> 4); v is its top 6 bits.
        for (const auto& colour : png.palette)
            for (uint8_t value : colour)
                screen.dac.push_back(static_cast<uint8_t>(value >> 2));
        screen.dac.resize(768, 0);
        result.screens.push_back(std::move(screen));
    }
    return result;
}

void make_pattern_movie(const dos_folder& folder, const std::string& name,
                        const std::vector<std::string>& options)
{
    player_options run;
    run.arguments = {"pattern"};
    run.arguments.insert(run.arguments.end(), options.begin(), options.end());
    run.arguments.push_back((folder.path() / name).string());
    const player_run made = run_program(MAKE_MOVIE, run);
    if (made.exit_code != 0)
        throw std::runtime_error("make_movie failed: " + made.standard_error);
}
