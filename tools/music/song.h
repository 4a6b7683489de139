// The song record shared by the song reader, the synthesizer and the XM and IT writers.
#ifndef SNOW_SONG_H
#define SNOW_SONG_H

#include <cstdint>
#include <string>
#include <vector>

// Pitches are semitones with 48 = C4 (middle C, 261.63 Hz), which both formats show as "C-4".
enum {
    SONG_MAX_CHANNELS = 16,
    SONG_MAX_ENV_POINTS = 12, // the XM limit; IT allows 25
    SONG_NOTE_OFF = -1,       // a cell's note: release the playing note
    SONG_NO_NOTE = -2,        // a cell's note: nothing new
    SONG_LOWEST_NOTE = 0,     // C0
    SONG_HIGHEST_NOTE = 95,   // B7, the top of the XM keyboard
};

// How an instrument's sound is made (synth.cpp).
enum class Wave { Square, Pulse, Triangle, Saw, Sine, Organ, Noise, Pluck, Fm, Kick, Snare, Hat };

struct EnvPoint {
    int tick;   // ticks since the note started, rising
    int volume; // 0-64
};

struct Instrument {
    std::string name;
    Wave wave = Wave::Square;
    int volume = 48;           // default sample volume, 0-64
    int pan = 128;             // 0 (left) - 255 (right)
    double duty = 0.5;         // pulse width, 0.05-0.95
    int harmonics = 24;        // highest partial of the band-limited waves, 1-60
    double seconds = 1.0;      // length of a one-shot sample at C4
    double decay = 0.3;        // amplitude time constant of one-shot sounds, seconds
    double ratio = 2.0;        // FM modulator / carrier frequency ratio
    double index = 2.0;        // FM modulation depth at the start of the note
    double bright = 0.5;       // pluck brightness / noise colour, 0-1
    double pitch = 1.0;        // drum pitch factor
    std::vector<EnvPoint> env; // volume envelope; empty means none
    int sustain = -1;          // envelope point held until note-off, -1 for none
    int fade = 0;              // fadeout after note-off (XM units, 0-4095)
    int vibrato_depth = 0;     // automatic vibrato, XM units 0-15
    int vibrato_rate = 0;      // automatic vibrato speed, 0-63
};

// One synthesized sample, ready to store.
struct SampleData {
    std::vector<int16_t> pcm; // mono, signed 16-bit
    bool loop = false;
    int loop_start = 0;      // in sample frames
    int loop_length = 0;     // in sample frames
    double rate_c4 = 8363.0; // playback rate (Hz) that sounds C4
};

struct Cell {
    int note = SONG_NO_NOTE; // pitch 0-95, SONG_NOTE_OFF or SONG_NO_NOTE
    int instrument = 0;      // 1-based, 0 for none
    int volume = -1;         // 0-64, -1 for none
    char effect = 0;         // XM effect letter or digit ('0'-'9', 'A'-'Z'), 0 for none
    int param = 0;           // effect parameter 0-255
};

struct Pattern {
    std::string name;
    int rows = 64;
    std::vector<Cell> cells; // rows * channels, row-major
};

enum class Format { Xm, It };

struct Song {
    std::string title;
    Format format = Format::Xm;
    int speed = 6;          // ticks per row
    int bpm = 125;          // tempo; a tick lasts 2.5 / bpm seconds
    int global_volume = 64; // 0-64
    int mix_volume = 48;    // IT mixing volume, 0-128
    std::vector<std::string> channel_names;
    std::vector<int> channel_pan; // per channel, 0-255 (IT only; XM pans by sample)
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
    std::vector<int> order; // pattern numbers
    int restart = 0;        // order position the song loops back to
};

// song_parse.cpp: reads a song source; on error prints "file:line: message" to stderr.
bool song_load(const char *path, Song &song);

// synth.cpp: renders an instrument into its sample.
SampleData synth_instrument(const Instrument &ins);

// synth.cpp: the volume envelope a player should apply; looped waves always get one, so that a
// note-off releases them smoothly instead of cutting them. sustain is -1 for none.
std::vector<EnvPoint> synth_envelope(const Instrument &ins, int &sustain);

// xm_write.cpp / it_write.cpp: serialise the song; return false on I/O failure.
bool xm_write(const Song &song, const std::vector<SampleData> &samples, const char *path);
// IT loops by a jump on the last row; a last pattern that also plays earlier is copied for it.
void it_prepare_loop(Song &song);
bool it_write(const Song &song, const std::vector<SampleData> &samples, const char *path);

// Seconds from the first order to the end of the order list (no tempo changes inside a song).
double song_seconds(const Song &song);
// Seconds from the restart position to the end of the order list: one pass of the loop.
double song_loop_seconds(const Song &song);

#endif
