// The host's audio device as the card's sink: a clock sink that can be drained at exit.
#pragma once

#include "platform/pc/audio_sink.h"

class audio_device : public audio_sink {
public:
    // Lets the device play what it holds, for as long as that lasts but no longer than a
    // bound, then closes it; the last block of a movie is heard to its end.
    virtual void finish() = 0;
};
