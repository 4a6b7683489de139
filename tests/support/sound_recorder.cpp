// Records the sound effects a test starts, in place of the library's play_sample.
#include "sound_recorder.h"

std::vector<PLAYED_SOUND> sounds_played;

extern "C" int __wrap_play_sample(const SAMPLE *spl, int vol, int pan, int freq, int loop)
{
    sounds_played.push_back({spl, vol, pan, freq, loop});
    return 0;
}
