#include "test_files.h"

#include <unistd.h>

extern char** environ;

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

struct scratch_place {
    std::filesystem::path path;
    pid_t owner;
};

// Made once and never destroyed, so that the exit handler below, which runs after the
// statics' destructors, still finds it.
scratch_place* scratch = nullptr;

void remove_scratch()
{
    if (scratch == nullptr || getpid() != scratch->owner)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(scratch->path, ignored);
}

}  // namespace

std::filesystem::path scratch_root()
{
    static const std::filesystem::path root = [] {
        const char* tmpdir = std::getenv("TMPDIR");
        std::string pattern =
            (tmpdir != nullptr && tmpdir[0] != '\0' ? std::string(tmpdir) : std::string("/tmp")) +
            "/trelumo-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch folder from " + pattern);
        // TRELUMO_KEEP_TEST_FILES keeps the scratch files for a look after a failure.
        if (std::getenv("TRELUMO_KEEP_TEST_FILES") != nullptr) {
            std::fprintf(stderr, "test files kept in %s\n", pattern.c_str());
        } else {
            scratch = new scratch_place{pattern, getpid()};
            std::atexit(remove_scratch);
        }
        return std::filesystem::path(pattern);
    }();
    return root;
}

std::filesystem::path scratch_folder(const std::string& name)
{
    const std::filesystem::path folder = scratch_root() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::map<std::string, std::string> read_key_values(const std::filesystem::path& file)
{
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

std::string read_text(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> read_bytes(const std::filesystem::path& file)
{
    const std::string text = read_text(file);
    return std::vector<uint8_t>(text.begin(), text.end());
}

void write_bytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> child_environment(const std::map<std::string, std::string>& added,
                                           const std::vector<std::string>& removed)
{
    std::map<std::string, std::string> values;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            values[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& name : removed)
        values.erase(name);
    for (const auto& [name, value] : added)
        values[name] = value;
    std::vector<std::string> result;
    for (const auto& [name, value] : values)
        result.push_back(name + "=" + value);
    return result;
}

std::vector<char*> exec_pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}
