// Writes a song as an IT 2.14 module in instrument mode, with uncompressed mono 16-bit samples.
#include "song.h"
#include "bytes.h"

#include <algorithm>
#include <cstdio>

namespace
{

// Builds a complete IT file in memory and saves it only at the end. it_write lays down the header,
// order list, offset table, instruments, sample headers, patterns and sample data in that order,
// filling in offsets as positions become known. Entry i of samples must belong to instrument i,
// because both are stored under the same number. When a song restarts past order 0,
// it_prepare_loop has to run first, or the jump back would also fire where the last pattern plays
// earlier.
const int IT_INSTRUMENT_SIZE = 554;
const int IT_SAMPLE_HEADER = 80;
const int IT_NOTE_OFF = 255;
const int IT_ORDER_END = 255;
const int IT_DISABLED_CHANNEL = 128 + 32; // centre pan with the "off" bit
const int IT_VIBRATO_RATE = 24;           // how fast the automatic vibrato eases in
const int IT_SAMPLE_16BIT = 0x02, IT_SAMPLE_LOOP = 0x10, IT_SAMPLE_PRESENT = 0x01;

struct ItCommand {
    int command; // 1 = A ... 26 = Z, 0 for none
    int param;
};

// XM-style effects of the song source in IT's letters.
ItCommand _it_command(const Cell &c)
{
    switch (c.effect) {
    case '0':
        // IT numbers its effect letters from 1, so the arpeggio '0' becomes J, which is 10.
        return {'J' - 'A' + 1, c.param};
    case '1':
        return {'F' - 'A' + 1, c.param};
    case '2':
        return {'E' - 'A' + 1, c.param};
    case '3':
        return {'G' - 'A' + 1, c.param};
    case '4':
        return {'H' - 'A' + 1, c.param};
    case 'A':
        return {'D' - 'A' + 1, c.param};
    case 'E': // ECx note cut and EDx note delay are SCx and SDx
        return {'S' - 'A' + 1, c.param};
    default:
        // Effect 'C' lands here as well; _put_pattern moves it to the volume column, which leaves
        // the effect column free.
        return {0, 0};
    }
}

bool _put_pattern(Bytes &out, const Song &song, const Pattern &p, int jump_to)
{
    int channels = (int)song.channel_names.size();
    Bytes packed;
    // A negative jump_to asks for no jump, so it counts as already placed.
    bool jump_placed = jump_to < 0;
    for (int r = 0; r < p.rows; r++) {
        for (int ch = 0; ch < channels; ch++) {
            Cell c = p.cells[r * channels + ch];
            ItCommand cmd = _it_command(c);
            // A volume given in the cell wins over the effect's parameter.
            if (c.effect == 'C' && c.volume < 0)
                c.volume = c.param > 64 ? 64 : c.param;
            // The first channel without a command on the last row takes the jump, even if its cell
            // is otherwise empty.
            if (!jump_placed && r == p.rows - 1 && !cmd.command) {
                cmd = {'B' - 'A' + 1, jump_to}; // loop back to the restart position
                jump_placed = true;
            }
            // The bits announce which fields follow, in the order note, instrument, volume,
            // command. A note with only a volume gives 1 + 4 = 5 and two bytes after the mask.
            int mask = (c.note != SONG_NO_NOTE ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume >= 0 ? 4 : 0) |
                       (cmd.command ? 8 : 0);
            if (!mask)
                continue;
            // Channels count from 1, and the high bit says that a mask byte follows: index 2 is
            // written as 0x83.
            packed.u8((ch + 1) | 0x80);
            packed.u8(mask);
            if (mask & 1)
                packed.u8(c.note == SONG_NOTE_OFF ? IT_NOTE_OFF : c.note);
            if (mask & 2)
                packed.u8(c.instrument);
            if (mask & 4)
                packed.u8(c.volume);
            if (mask & 8) {
                packed.u8(cmd.command);
                packed.u8(cmd.param);
            }
        }
        // A zero ends each row, so an empty row still takes one byte and the row count holds.
        packed.u8(0);
    }
    if (!jump_placed) {
        std::fprintf(stderr, "pattern '%s': no free effect on its last row for the loop jump\n",
                     p.name.c_str());
        return false;
    }
    // The length covers the packed cells without this 8-byte header, which is why they are
    // gathered in a buffer of their own.
    out.u16((int)packed.size());
    out.u16(p.rows);
    out.zeros(4);
    out.append(packed);
    return true;
}

void _put_instrument(Bytes &out, const Instrument &ins, int number)
{
    size_t start = out.size();
    out.text("IMPI", 4);
    out.text(ins.name, 12);
    out.u8(0);
    out.u8(0); // new note cuts the old one, as in XM
    out.u8(0);
    out.u8(0);
    // An XM fade of 1024 becomes 32.
    int fade = ins.fade / 32; // XM fades from 32768, IT from 1024
    out.u16(fade > 128 ? 128 : fade);
    out.u8(0);
    out.u8(60);
    out.u8(128);
    out.u8(128 + 32); // no instrument pan: channels pan
    out.u8(0);
    out.u8(0);
    out.u16(0x0214);
    out.u8(1);
    out.u8(0);
    out.text(ins.name, 26);
    out.zeros(6);
    // The keyboard table gives each of the 120 notes its own pitch and this instrument's one
    // sample.
    for (int n = 0; n < 120; n++) {
        out.u8(n);
        out.u8(number);
    }
    int sustain = -1;
    std::vector<EnvPoint> env = synth_envelope(ins, sustain);
    // Bit 1 switches the envelope on and bit 4 its sustain loop. The loop starts and ends on the
    // same point, so the volume holds there until note-off.
    out.u8(env.empty() ? 0 : 1 | (sustain >= 0 ? 4 : 0));
    out.u8((int)env.size());
    out.u8(0);
    out.u8(0);
    out.u8(sustain < 0 ? 0 : sustain);
    out.u8(sustain < 0 ? 0 : sustain);
    // The format has room for 25 points whatever the count, so unused ones are written as zeros.
    for (int i = 0; i < 25; i++) {
        out.u8(i < (int)env.size() ? env[i].volume : 0);
        out.u16(i < (int)env.size() ? env[i].tick : 0);
    }
    out.u8(0);
    out.zeros(2 * 82); // no panning or pitch envelope
    // Pads the last 4 bytes of the record. The subtraction is unsigned, so fields added above must
    // not push it past IT_INSTRUMENT_SIZE.
    out.zeros(start + IT_INSTRUMENT_SIZE - out.size());
}

void _put_sample_header(Bytes &out, const Instrument &ins, const SampleData &s, uint32_t data_at)
{
    out.text("IMPS", 4);
    out.text(ins.name, 12);
    out.u8(0);
    out.u8(64);
    out.u8(IT_SAMPLE_PRESENT | IT_SAMPLE_16BIT | (s.loop ? IT_SAMPLE_LOOP : 0)); // mono, uncompressed
    out.u8(ins.volume);
    out.text(ins.name, 26);
    out.u8(1); // signed samples
    out.u8(32);
    // Length and loop points count sample frames, not bytes, and the loop end lies one past the
    // last looped frame.
    out.u32((uint32_t)s.pcm.size());
    out.u32(s.loop ? (uint32_t)s.loop_start : 0);
    out.u32(s.loop ? (uint32_t)(s.loop_start + s.loop_length) : 0);
    // The default rate of 8363 Hz is therefore stored as 16726.
    out.u32((uint32_t)(s.rate_c4 * 2.0 + 0.5)); // C-5 is an octave above our C4
    out.u32(0);
    out.u32(0);
    out.u32(data_at);
    out.u8(ins.vibrato_rate);
    out.u8(ins.vibrato_depth * 2);
    out.u8(ins.vibrato_depth ? IT_VIBRATO_RATE : 0); // IT's depth grows by this each tick from 0
    out.u8(0);
}

} // namespace

void it_prepare_loop(Song &song)
{
    if (song.restart == 0)
        return;
    int last = song.order.back();
    int uses = 0;
    for (int o : song.order)
        uses += o == last;
    // With order 0, 1, 2, 1 the last pattern plays twice, so its copy becomes pattern 3 and the
    // order 0, 1, 2, 3. Only the final pass then jumps.
    if (uses > 1) {
        song.patterns.push_back(song.patterns[last]);
        song.patterns.back().name += "-loop";
        song.order.back() = (int)song.patterns.size() - 1;
    }
}

bool it_write(const Song &song, const std::vector<SampleData> &samples, const char *path)
{
    // IT has no restart position: the last pattern jumps back (it_prepare_loop gave it its own copy).
    const Song &s = song;
    int jump_pattern = s.restart > 0 ? s.order.back() : -1;
    int channels = (int)s.channel_names.size();
    // One more than the song's orders, for the end marker.
    int orders = (int)s.order.size() + 1;
    int ins = (int)s.instruments.size(), pats = (int)s.patterns.size();

    Bytes out;
    out.text("IMPM", 4);
    out.text(s.title, 26);
    out.u8(4);
    out.u8(16);
    out.u16(orders);
    out.u16(ins);
    out.u16(ins);
    out.u16(pats);
    out.u16(0x0214);
    out.u16(0x0214);
    out.u16(0x01 | 0x04 | 0x08); // stereo, instruments, linear slides
    out.u16(0);
    out.u8(s.global_volume * 2);
    out.u8(s.mix_volume);
    out.u8(s.speed);
    out.u8(s.bpm);
    out.u8(128);
    out.u8(0);
    out.u16(0);
    out.u32(0);
    out.u32(0);
    // Scales pan from 0-255 to 0-64: 128 becomes 32 and 255 becomes 64.
    for (int ch = 0; ch < 64; ch++)
        out.u8(ch < channels ? s.channel_pan[ch] * 64 / 255 : IT_DISABLED_CHANNEL);
    for (int ch = 0; ch < 64; ch++)
        out.u8(64);
    for (int o : s.order)
        out.u8(o);
    out.u8(IT_ORDER_END);

    // Offsets stand as instruments, samples, patterns, 4 bytes each; with 3 instruments the first
    // pattern's entry starts 24 bytes in.
    size_t offsets_at = out.size();
    out.zeros(4 * (ins + ins + pats));
    for (int i = 0; i < ins; i++) {
        out.put_u32_at(offsets_at + 4 * i, (uint32_t)out.size());
        _put_instrument(out, s.instruments[i], i + 1);
    }
    // Space is reserved now because a sample header needs its data's position, known only once the
    // patterns are written.
    size_t headers_at = out.size();
    out.zeros(IT_SAMPLE_HEADER * ins);
    for (int p = 0; p < pats; p++) {
        out.put_u32_at(offsets_at + 4 * (2 * ins + p), (uint32_t)out.size());
        if (!_put_pattern(out, s, s.patterns[p], p == jump_pattern ? s.restart : -1))
            return false;
    }
    for (int i = 0; i < ins; i++) {
        Bytes header;
        // out.size() is read before this sample's frames are appended, so it is where they begin.
        _put_sample_header(header, s.instruments[i], samples[i], (uint32_t)out.size());
        std::copy(header.data.begin(), header.data.end(),
                  out.data.begin() + headers_at + IT_SAMPLE_HEADER * i);
        out.put_u32_at(offsets_at + 4 * (ins + i), (uint32_t)(headers_at + IT_SAMPLE_HEADER * i));
        for (int16_t v : samples[i].pcm)
            out.u16(v & 0xffff);
    }
    return out.save(path);
}
