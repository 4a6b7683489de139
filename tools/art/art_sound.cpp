// Synthesised sound effects of the game, written as mono 16-bit WAV files.
// Every effect is built from a few oscillators and noise with envelopes,
// levelled to one loudness and faded in and out so it starts and ends without a click.
#include "art_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "art_image.h"
#include "safefile.h"

const double TARGET_RMS = 0.16;    // loudness of every effect, as a fraction of full scale
const double PEAK_LIMIT = 0.92;    // no sample goes beyond this fraction of full scale
const double FADE_SECONDS = 0.006; // fade at the start and the end

typedef std::vector<double> Wave;

static Wave silence(double seconds)
{
    return Wave((size_t)(seconds * SOUND_RATE), 0.0);
}

// Adds a tone gliding from f0 to f1 Hz over [start, start+length) seconds with an
// attack/decay envelope. shape: 0 sine, 1 square-ish (soft), 2 triangle.
static void add_tone(Wave &w, double start, double length, double f0, double f1, double amp, int shape,
                     double attack = 0.005, double decay_power = 1.0, double vibrato = 0.0)
{
    size_t first = (size_t)(start * SOUND_RATE), count = (size_t)(length * SOUND_RATE);
    double phase = 0;
    for (size_t i = 0; i < count && first + i < w.size(); i++) {
        double t = (double)i / SOUND_RATE, u = (double)i / count;
        double f = f0 * std::pow(f1 / f0, u) * (1 + vibrato * std::sin(2 * M_PI * 7 * t));
        phase += f / SOUND_RATE;
        double p = phase - std::floor(phase), s;
        if (shape == 0)
            s = std::sin(2 * M_PI * p);
        else if (shape == 1)
            s = std::tanh(3 * std::sin(2 * M_PI * p)) * 0.8;
        else
            s = 4 * std::fabs(p - 0.5) - 1;
        double env = std::min(1.0, t / attack) * std::pow(1 - u, decay_power);
        w[first + i] += s * amp * env;
    }
}

// Adds low-passed noise (a crunch of snow) over [start, start+length) seconds.
static void add_noise(Wave &w, double start, double length, double amp, double smooth, int seed)
{
    size_t first = (size_t)(start * SOUND_RATE), count = (size_t)(length * SOUND_RATE);
    double y = 0;
    for (size_t i = 0; i < count && first + i < w.size(); i++) {
        double u = (double)i / count;
        double n = noise_hash((int)i, 7, seed) * 2 - 1;
        y += (n - y) * smooth;
        double env = std::min(1.0, i / (0.003 * SOUND_RATE)) * (1 - u) * (1 - u);
        w[first + i] += y * amp * env * 2.5;
    }
}

static double note(int semitones_from_a4)
{
    return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0);
}

static Wave synth(const std::string &name)
{
    Wave w;
    if (name == "jump") { // a quick rising chirp
        w = silence(0.20);
        add_tone(w, 0, 0.20, 280, 720, 0.6, 1, 0.004, 1.5);
        add_tone(w, 0, 0.20, 560, 1440, 0.15, 0, 0.004, 2.0);
    } else if (name == "stomp") { // a soft thump and a crunch of snow
        w = silence(0.26);
        add_tone(w, 0, 0.22, 180, 55, 0.9, 0, 0.002, 1.2);
        add_noise(w, 0, 0.16, 0.7, 0.35, 11);
        add_noise(w, 0.05, 0.12, 0.4, 0.6, 12);
    } else if (name == "powerup") { // a bright rising arpeggio
        w = silence(0.42);
        int steps[] = {3, 7, 10, 15};
        for (int i = 0; i < 4; i++) {
            add_tone(w, i * 0.07, 0.28, note(steps[i] + 12), note(steps[i] + 12), 0.45, 0, 0.003, 1.6);
            add_tone(w, i * 0.07, 0.20, note(steps[i] + 24), note(steps[i] + 24), 0.12, 2, 0.003, 2.0);
        }
    } else if (name == "death") { // a sad falling wobble
        w = silence(0.85);
        add_tone(w, 0, 0.85, 660, 110, 0.6, 1, 0.01, 0.8, 0.04);
        add_tone(w, 0, 0.85, 330, 55, 0.3, 0, 0.01, 0.8, 0.04);
    } else if (name == "level_done") { // a little fanfare
        w = silence(1.05);
        int steps[] = {3, 7, 10, 15};
        double at[] = {0, 0.12, 0.24, 0.40};
        double len[] = {0.14, 0.14, 0.18, 0.65};
        for (int i = 0; i < 4; i++) {
            add_tone(w, at[i], len[i], note(steps[i]), note(steps[i]), 0.5, 1, 0.004, 0.7);
            add_tone(w, at[i], len[i], note(steps[i] + 12), note(steps[i] + 12), 0.15, 0, 0.004, 0.9);
        }
        add_tone(w, 0.40, 0.65, note(10), note(10), 0.25, 2, 0.01, 0.7);
    } else if (name == "game_over") { // a slow falling minor line
        w = silence(1.6);
        int steps[] = {3, 2, 1, -2};
        for (int i = 0; i < 4; i++) {
            double len = i == 3 ? 0.85 : 0.26;
            add_tone(w, i * 0.25, len, note(steps[i] - 12), note(steps[i] - 12), 0.55, 2, 0.01, 0.6, 0.015);
            add_tone(w, i * 0.25, len, note(steps[i] - 24), note(steps[i] - 24), 0.35, 0, 0.01, 0.6);
        }
    } else {
        art_fail("no sound named '" + name + "'");
    }
    return w;
}

std::vector<short> sound_make(const std::string &name)
{
    Wave w = synth(name);
    // Level to one loudness, then keep the peaks in range.
    double sum = 0, peak = 0;
    for (double s : w) {
        sum += s * s;
        peak = std::max(peak, std::fabs(s));
    }
    double rms = std::sqrt(sum / std::max<size_t>(1, w.size()));
    double gain = rms > 0 ? TARGET_RMS / rms : 1;
    if (peak * gain > PEAK_LIMIT)
        gain = PEAK_LIMIT / peak;
    size_t fade = (size_t)(FADE_SECONDS * SOUND_RATE);
    std::vector<short> out(w.size());
    for (size_t i = 0; i < w.size(); i++) {
        double env = 1;
        if (i < fade)
            env = (double)i / fade;
        if (w.size() - 1 - i < fade)
            env = std::min(env, (double)(w.size() - 1 - i) / fade);
        out[i] = (short)std::lround(std::clamp(w[i] * gain * env, -1.0, 1.0) * 32767);
    }
    return out;
}

static void put_le(FILE *f, unsigned v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        fputc((v >> (8 * i)) & 0xFF, f);
}

void wav_write(const std::vector<short> &samples, const std::string &path)
{
    SAFE_FILE file;
    std::string reason;
    if (!safefile_begin(&file, path.c_str(), &reason))
        art_fail(reason);
    FILE *f = file.out;
    unsigned bytes = (unsigned)samples.size() * 2;
    fwrite("RIFF", 1, 4, f);
    put_le(f, 36 + bytes, 4);
    fwrite("WAVEfmt ", 1, 8, f);
    put_le(f, 16, 4);
    put_le(f, 1, 2); // PCM
    put_le(f, 1, 2); // mono
    put_le(f, SOUND_RATE, 4);
    put_le(f, SOUND_RATE * 2, 4);
    put_le(f, 2, 2);
    put_le(f, 16, 2);
    fwrite("data", 1, 4, f);
    put_le(f, bytes, 4);
    for (short s : samples)
        put_le(f, (unsigned short)s, 2);
    if (!safefile_commit(&file, &reason))
        art_fail(reason);
}
