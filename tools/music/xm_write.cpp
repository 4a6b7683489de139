// Writes a song as an FT2 XM 1.04 module: the full 276-byte header, packed patterns, 16-bit samples.
#include "song.h"
#include "bytes.h"

#include <cmath>

namespace
{

const int XM_HEADER_SIZE = 276;     // FT2's value, the only one strict loaders accept
const int XM_INSTRUMENT_SIZE = 263; // FT2's instrument header with one sample
const int XM_SAMPLE_HEADER = 40;
const int XM_KEY_OFF = 97;
const double XM_C4_RATE = 8363.0; // an untuned sample plays C-4 at this rate
const int VIBRATO_SWEEP = 24;     // ticks for the automatic vibrato to reach its depth

// XM needs an even number of channels; an odd song gets a silent last channel.
int _xm_channels(const Song &song)
{
    return (int)(song.channel_names.size() + 1) & ~1;
}

int _effect_number(char effect)
{
    return effect <= '9' ? effect - '0' : effect - 'A' + 10;
}

void _put_cell(Bytes &out, const Cell &c)
{
    int flags = 0x80;
    int note = c.note == SONG_NOTE_OFF ? XM_KEY_OFF : c.note >= 0 ? c.note + 1 : 0;
    if (note)
        flags |= 1;
    if (c.instrument)
        flags |= 2;
    if (c.volume >= 0)
        flags |= 4;
    if (c.effect)
        flags |= 8 | 16;
    out.u8(flags);
    if (note)
        out.u8(note);
    if (c.instrument)
        out.u8(c.instrument);
    if (c.volume >= 0)
        out.u8(0x10 + c.volume);
    if (c.effect) {
        out.u8(_effect_number(c.effect));
        out.u8(c.param);
    }
}

void _put_pattern(Bytes &out, const Song &song, const Pattern &p)
{
    int channels = (int)song.channel_names.size();
    Bytes packed;
    for (int r = 0; r < p.rows; r++) {
        for (int ch = 0; ch < channels; ch++)
            _put_cell(packed, p.cells[r * channels + ch]);
        if (_xm_channels(song) > channels)
            packed.u8(0x80);
    }
    out.u32(9);
    out.u8(0);
    out.u16(p.rows);
    out.u16((int)packed.size());
    out.append(packed);
}

// XM has no global volume in its header: the song's global volume scales the stored samples.
void _put_instrument(Bytes &out, const Instrument &ins, const SampleData &s, int global_volume)
{
    out.u32(XM_INSTRUMENT_SIZE);
    out.text(ins.name, 22);
    out.u8(0);
    out.u16(1);
    out.u32(XM_SAMPLE_HEADER);
    out.zeros(96); // every key plays sample 0
    int sustain = -1;
    std::vector<EnvPoint> env = synth_envelope(ins, sustain);
    for (int i = 0; i < SONG_MAX_ENV_POINTS; i++) {
        out.u16(i < (int)env.size() ? env[i].tick : 0);
        out.u16(i < (int)env.size() ? env[i].volume : 0);
    }
    out.zeros(48); // no panning envelope
    out.u8((int)env.size());
    out.u8(0);
    out.u8(sustain < 0 ? 0 : sustain);
    out.u8(0);
    out.u8(0);
    out.zeros(3);
    out.u8(env.empty() ? 0 : 1 | (sustain >= 0 ? 2 : 0));
    out.u8(0);
    out.u8(0);                                     // sine vibrato
    out.u8(ins.vibrato_depth ? VIBRATO_SWEEP : 0); // eases in, as a player would
    out.u8(ins.vibrato_depth);
    out.u8(ins.vibrato_rate);
    out.u16(ins.fade);
    out.zeros(22);

    // Relative note and finetune make C-4 sound at the sample's own C4 rate.
    double semis = 12.0 * std::log2(s.rate_c4 / XM_C4_RATE);
    int relative = (int)std::lround(semis);
    int finetune = (int)std::lround((semis - relative) * 128.0);
    out.u32((uint32_t)s.pcm.size() * 2);
    out.u32(s.loop ? (uint32_t)s.loop_start * 2 : 0);
    out.u32(s.loop ? (uint32_t)s.loop_length * 2 : 0);
    out.u8(ins.volume);
    out.u8(finetune & 0xff);
    out.u8(0x10 | (s.loop ? 1 : 0));
    out.u8(ins.pan);
    out.u8(relative & 0xff);
    out.u8(0);
    out.text(ins.name, 22);
    int previous = 0;
    for (int16_t raw : s.pcm) { // stored as differences
        int v = (int)std::lround(raw * global_volume / 64.0);
        out.u16((v - previous) & 0xffff);
        previous = v;
    }
}

} // namespace

bool xm_write(const Song &song, const std::vector<SampleData> &samples, const char *path)
{
    Bytes out;
    out.text("Extended Module: ", 17);
    out.text(song.title, 20);
    out.u8(0x1a);
    out.text("snowgame modwriter", 20, ' ');
    out.u16(0x0104);
    out.u32(XM_HEADER_SIZE);
    out.u16((int)song.order.size());
    out.u16(song.restart);
    out.u16(_xm_channels(song));
    out.u16((int)song.patterns.size());
    out.u16((int)song.instruments.size());
    out.u16(1); // linear frequency table
    out.u16(song.speed);
    out.u16(song.bpm);
    for (int i = 0; i < 256; i++)
        out.u8(i < (int)song.order.size() ? song.order[i] : 0);
    for (const Pattern &p : song.patterns)
        _put_pattern(out, song, p);
    for (size_t i = 0; i < song.instruments.size(); i++)
        _put_instrument(out, song.instruments[i], samples[i], song.global_volume);
    return out.save(path);
}
