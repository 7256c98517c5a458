// Rewrapping an AVI file for a player that reads it once, front to back, and takes its data
// only from 'rec ' lists: the one video stream and the one sound stream of the input (in
// 'movi' lists of the RIFF 'AVI ' chunk and of any 'AVIX' extensions, bare or in lists,
// OpenDML index chunks and JUNK passed over) become a new file:
//
// - one 'rec ' list a frame, the frame's palette changes ahead of its picture;
// - the sound re-cut into a chunk a frame and run ahead of the picture by the initial
//   frames (0.75 s of frames unless given, fewer when their chunks would not fit a player's
//   sound buffer), those first chunks in records of their own ahead of the first frame, the
//   audio stream's dwInitialFrames and dwSuggestedBufferSize to match; 16-bit PCM turned
//   into 8-bit;
// - the lists the player refuses (INFO, odml) and stale indexes left out, a new idx1;
// - uncompressed frames stored top-down (a negative biHeight) turned bottom-up, in 'db'
//   chunks whatever their type was; YVU9 frames in 'rt' chunks (YUV9 ones with their chroma
//   planes swapped); RLE8 and MS Video 1 streams given the handler codes the player knows;
// - the movie header rewritten to match.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "avi_writer/bytes.h"

namespace avi_writer {

// The form in which the copy keeps a video stream's frames, decided by its bitmap header's
// compression and depth and its stream header's handler (codes compared in any case): the
// forms the player draws ('db', RLE8 and MS Video 1 under the handlers it knows, 'rt'
// YVU9), or the frames as they are, under their own codec.
enum class copied_frames { uncompressed, rle8, ms_video1, yvu9, as_they_are };
copied_frames copied_frames_of(uint32_t compression, fourcc handler, uint16_t bit_count);

// Why the rewrap refuses a sound stream of this format (the tag of a WAVE_FORMAT_EXTENSIBLE
// one its subformat's), or empty when it copies it as 8-bit PCM.
std::string sound_refusal(uint16_t format_tag, uint16_t channels, uint16_t bits_per_sample,
                          uint32_t samples_per_sec);

struct rewrap_options {
    std::optional<uint32_t> initial_frames;
};

struct rewrap_result {
    bytes file;
    uint32_t frames = 0;
    size_t sound_bytes = 0;
    uint32_t initial_frames = 0;
    // What was changed, dropped or cut to fit, one line each.
    std::vector<std::string> notes;
};

// Throws std::invalid_argument, with the reason, for input that holds no movie to rewrap.
rewrap_result rewrap(const bytes& input, const rewrap_options& options = {});

}  // namespace avi_writer
