// The sound effects a test started: a test program linked with
// -Wl,--wrap=play_sample has every call recorded here, in order, and
// nothing sounds.
#ifndef SNOW_SOUND_RECORDER_H
#define SNOW_SOUND_RECORDER_H

#include <allegro.h>

#include <vector>

// One play_sample call: the sample and what it was played with.
struct PLAYED_SOUND {
    const SAMPLE *sample;
    int volume, pan, frequency, loop;
    bool operator==(const PLAYED_SOUND &o) const
    {
        return sample == o.sample && volume == o.volume && pan == o.pan && frequency == o.frequency &&
               loop == o.loop;
    }
};

// The calls since the test last cleared it, oldest first.
extern std::vector<PLAYED_SOUND> sounds_played;

#endif
