// Fuzz target: a level pack's table on arbitrary bytes. Whatever the bytes,
// a refusal is one printable line naming the table and its line; an
// accepted table gives one row per level, within the game's limits, with
// its map inside the pack's folder and its music inside the game's.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "enemy.h"
#include "pack.h"

namespace
{

void check_error(const std::string &error)
{
    if (error.rfind("t.txt:", 0) != 0 || error.size() > 200)
        abort();
    for (char c : error)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127)
            abort();
}

void check_pack(const PACK &pack)
{
    if (pack.levels.empty() || pack.levels.size() > PACK_LEVELS_MAX ||
        pack.rows.size() != pack.levels.size() || pack.name.empty() || pack.name.size() > PACK_TEXT_MAX)
        abort();
    for (size_t i = 0; i < pack.levels.size(); i++) {
        const PACK_LEVEL &level = pack.levels[i];
        const LEVEL &row = pack.rows[i];
        if (level.map.rfind("p/", 0) != 0 || level.map.find('/', 2) != std::string::npos ||
            level.map.find("..") == 2 || row.spawn_count > MAX_ENEMIES || row.map != level.map.c_str())
            abort();
        if (!level.music.empty() &&
            (level.music.rfind("music/", 0) != 0 || level.music.find('/', 6) != std::string::npos))
            abort();
        for (const LEVEL_HURDLE &hurdle : level.hurdles)
            if (hurdle.position < 0 || hurdle.progress < 0 || hurdle.progress > 5)
                abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PACK pack;
    std::string error;
    if (pack_parse("t.txt", "p", std::string(reinterpret_cast<const char *>(data), size), &pack, &error))
        check_pack(pack);
    else
        check_error(error);
    return 0;
}
