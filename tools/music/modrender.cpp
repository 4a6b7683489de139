// snow_modrender: renders a module through DUMB to a 16-bit stereo WAV, for listening and inspection.
#include <dumb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <vector>

#include "safefile.h"

// Renders a module through DUMB into memory and writes it as a WAV file. main tries the IT loader
// and then the XM one, prints solo channel levels if asked, renders from the start at 44100 Hz and
// puts a RIFF header before the samples. The header's numbers go through _put32, which emits the
// low byte first whatever the host's byte order.
static void _put32(FILE *f, unsigned v)
{
    unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                          (unsigned char)(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

// Prints each channel's loudness alone (RMS and peak as fractions of full scale), for mixing.
static void _print_channel_levels(DUH *duh, long frames)
{
    std::vector<short> pcm(frames * 2);
    for (int solo = 0; solo < 16; solo++) {
        // Each pass needs a fresh renderer, so that every channel is measured from the start of
        // the module.
        DUH_SIGRENDERER *sr = duh_start_sigrenderer(duh, 0, 2, 0);
        DUMB_IT_SIGRENDERER *it = duh_get_it_sigrenderer(sr);
        for (int ch = 0; ch < 64; ch++)
            dumb_it_sr_set_channel_muted(it, ch, ch != solo);
        long got = duh_render(sr, 16, 0, 1.0f, 65536.0f / 44100, frames, pcm.data());
        duh_end_sigrenderer(sr);
        double sum = 0, peak = 0;
        // got counts stereo frames, each of two values, so both sides enter one figure.
        for (long i = 0; i < 2 * got; i++) {
            double v = pcm[i] / 32768.0;
            sum += v * v;
            peak = std::max(peak, std::fabs(v));
        }
        // Silent channels are left out, which also avoids dividing by zero when nothing was
        // rendered.
        if (peak > 0)
            std::printf("channel %2d  rms %.3f  peak %.3f\n", solo + 1, std::sqrt(sum / (2 * got)), peak);
    }
}

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); // each line reaches a file or a pipe as it is printed
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "--levels")) {
        std::fprintf(stderr, "usage: snow_modrender MODULE OUT.wav SECONDS [--levels]\n");
        return 2;
    }
    // DUMB's loaders open by name: a FIFO would block them for good (a file
    // swapped for one after this check still could).
    std::string refusal;
    if (!safefile_check_read(argv[1], &refusal)) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 1;
    }
    dumb_register_stdfiles();
    dumb_resampling_quality = 4;
    DUH *duh = dumb_load_it(argv[1]);
    if (!duh)
        duh = dumb_load_xm(argv[1]);
    if (!duh) {
        std::fprintf(stderr, "%s: no loader accepts it\n", argv[1]);
        return 1;
    }
    std::fprintf(stderr, "length %.2f s\n", duh_get_length(duh) / 65536.0);
    const long rate = 44100;
    long frames = (long)(std::atof(argv[3]) * rate);
    if (argc == 5)
        _print_channel_levels(duh, frames);
    std::vector<short> pcm(frames * 2);
    DUH_SIGRENDERER *sr = duh_start_sigrenderer(duh, 0, 2, 0);
    long got = duh_render(sr, 16, 0, 1.0f, 65536.0f / rate, frames, pcm.data());
    duh_end_sigrenderer(sr);
    unload_duh(duh);
    dumb_exit();
    SAFE_FILE file;
    std::string reason;
    if (!safefile_begin(&file, argv[2], &reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    FILE *f = file.out;
    unsigned bytes = (unsigned)(got * 4);
    std::fwrite("RIFF", 1, 4, f);
    _put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    _put32(f, 16);
    _put32(f, 1 | (2 << 16));
    _put32(f, rate);
    _put32(f, rate * 4);
    _put32(f, 4 | (16 << 16));
    std::fwrite("data", 1, 4, f);
    _put32(f, bytes);
    std::fwrite(pcm.data(), 1, bytes, f);
    if (safefile_commit(&file, &reason))
        return 0;
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
}
