// snow_art_export: unpacks a built data.dat for review. Every bitmap is
// written as it was grabbed (16-bit colour) to <nn>_<name>.bmp, the font as a
// sheet of ASCII 32..126, and a line of figures per sample (length, start and
// end values, peak, loudness) goes to samples.txt.
// Usage: snow_art_export <data.dat> <output folder>
#include <allegro.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "safefile.h"

// Names of the objects in datafile order, for the file names: those
// snow_art draws them to (src/asset_list.h).
static const char *const names[] = {
#define ASSET(name, kind, file, size) file,
#include "asset_list.h"
};
static const int name_count = sizeof names / sizeof names[0];

static std::string file_name(const std::string &dir, int index, const char *ext)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%02d_%s.%s", index, index < name_count ? names[index] : "extra", ext);
    return dir + "/" + buf;
}

// A sample's value k in -1..1 (Allegro keeps samples unsigned).
static double sample_value(const SAMPLE *s, unsigned long k)
{
    if (s->bits == 16)
        return (((const unsigned short *)s->data)[k] - 32768) / 32768.0;
    return (((const unsigned char *)s->data)[k] - 128) / 128.0;
}

static void describe_sample(FILE *out, int index, const SAMPLE *s)
{
    double peak = 0, sum = 0;
    for (unsigned long k = 0; k < s->len; k++) {
        double v = sample_value(s, k);
        peak = std::max(peak, std::fabs(v));
        sum += v * v;
    }
    fprintf(out, "%02d %-15s %2d bit %5d Hz %6.3f s  first %+.4f last %+.4f peak %.3f rms %.4f\n", index,
            names[index], s->bits, s->freq, (double)s->len / s->freq, sample_value(s, 0),
            sample_value(s, s->len - 1), peak, std::sqrt(sum / s->len));
}

// The printable characters in rows of 16 on the mask colour, white ink.
// Through a temporary file (safefile.h), written by the library by name.
static void save_picture(const std::string &path, BITMAP *picture)
{
    SAFE_FILE file;
    std::string reason;
    if (safefile_begin(&file, path.c_str(), &reason)) {
        if (save_bitmap(file.temporary.c_str(), picture, nullptr) == 0 && safefile_commit(&file, &reason))
            return;
        safefile_abandon(&file);
    }
    if (reason.empty())
        reason = "couldn't write '" + path + "'";
    fprintf(stderr, "snow_art_export: %s\n", reason.c_str());
}

static void write_font_sheet(const std::string &path, FONT *f)
{
    int h = text_height(f) + 4;
    BITMAP *sheet = create_bitmap(16 * 16, 6 * h);
    clear_to_color(sheet, makecol(40, 40, 60));
    for (int c = 32; c <= 126; c++) {
        char s[2] = {(char)c, 0};
        textout_ex(sheet, f, s, ((c - 32) % 16) * 16 + 2, ((c - 32) / 16) * h + 2, makecol(255, 255, 255),
                   -1);
    }
    save_picture(path, sheet);
    destroy_bitmap(sheet);
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: snow_art_export <data.dat> <output folder>\n");
        return 1;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "snow_art_export: Allegro could not start\n");
        return 1;
    }
    set_color_depth(16);
    // The library's loader opens by name: a FIFO would block it for good
    // (a file swapped for one after this check still could).
    std::string refusal;
    if (!safefile_check_read(argv[1], &refusal)) {
        fprintf(stderr, "snow_art_export: %s\n", refusal.c_str());
        return 1;
    }
    DATAFILE *data = load_datafile(argv[1]);
    if (!data) {
        fprintf(stderr, "snow_art_export: Couldn't open '%s'\n", argv[1]);
        return 1;
    }
    std::string dir = argv[2];
    SAFE_FILE samples_file;
    std::string reason;
    if (!safefile_begin(&samples_file, (dir + "/samples.txt").c_str(), &reason)) {
        fprintf(stderr, "snow_art_export: %s\n", reason.c_str());
        return 1;
    }
    FILE *samples = samples_file.out;
    for (int i = 0; data[i].type != DAT_END; i++) {
        if (data[i].type == DAT_BITMAP)
            save_picture(file_name(dir, i, "bmp"), (BITMAP *)data[i].dat);
        else if (data[i].type == DAT_FONT)
            write_font_sheet(file_name(dir, i, "bmp"), (FONT *)data[i].dat);
        else if (data[i].type == DAT_SAMPLE && i < name_count)
            describe_sample(samples, i, (SAMPLE *)data[i].dat);
    }
    unload_datafile(data);
    if (safefile_commit(&samples_file, &reason))
        return 0;
    fprintf(stderr, "snow_art_export: %s\n", reason.c_str());
    return 1;
}
END_OF_MAIN()
