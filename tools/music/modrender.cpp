// snow_modrender: renders a module through DUMB to a 16-bit stereo WAV, for listening and inspection.
#include <dumb.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

static void _put32(FILE *f, unsigned v)
{
    unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                          (unsigned char)(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: snow_modrender MODULE OUT.wav SECONDS\n");
        return 2;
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
    std::vector<short> pcm(frames * 2);
    DUH_SIGRENDERER *sr = duh_start_sigrenderer(duh, 0, 2, 0);
    long got = duh_render(sr, 16, 0, 1.0f, 65536.0f / rate, frames, pcm.data());
    duh_end_sigrenderer(sr);
    unload_duh(duh);
    dumb_exit();
    FILE *f = std::fopen(argv[2], "wb");
    if (!f)
        return 1;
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
    return std::fclose(f) == 0 ? 0 : 1;
}
