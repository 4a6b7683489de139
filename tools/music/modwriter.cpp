// snow_modwriter: turns a song source into an XM or IT module and a manifest of what it wrote.
#include "song.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "safefile.h"

// The manifest lets tests compare other players' reading of the module with what was written.
static bool _write_manifest(const Song &song, int file_channels, const char *path)
{
    SAFE_FILE file;
    std::string reason;
    if (!safefile_begin(&file, path, &reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return false;
    }
    FILE *f = file.out;
    std::fprintf(f, "title %s\n", song.title.c_str());
    std::fprintf(f, "format %s\n", song.format == Format::Xm ? "xm" : "it");
    // Passed in rather than taken from the song, because an XM file can hold one channel more than
    // the song names.
    std::fprintf(f, "channels %d\n", file_channels);
    std::fprintf(f, "patterns %d\n", (int)song.patterns.size());
    std::fprintf(f, "orders %d\n", (int)song.order.size());
    std::fprintf(f, "instruments %d\n", (int)song.instruments.size());
    std::fprintf(f, "restart %d\n", song.restart);
    std::fprintf(f, "speed %d\n", song.speed);
    std::fprintf(f, "bpm %d\n", song.bpm);
    std::fprintf(f, "seconds %.3f\n", song_seconds(song));
    std::fprintf(f, "loop_seconds %.3f\n", song_loop_seconds(song));
    if (safefile_commit(&file, &reason))
        return true;
    std::fprintf(stderr, "%s\n", reason.c_str());
    return false;
}

static bool _ends_with(const std::string &s, const char *tail)
{
    size_t n = std::strlen(tail);
    // The size test guards the subtraction, which would wrap around for a name shorter than the
    // tail.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: snow_modwriter SONG OUTPUT.xm|OUTPUT.it [MANIFEST]\n");
        return 2;
    }
    Song song;
    if (!song_load(argv[1], song))
        return 1;
    std::string out = argv[2];
    bool want_xm = _ends_with(out, ".xm");
    // The first test catches an XM song with another ending, or an IT song named .xm. The second
    // catches an IT song whose name ends in neither, such as "a.wav".
    if (want_xm != (song.format == Format::Xm) || (!want_xm && !_ends_with(out, ".it"))) {
        std::fprintf(stderr, "%s: the song's format does not match '%s'\n", argv[1], argv[2]);
        return 1;
    }
    std::vector<SampleData> samples;
    // Filled in instrument order, since the writer pairs samples[i] with instruments[i].
    for (const Instrument &ins : song.instruments)
        samples.push_back(synth_instrument(ins));
    int file_channels = (int)song.channel_names.size();
    bool ok;
    if (song.format == Format::Xm) {
        // Rounds up to an even count: 5 becomes 6, and 6 stays 6.
        file_channels = (file_channels + 1) & ~1;
        ok = xm_write(song, samples, argv[2]);
    } else {
        // Must come before it_write, which puts the jump in the last pattern. It may add a pattern
        // to the song, and the manifest written later counts that one too.
        it_prepare_loop(song);
        ok = it_write(song, samples, argv[2]);
    }
    if (!ok) {
        // The module there before, if any, is kept whole.
        std::fprintf(stderr, "%s: could not write '%s'\n", argv[1], argv[2]);
        return 1;
    }
    // The module is already in place by now, so a failed manifest gives status 1 but leaves the
    // new module there.
    if (argc == 4 && !_write_manifest(song, file_channels, argv[3]))
        return 1; // _write_manifest said why
    return 0;
}
