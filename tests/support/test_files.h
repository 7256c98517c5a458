// Scratch folders and small file helpers shared by the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// This process's own scratch folder: a unique folder under $TMPDIR (or /tmp), made on first
// use and removed with its contents when the process that made it exits. A forked child (a
// death test) that exits leaves it alone. TRELUMO_KEEP_TEST_FILES=1 keeps it for a look.
std::filesystem::path scratch_root();
// A fresh, empty folder for one test inside scratch_root().
std::filesystem::path scratch_folder(const std::string& name);

// key=value lines, as machine.txt holds them.
std::map<std::string, std::string> read_key_values(const std::filesystem::path& file);
std::string read_text(const std::filesystem::path& file);
std::vector<uint8_t> read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

// This process's environment with `added` set (replacing) and `removed` left out, as
// NAME=value texts for a child.
std::vector<std::string> child_environment(const std::map<std::string, std::string>& added,
                                           const std::vector<std::string>& removed = {});
// The texts as the null-ended pointer array exec takes; they must outlive it.
std::vector<char*> exec_pointers(std::vector<std::string>& texts);
