// The datafile's catalogue: loading data.dat in the background, checking
// that it holds the catalogue's objects, and a stand-in for it.
#include "assets.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "datacheck.h"
#include "safefile.h"

DATAFILE *data = nullptr; // "data.dat", from start-up to shutdown
// Set only around the ghost's worked-out run (ghost.cpp).
bool assets_silent = false;

const ASSET_ENTRY asset_catalogue[ASSET_COUNT] = {
#define ASSET(name, kind, file, size) {name, DAT_##kind, #name},
#include "asset_list.h"
};

// The background load: its thread, and what it found. The thread writes
// the results and ends; the shell reads them only after joining it.
static std::thread loader;
static std::string loading_path;
static DATAFILE *loaded_data; // the loaded datafile, until handed over
static int loaded_status;     // ASSET_LOAD_OK, _MALFORMED, _UNREADABLE or _NOT_A_FILE
static std::string loaded_refusal; // with _NOT_A_FILE, the line naming what the path is
static int loaded_layout[3];  // the 16-bit colour layout the pictures were made in

static void _assets_read_colour_layout(int layout[3])
{
    layout[0] = _rgb_r_shift_16;
    layout[1] = _rgb_g_shift_16;
    layout[2] = _rgb_b_shift_16;
}

static void _assets_load(void)
{
    _assets_read_colour_layout(loaded_layout);
    loaded_data = nullptr;
    // The library opens by name: a FIFO would block its loader for good.
    // (A file swapped for one between this check and its open still could.)
    if (!safefile_check_read(loading_path.c_str(), &loaded_refusal) && errno == EINVAL) {
        loaded_status = ASSET_LOAD_NOT_A_FILE;
        return;
    }
    loaded_refusal.clear();
    if (!datacheck_well_formed(loading_path.c_str())) {
        loaded_status = ASSET_LOAD_MALFORMED;
        return;
    }
    loaded_data = load_datafile(loading_path.c_str());
    loaded_status = loaded_data ? ASSET_LOAD_OK : ASSET_LOAD_UNREADABLE;
}

void assets_load_start(const char *path)
{
    // Pictures are made in the 16-bit layout of the moment, which the
    // library leaves at 5:6:5 BGR until the display sets its own: X displays
    // take 5:6:5 RGB, so the load starts in that; another display's layout
    // has the pictures made again by assets_load_finish.
    _rgb_r_shift_16 = 11;
    _rgb_g_shift_16 = 5;
    _rgb_b_shift_16 = 0;
    loading_path = path;
    try {
        loader = std::thread(_assets_load);
    } catch (const std::system_error &) {
        _assets_load(); // no thread to be had: load here and now
    }
}

int assets_load_finish(DATAFILE **loaded)
{
    if (loader.joinable())
        loader.join();
    // The display can set another 16-bit layout than the one the pictures
    // were made in while it started: then they are made again in its own.
    // A load that failed is tried again here, where the library's error
    // reports (allegro_errno) are this thread's own: the verdict on a bad
    // file is the one the game has always given.
    int layout[3];
    _assets_read_colour_layout(layout);
    if (loaded_status != ASSET_LOAD_OK || memcmp(layout, loaded_layout, sizeof layout) != 0) {
        if (loaded_data)
            unload_datafile(loaded_data);
        _assets_load();
    }
    *loaded = loaded_data;
    loaded_data = nullptr;
    return loaded_status;
}

const std::string &assets_load_refusal(void)
{
    return loaded_refusal;
}

int assets_first_fault(const DATAFILE *datafile)
{
    int i = 0;
    while (i < ASSET_COUNT && datafile[i].type != DAT_END && datafile[i].type == asset_catalogue[i].kind &&
           datafile[i].dat)
        i++;
    return i;
}

int assets_match_catalogue(const DATAFILE *datafile)
{
    return datafile && assets_first_fault(datafile) == ASSET_COUNT;
}

// One plain object of the given kind: pictures in a colour of their own
// (the title pictures as wide as the screen), silent samples, the built-in font.
static void _assets_make_stand_in(DATAFILE *object, int position, int kind)
{
    object->type = kind;
    if (kind == DAT_SAMPLE) {
        SAMPLE *sample = create_sample(8, FALSE, 11025, 64);
        memset(sample->data, 0x80, 64);
        object->dat = sample;
    } else if (kind == DAT_FONT) {
        object->dat = font;
    } else {
        BITMAP *picture = create_bitmap(position == TITLE1 || position == TITLE2 ? 320 : 240, 240);
        clear_to_color(picture, makecol(8 * position, 255 - 8 * position, 128));
        object->dat = picture;
    }
}

DATAFILE *assets_stand_in(void)
{
    static DATAFILE *catalogue = nullptr;
    if (catalogue)
        return catalogue;
    catalogue = new DATAFILE[ASSET_COUNT + 1]();
    for (const ASSET_ENTRY &entry : asset_catalogue)
        _assets_make_stand_in(&catalogue[entry.position], entry.position, entry.kind);
    catalogue[ASSET_COUNT].type = DAT_END;
    return catalogue;
}
