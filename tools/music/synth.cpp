// Synthesizes each instrument's sample: band-limited waves, plucked strings, FM tones and drums.
#include "song.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

const double PI = 3.14159265358979323846;
const double C4_HZ = 261.6255653;  // middle C
const int WAVE_PERIOD = 128;       // frames in one cycle of a looped wave
const int WAVE_CYCLES = 4;         // cycles stored in a looped wave
const double DRUM_RATE = 44100.0;  // drums and noise are made at this rate and played at it on C4
const double PEAK = 0.9 * 32767.0; // every sample is scaled to this peak

// A small deterministic generator, so that the same source gives the same bytes everywhere.
struct Noise {
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (double)(state >> 8) / (double)(1u << 23) - 1.0; // -1 .. 1
    }
};

uint32_t _seed_of(const Instrument &ins)
{
    uint32_t seed = 2166136261u;
    for (char ch : ins.name)
        seed = (seed ^ (uint8_t)ch) * 16777619u;
    return seed;
}

// Lanczos sigma factor: tames the ringing of a truncated harmonic series.
double _sigma(int k, int harmonics)
{
    double x = PI * k / (harmonics + 1);
    return std::sin(x) / x;
}

// Amplitude of partial k (sine phase) for the periodic waves.
double _partial(const Instrument &ins, int k)
{
    switch (ins.wave) {
    case Wave::Square:
        return k % 2 ? 1.0 / k : 0.0;
    case Wave::Triangle:
        return k % 2 ? ((k / 2) % 2 ? -1.0 : 1.0) / ((double)k * k) : 0.0;
    case Wave::Saw:
        return 1.0 / k;
    case Wave::Sine:
        return k == 1 ? 1.0 : 0.0;
    case Wave::Organ: {
        static const double drawbars[9] = {0, 1.0, 0.6, 0.35, 0.4, 0, 0.2, 0, 0.15};
        return k < 9 ? drawbars[k] : 0.0;
    }
    default:
        return 0.0;
    }
}

std::vector<double> _periodic_wave(const Instrument &ins)
{
    std::vector<double> out(WAVE_PERIOD * WAVE_CYCLES, 0.0);
    int harmonics = std::min(ins.harmonics, WAVE_PERIOD / 2 - 1);
    for (int k = 1; k <= harmonics; k++) {
        double s = _sigma(k, harmonics);
        double a = _partial(ins, k), b = 0.0;
        if (ins.wave == Wave::Pulse) { // a pulse is a saw minus a shifted saw
            a = (1.0 - std::cos(2 * PI * k * ins.duty)) / k;
            b = std::sin(2 * PI * k * ins.duty) / k;
        }
        for (size_t n = 0; n < out.size(); n++) {
            double phase = 2 * PI * k * (double)n / WAVE_PERIOD;
            out[n] += s * (a * std::sin(phase) + b * std::cos(phase));
        }
    }
    return out;
}

// Karplus-Strong: a noise burst circulating in a delay line with an averaging filter.
std::vector<double> _pluck(const Instrument &ins, double rate)
{
    Noise rng{_seed_of(ins)};
    size_t frames = (size_t)(ins.seconds * rate);
    std::vector<double> out(frames, 0.0);
    double damp = std::exp(-1.0 / (ins.decay * C4_HZ)); // per period
    double smooth = 0.0;
    for (int n = 0; n < WAVE_PERIOD + 1 && (size_t)n < frames; n++) {
        smooth += (1.0 - 0.9 * (1.0 - ins.bright)) * (rng.next() - smooth);
        out[n] = smooth;
    }
    for (size_t n = WAVE_PERIOD + 1; n < frames; n++)
        out[n] = damp * 0.5 * (out[n - WAVE_PERIOD] + out[n - WAVE_PERIOD - 1]);
    return out;
}

// Two-operator FM: the brightness falls faster than the loudness, like a struck tine.
std::vector<double> _fm(const Instrument &ins, double rate)
{
    size_t frames = (size_t)(ins.seconds * rate);
    std::vector<double> out(frames);
    for (size_t n = 0; n < frames; n++) {
        double t = n / rate;
        double phase = 2 * PI * (double)n / WAVE_PERIOD;
        double index = ins.index * std::exp(-t / (0.5 * ins.decay)) + 0.15 * ins.index;
        out[n] = std::exp(-t / ins.decay) * std::sin(phase + index * std::sin(ins.ratio * phase));
    }
    return out;
}

std::vector<double> _drum(const Instrument &ins)
{
    Noise rng{_seed_of(ins)};
    size_t frames = (size_t)(ins.seconds * DRUM_RATE);
    std::vector<double> out(frames);
    double phase = 0.0, low = 0.0, prev = 0.0, prev2 = 0.0;
    for (size_t n = 0; n < frames; n++) {
        double t = n / DRUM_RATE;
        double env = std::exp(-t / ins.decay);
        double white = rng.next();
        if (ins.wave == Wave::Kick) { // a falling sine with a short click
            double hz = ins.pitch * (42.0 + 120.0 * std::exp(-t / 0.035));
            phase += 2 * PI * hz / DRUM_RATE;
            out[n] = env * std::sin(phase) + 0.3 * std::exp(-t / 0.003) * white;
        } else if (ins.wave == Wave::Snare) { // a tone body under a bright rattle
            phase += 2 * PI * 185.0 * ins.pitch / DRUM_RATE;
            double rattle = white - 0.5 * prev;
            out[n] = 0.55 * std::exp(-t / (0.4 * ins.decay)) * std::sin(phase) + 0.7 * env * rattle;
        } else if (ins.wave == Wave::Hat) { // noise with the lows taken out twice
            double high = white - 2 * prev + prev2;
            out[n] = env * high * 0.5;
        } else { // plain noise, coloured by a low-pass
            low += (0.05 + 0.95 * ins.bright) * (white - low);
            out[n] = env * low;
        }
        prev2 = prev;
        prev = white;
    }
    return out;
}

// Short ramps at both ends of a one-shot sample, so that neither its start nor its end clicks.
void _soften_ends(std::vector<double> &s, double rate)
{
    size_t in = std::min(s.size() / 4, (size_t)(0.001 * rate));
    size_t out = std::min(s.size() / 4, (size_t)(0.02 * rate));
    for (size_t n = 0; n < in; n++)
        s[n] *= (double)n / in;
    for (size_t n = 0; n < out; n++)
        s[s.size() - 1 - n] *= (double)n / out;
}

std::vector<int16_t> _to_pcm(const std::vector<double> &s)
{
    double peak = 1e-9;
    for (double v : s)
        peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> pcm(s.size());
    for (size_t n = 0; n < s.size(); n++)
        pcm[n] = (int16_t)std::lround(s[n] * PEAK / peak);
    return pcm;
}

} // namespace

SampleData synth_instrument(const Instrument &ins)
{
    SampleData out;
    std::vector<double> wave;
    switch (ins.wave) {
    case Wave::Pluck:
        out.rate_c4 = C4_HZ * (WAVE_PERIOD + 0.5);
        wave = _pluck(ins, out.rate_c4);
        _soften_ends(wave, out.rate_c4);
        break;
    case Wave::Fm:
        out.rate_c4 = C4_HZ * WAVE_PERIOD;
        wave = _fm(ins, out.rate_c4);
        _soften_ends(wave, out.rate_c4);
        break;
    case Wave::Kick:
    case Wave::Snare:
    case Wave::Hat:
    case Wave::Noise:
        out.rate_c4 = DRUM_RATE;
        wave = _drum(ins);
        _soften_ends(wave, out.rate_c4);
        break;
    default:
        out.rate_c4 = C4_HZ * WAVE_PERIOD;
        wave = _periodic_wave(ins);
        out.loop = true;
        out.loop_start = 0;
        out.loop_length = (int)wave.size();
        break;
    }
    out.pcm = _to_pcm(wave);
    return out;
}

std::vector<EnvPoint> synth_envelope(const Instrument &ins, int &sustain)
{
    sustain = ins.sustain;
    if (!ins.env.empty())
        return ins.env;
    bool looped = ins.wave != Wave::Pluck && ins.wave != Wave::Fm && ins.wave != Wave::Kick &&
                  ins.wave != Wave::Snare && ins.wave != Wave::Hat && ins.wave != Wave::Noise;
    if (!looped)
        return {};
    sustain = 0; // full volume while held, a short release after the note-off
    return {{0, 64}, {4, 0}};
}
