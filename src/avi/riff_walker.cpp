/*
 * Walks a movie's RIFF tree once, front to back, passing each chunk to a reader or skipping it.
 * The walk is recursive: read_RIFF takes the top-level chunks, read_LIST picks a walker by the
 * list's type, and that walker's child handler may call read_LIST again. The file position is
 * shared, so a handler has to consume its chunk's whole body before the next header is read. Once
 * walk_cut_short is set in movie_state, the loops stop at their next header.
 */
#include "avi/riff_walker.h"

#include "avi/data_dispatch.h"
#include "avi/headers.h"
#include "avi/movie_state.h"
#include "avi/riff_reader.h"
#include "driver/exits.h"
#include "driver/messages.h"
#include "video/screen.h"

namespace {

// End of file is tested only after both reads, so a header cut off midway is refused, as is a size
// above largest_chunk_size. On false the outputs must not be used.
bool next_chunk(movie_file* file, char* fourcc, uint32_t* size)
{
    if (movie_state.walk_cut_short)
        return false;
    read_fourcc(file, fourcc);
    *size = read_dword(file);
    if (movie_at_end(file) || *size > largest_chunk_size) {
        movie_state.walk_cut_short = 1;
        return false;
    }
    return true;
}

using chunk_handler = void (*)(movie_file*, const char* fourcc, uint32_t size);

// The children of a list occupy `size` bytes; the counter is compared as a signed number.
void walk_children(movie_file* file, uint32_t size, chunk_handler handle)
{
    uint32_t counter = 0;
    while (static_cast<int32_t>(counter) < static_cast<int32_t>(size)) {
        char fourcc[4];
        uint32_t chunk_size;
        if (!next_chunk(file, fourcc, &chunk_size))
            return;
        // The count follows the declared size, not what the handler reads: a 5-byte body adds 8 +
        // 6 = 14.
        counter += 8 + even_size(chunk_size);
        handle(file, fourcc, chunk_size);
    }
}

void hdrl_child(movie_file* file, const char* fourcc, uint32_t size)
{
    if (fourcc_is(fourcc, "avih"))
        read_avih(file, size);
    else if (fourcc_is(fourcc, "LIST"))
        read_LIST(file, size);
    else
        skip_chunk(file, size);
}

void strl_child(movie_file* file, const char* fourcc, uint32_t size)
{
    if (fourcc_is(fourcc, "strh"))
        read_strh(file, size);
    else if (fourcc_is(fourcc, "strf"))
        read_strf(file, size);
    else
        skip_chunk(file, size);
}

void movi_child(movie_file* file, const char* fourcc, uint32_t size)
{
    // Data chunks standing directly in 'movi' are not played: only 'rec ' lists are.
    if (fourcc_is(fourcc, "LIST"))
        read_LIST(file, size);
    else
        skip_chunk(file, size);
}

}  // namespace

int read_RIFF(movie_file* file, uint16_t header_only)
{
    char fourcc[4];
    if (!fourcc_is(read_fourcc(file, fourcc), "RIFF"))
        return walk_not_riff;
    // The outer header does not go through next_chunk, so riff_size is not held to
    // largest_chunk_size.
    movie_state.riff_size = read_dword(file);
    if (!fourcc_is(read_fourcc(file, fourcc), "AVI "))
        return walk_not_avi;

    // The counter starts at the 12 bytes read so far while riff_size counts from byte 8,
    // so the loop ends once 8 bytes or fewer of the RIFF body remain.
    uint32_t counter = 12;
    uint16_t lists = 0;
    while (counter < movie_state.riff_size && !movie_at_end(file)) {
        uint32_t size;
        // A movie cut short still returns walk_completed; only walk_cut_short tells the
        // difference.
        if (!next_chunk(file, fourcc, &size))
            return walk_completed;
        counter += 8 + even_size(size);
        if (fourcc_is(fourcc, "LIST")) {
            read_LIST(file, size);
            ++lists;
        } else if (fourcc_is(fourcc, "idx1") || fourcc_is(fourcc, "JUNK")) {
            skip_chunk(file, size);
        } else {
            // Unknown chunks are skipped inside 'hdrl', 'strl' and 'movi', but at the top level
            // one ends the walk.
            restore_text_mode();
            print_message("component '%c%c%c%c' detected ...", fourcc[0], fourcc[1], fourcc[2],
                          fourcc[3]);
            console_read_key();
            return walk_unexpected_component;
        }
        // Tested after the chunk has been handled, so a header-only walk includes the whole first
        // list; JUNK before it does not count.
        if (header_only && lists == 1)
            return walk_completed;
    }
    return walk_completed;
}

void read_LIST(movie_file* file, uint32_t size)
{
    char type[4];
    read_fourcc(file, type);
    if (movie_at_end(file)) {
        movie_state.walk_cut_short = 1;
        return;
    }
    // Refusing before the increment keeps list_depth balanced and allows at most 64 open lists.
    if (movie_state.list_depth >= deepest_list) {
        movie_state.walk_cut_short = 1;
        return;
    }
    ++movie_state.list_depth;
    // A list size of 2 wraps to FFFFFFFEh here; walk_children compares it as -2 and visits no
    // child.
    const uint32_t children = size - 4;
    if (fourcc_is(type, "hdrl")) {
        read_hdrl(file, children);
    } else if (fourcc_is(type, "strl")) {
        read_strl(file, children);
    } else if (fourcc_is(type, "movi")) {
        read_movi(file, children);
    } else if (fourcc_is(type, "rec ")) {
        read_rec(file, children);
    } else {
        restore_text_mode();
        print_message("read_LIST failed ...");
        fatal_exit(5);
    }
    --movie_state.list_depth;
}

void read_hdrl(movie_file* file, uint32_t size) { walk_children(file, size, hdrl_child); }
void read_strl(movie_file* file, uint32_t size) { walk_children(file, size, strl_child); }
void read_movi(movie_file* file, uint32_t size) { walk_children(file, size, movi_child); }
void read_rec(movie_file* file, uint32_t size) { walk_children(file, size, dispatch_chunk); }
