// The datafile's catalogue and the checks that keep a cut or foreign
// data.dat from crashing the game.
#include "assets.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

DATAFILE *data = nullptr; // "data.dat", from start-up to shutdown

const ASSET_ENTRY asset_catalogue[ASSET_COUNT] = {
    {BACKGROUND1, DAT_BITMAP, "BACKGROUND1"},
    {BACKGROUND2, DAT_BITMAP, "BACKGROUND2"},
    {BACKGROUND3, DAT_BITMAP, "BACKGROUND3"},
    {CLOSEUP1, DAT_BITMAP, "CLOSEUP1"},
    {CLOSEUP2, DAT_BITMAP, "CLOSEUP2"},
    {BOSS, DAT_BITMAP, "BOSS"},
    {CARROT, DAT_BITMAP, "CARROT"},
    {ENEMY_STILL, DAT_BITMAP, "ENEMY_STILL"},
    {ENEMY_LEFT, DAT_BITMAP, "ENEMY_LEFT"},
    {ENEMY_RIGHT, DAT_BITMAP, "ENEMY_RIGHT"},
    {ENEMY_DEAD, DAT_BITMAP, "ENEMY_DEAD"},
    {HUD_ICON, DAT_BITMAP, "HUD_ICON"},
    {INTRO1, DAT_BITMAP, "INTRO1"},
    {INTRO2, DAT_BITMAP, "INTRO2"},
    {INTRO3, DAT_BITMAP, "INTRO3"},
    {LIVES, DAT_BITMAP, "LIVES"},
    {OUTRO, DAT_BITMAP, "OUTRO"},
    {POWERUPS, DAT_BITMAP, "POWERUPS"},
    {SND_DEATH, DAT_SAMPLE, "SND_DEATH"},
    {SND_STOMP, DAT_SAMPLE, "SND_STOMP"},
    {SND_LEVEL_DONE, DAT_SAMPLE, "SND_LEVEL_DONE"},
    {SND_GAME_OVER, DAT_SAMPLE, "SND_GAME_OVER"},
    {SND_JUMP, DAT_SAMPLE, "SND_JUMP"},
    {SND_POWERUP, DAT_SAMPLE, "SND_POWERUP"},
    {PLAYER_RIGHT, DAT_BITMAP, "PLAYER_RIGHT"},
    {PLAYER_LEFT, DAT_BITMAP, "PLAYER_LEFT"},
    {PLAYER_DIE_RIGHT, DAT_BITMAP, "PLAYER_DIE_RIGHT"},
    {PLAYER_DIE_LEFT, DAT_BITMAP, "PLAYER_DIE_LEFT"},
    {TILES, DAT_BITMAP, "TILES"},
    {TITLE1, DAT_BITMAP, "TITLE1"},
    {TITLE2, DAT_BITMAP, "TITLE2"},
    {FONT_MAIN, DAT_FONT, "FONT_MAIN"},
};

// The datafile's outline being walked: the file, how many bytes after its
// 4-byte signature there are and how many the walk has passed, so that
// skipping a chunk can be a seek.
struct ASSET_WALK {
    PACKFILE *f;
    int64_t size;   // bytes after the signature
    int64_t passed; // bytes after the signature read or skipped so far
};

// count bytes (at most 4) as one big-endian number; false at the file's end.
static bool _assets_read_number(ASSET_WALK *walk, int count, int32_t *value)
{
    unsigned char bytes[4];
    if (pack_fread(bytes, count, walk->f) != count)
        return false;
    walk->passed += count;
    uint32_t number = 0;
    for (int i = 0; i < count; i++)
        number = number << 8 | bytes[i];
    *value = static_cast<int32_t>(number);
    return true;
}

static bool _assets_read_long(ASSET_WALK *walk, int32_t *value)
{
    return _assets_read_number(walk, 4, value);
}

// Skips n bytes; false when the file ends first. The file's size says
// whether the bytes are there, and a seek passes them. The seek's result is
// not looked at: the library reports it through allegro_errno, which is the
// errno of the thread that started the library, not of the one walking.
static bool _assets_skip(ASSET_WALK *walk, int32_t n)
{
    walk->passed += n;
    if (n < 0 || walk->passed > walk->size)
        return false;
    pack_fseek(walk->f, n);
    return true;
}

// The datafile must be stored as it is, signature "slh.": on a damaged
// compressed one ("slh!") the library's decompressor reads buffer bytes it
// never set, so its loader may not see what this walk saw. The game's
// data.dat is stored as it is. The size counts the bytes after the signature.
static bool _assets_plain(const char *path, int64_t *size)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return false;
    char signature[4];
    bool plain =
        fread(signature, 1, 4, f) == 4 && memcmp(signature, "slh.", 4) == 0 && fseek(f, 0, SEEK_END) == 0;
    long end = plain ? ftell(f) : -1;
    fclose(f);
    *size = end - 4;
    return plain && end >= 4;
}

// One object's chunk, and the bytes left in it.
struct CHUNK_READ {
    ASSET_WALK *walk;
    int32_t left;
};

static bool _chunk_number(CHUNK_READ *chunk, int count, int32_t *value)
{
    if (count > chunk->left || !_assets_read_number(chunk->walk, count, value))
        return false;
    chunk->left -= count;
    return true;
}

static bool _chunk_skip(CHUNK_READ *chunk, int64_t n)
{
    if (n < 0 || n > chunk->left)
        return false;
    chunk->left -= static_cast<int32_t>(n);
    return _assets_skip(chunk->walk, static_cast<int32_t>(n));
}

// Bytes each pixel of a picture of the given depth takes in the chunk (at
// least); 0 for a depth the library cannot load.
static int _pixel_bytes(int32_t bits)
{
    switch (bits) {
    case 8:
        return 1;
    case 15:
    case 16:
        return 2;
    case 24:
    case 32:
    case -32: // 32 bits with alpha
        return 3;
    default:
        return 0;
    }
}

// A picture's size and then its pixels, all there.
static bool _picture_fits(CHUNK_READ *chunk, int32_t bits)
{
    int32_t w = 0, h = 0;
    int bytes = _pixel_bytes(bits);
    return bytes && _chunk_number(chunk, 2, &w) && _chunk_number(chunk, 2, &h) &&
           _chunk_skip(chunk, int64_t(w) * h * bytes);
}

static bool _bitmap_fits(CHUNK_READ *chunk)
{
    int32_t bits = 0;
    return _chunk_number(chunk, 2, &bits) && _picture_fits(chunk, int16_t(bits));
}

// Depth in bits (negative for stereo), rate, length in samples, then the samples.
static bool _sample_fits(CHUNK_READ *chunk)
{
    int32_t bits = 0, rate = 0, length = 0;
    if (!_chunk_number(chunk, 2, &bits) || !_chunk_number(chunk, 2, &rate) || !_chunk_number(chunk, 4, &length))
        return false;
    int depth = int16_t(bits) < 0 ? -int16_t(bits) : int16_t(bits);
    int channels = int16_t(bits) < 0 ? 2 : 1;
    return (depth == 8 || depth == 16) && length >= 0 && _chunk_skip(chunk, int64_t(length) * channels * (depth / 8));
}

// A font of glyph ranges, each glyph a one-bit or a coloured picture. Only
// the ranged kind the library's tools write; the older kinds are refused.
static bool _font_fits(CHUNK_READ *chunk)
{
    int32_t old_height = 0, ranges = 0;
    // A font of no ranges is loaded without its drawing functions, and
    // crashes the first time it is drawn or freed.
    if (!_chunk_number(chunk, 2, &old_height) || old_height != 0 || !_chunk_number(chunk, 2, &ranges) ||
        ranges < 1)
        return false;
    for (int32_t range = 0; range < ranges; range++) {
        int32_t depth = 0, first = 0, last = 0;
        if (!_chunk_number(chunk, 1, &depth) || !_chunk_number(chunk, 4, &first) || !_chunk_number(chunk, 4, &last))
            return false;
        bool mono = depth == 1 || depth == 255;
        if (depth == 0) // colour fonts of older tools
            depth = 8;
        int64_t glyphs = int64_t(last) + 1 - first;
        if (glyphs < 0)
            return false;
        for (int64_t glyph = 0; glyph < glyphs; glyph++) {
            int32_t w = 0, h = 0;
            if (mono && !(_chunk_number(chunk, 2, &w) && _chunk_number(chunk, 2, &h) &&
                          _chunk_skip(chunk, int64_t(w + 7) / 8 * h)))
                return false;
            if (!mono && !_picture_fits(chunk, depth))
                return false;
        }
    }
    return true;
}

// The object of the given type in the chunk, whole. The library loads
// pictures, sounds and fonts by their headers, and a header it cannot
// follow makes it free one buffer twice while giving up on the file; the
// kinds the game never uses that it also decodes are refused outright.
// Any other kind it keeps as a block of bytes.
static bool _object_fits(int32_t type, CHUNK_READ *chunk)
{
    switch (type) {
    case DAT_BITMAP:
        return _bitmap_fits(chunk);
    case DAT_SAMPLE:
        return _sample_fits(chunk);
    case DAT_FONT:
        return _font_fits(chunk);
    case DAT_MIDI:
    case DAT_RLE_SPRITE:
    case DAT_C_SPRITE:
    case DAT_XC_SPRITE:
        return false;
    default:
        return true;
    }
}

// One object's chunk: its length in the file, then the length of its data,
// the same (a compressed chunk gives a negative one: see _assets_plain);
// its header, and every byte of it.
static bool _chunk_whole(ASSET_WALK *walk, int32_t type)
{
    int32_t stored = 0, size = 0;
    if (!_assets_read_long(walk, &stored) || !_assets_read_long(walk, &size) || stored < 0 || size != stored)
        return false;
    CHUNK_READ chunk = {walk, size};
    return _object_fits(type, &chunk) && _chunk_skip(&chunk, chunk.left);
}

// Walks the datafile's outline (magic, count, then each object's properties
// and chunk) as the library's loader will, without loading anything. The
// loader, reading past the end of a cut or garbled file, takes the
// end-of-file value for an object type and calls a loader that does not
// exist; so nothing it reads may lie beyond the end, no object may claim
// that type, and each object's header must describe the bytes that follow
// it. Nested datafiles, which the catalogue has none of, are refused too,
// and so are compressed files and chunks: on a damaged one the library's
// decompressor reads buffer bytes it never set, so the loader may not see
// what this walk saw. The game's data.dat is stored as it is.
int assets_well_formed(const char *path)
{
    ASSET_WALK walk = {nullptr, 0, 0};
    if (!_assets_plain(path, &walk.size))
        return false;
    walk.f = pack_fopen(path, F_READ_PACKED); // from past the signature
    if (!walk.f)
        return false;
    int32_t magic = 0, count = 0;
    bool ok = _assets_read_long(&walk, &magic) && magic == DAT_MAGIC && _assets_read_long(&walk, &count) &&
              count >= 0;
    for (int32_t i = 0; ok && i < count; i++) {
        int32_t type = 0;
        ok = _assets_read_long(&walk, &type);
        while (ok && type == DAT_PROPERTY) {
            int32_t property = 0, length = 0;
            // A property typed as the end marker is dropped by the loader, text and all.
            ok = _assets_read_long(&walk, &property) && property != DAT_END &&
                 _assets_read_long(&walk, &length) && length >= 0 && _assets_skip(&walk, length) &&
                 _assets_read_long(&walk, &type);
        }
        ok = ok && type != DAT_END && type != DAT_FILE && _chunk_whole(&walk, type);
    }
    pack_fclose(walk.f);
    return ok;
}

// The background load: its thread, and what it found. The thread writes
// the results and ends; the shell reads them only after joining it.
static std::thread loader;
static std::string loading_path;
static DATAFILE *loaded_data; // the loaded datafile, until handed over
static int loaded_status;     // ASSET_LOAD_OK, _MALFORMED or _UNREADABLE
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
    if (!assets_well_formed(loading_path.c_str())) {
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
