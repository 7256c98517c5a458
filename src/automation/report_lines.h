// machine.txt's lines, as the recorder writes them for the virtual PC and TRELTEST.EXE's
// TRELUMO_REPORT for DOS: `key=value` each, counts in decimal, bytes as two upper-case hex
// digits, lists comma-separated or `none`. Freestanding code, for both machines.
#pragma once

#include <cstdint>

// Where the lines go: a string, a file.
class report_sink {
public:
    virtual void write(const char* bytes, uint32_t count) = 0;

protected:
    ~report_sink() = default;
};

class report_lines {
public:
    explicit report_lines(report_sink& out) : out_(out) {}

    void count(const char* key, uint64_t value);
    void signed_count(const char* key, int64_t value);
    void hex_byte(const char* key, uint8_t value);
    // The two 8259s' masks, master first.
    void mask_pair(const char* key, uint8_t master, uint8_t slave);
    void word(const char* key, const char* value);

    // A list, an item at a time; an empty one ends as `if_empty`.
    void list_begins(const char* key);
    void list_count(uint64_t value);
    void list_hex_byte(uint8_t value);
    void list_ends(const char* if_empty = "none");

private:
    void key(const char* key);
    void text(const char* text);
    void list_item(const char* text);

    report_sink& out_;
    bool list_empty_ = true;
};
