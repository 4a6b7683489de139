// The datafile's outline check: walks data.dat's format as the library's
// loader will, so that a cut or foreign file never reaches that loader.
#include "datacheck.h"

#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "safefile.h"

// The datafile's outline being walked: the file, how many bytes after its
// 4-byte signature there are and how many the walk has passed, so that
// skipping a chunk can be a seek.
struct DATA_WALK {
    PACKFILE *f;
    int64_t size;   // bytes after the signature
    int64_t passed; // bytes after the signature read or skipped so far
};

// count bytes (at most 4) as one big-endian number; false at the file's end.
static bool _datacheck_read_number(DATA_WALK *walk, int count, int32_t *value)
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

static bool _datacheck_read_long(DATA_WALK *walk, int32_t *value)
{
    return _datacheck_read_number(walk, 4, value);
}

// Skips n bytes; false when the file ends first. The file's size says
// whether the bytes are there, and a seek passes them. The seek's result is
// not looked at: the library reports it through allegro_errno, which is the
// errno of the thread that started the library, not of the one walking.
static bool _datacheck_skip(DATA_WALK *walk, int32_t n)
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
static bool _datacheck_plain(const char *path, int64_t *size)
{
    std::string reason; // only a regular file is walked: a FIFO would block the walk
    FILE *f = safefile_open_read(path, &reason);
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
    DATA_WALK *walk;
    int32_t left;
};

static bool _chunk_number(CHUNK_READ *chunk, int count, int32_t *value)
{
    if (count > chunk->left || !_datacheck_read_number(chunk->walk, count, value))
        return false;
    chunk->left -= count;
    return true;
}

static bool _chunk_skip(CHUNK_READ *chunk, int64_t n)
{
    if (n < 0 || n > chunk->left)
        return false;
    chunk->left -= static_cast<int32_t>(n);
    return _datacheck_skip(chunk->walk, static_cast<int32_t>(n));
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
// the same (a compressed chunk gives a negative one: see _datacheck_plain);
// its header, and every byte of it.
static bool _chunk_whole(DATA_WALK *walk, int32_t type)
{
    int32_t stored = 0, size = 0;
    if (!_datacheck_read_long(walk, &stored) || !_datacheck_read_long(walk, &size) || stored < 0 || size != stored)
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
int datacheck_well_formed(const char *path)
{
    DATA_WALK walk = {nullptr, 0, 0};
    if (!_datacheck_plain(path, &walk.size))
        return false;
    walk.f = pack_fopen(path, F_READ_PACKED); // from past the signature
    if (!walk.f)
        return false;
    int32_t magic = 0, count = 0;
    bool ok = _datacheck_read_long(&walk, &magic) && magic == DAT_MAGIC && _datacheck_read_long(&walk, &count) &&
              count >= 0;
    for (int32_t i = 0; ok && i < count; i++) {
        int32_t type = 0;
        ok = _datacheck_read_long(&walk, &type);
        while (ok && type == DAT_PROPERTY) {
            int32_t property = 0, length = 0;
            // A property typed as the end marker is dropped by the loader, text and all.
            ok = _datacheck_read_long(&walk, &property) && property != DAT_END &&
                 _datacheck_read_long(&walk, &length) && length >= 0 && _datacheck_skip(&walk, length) &&
                 _datacheck_read_long(&walk, &type);
        }
        ok = ok && type != DAT_END && type != DAT_FILE && _chunk_whole(&walk, type);
    }
    pack_fclose(walk.f);
    return ok;
}
