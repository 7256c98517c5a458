// Scratch folders and small file helpers shared by the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A fresh, empty folder for one test, removed with its contents at the end of the process.
std::filesystem::path scratch_folder(const std::string& name);

// key=value lines, as machine.txt holds them.
std::map<std::string, std::string> read_key_values(const std::filesystem::path& file);
std::string read_text(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
