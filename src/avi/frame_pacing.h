// Keeping the picture in step with the movie's frame rate.
#pragma once

// Starts the schedule on the first video chunk, then waits for early chunks and sets
// drop_pending for late ones. The schedule advances one frame period per chunk.
void pace_frame();
