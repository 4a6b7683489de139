// Fuzz target: a level pack's table on arbitrary bytes. Whatever the bytes,
// a refusal is one printable line naming the table and its line; an
// accepted table gives one row per level, within the game's limits, with
// its map inside the pack's folder and its music inside the game's, and
// every foe, hurdle and battle column the number its line says, never one
// narrowed from a larger one.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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
            if (hurdle.position < 0 || hurdle.position > 99999 || hurdle.progress < 0 || hurdle.progress > 5)
                abort();
        for (const LEVEL_SPAWN &spawn : level.spawns)
            if (spawn.column < 0 || (spawn.direction != 1 && spawn.direction != 2))
                abort();
        if (level.battle_column < -1 || level.battle_column > 99999)
            abort();
    }
}

// Digits as the number they say: "0042" is "42".
std::string said(const std::string &digits)
{
    size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

std::vector<std::string> split(const std::string &text, char at)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t end; (end = text.find(at, from)) != std::string::npos; from = end + 1)
        parts.push_back(text.substr(from, end - from));
    parts.push_back(text.substr(from));
    return parts;
}

// The accepted table's lines read again here, on their own: each foe,
// hurdle and battle holds the number its line says.
void check_numbers(const std::string &text, const PACK &pack)
{
    int level = -1;
    size_t foes = 0;
    for (std::string line : split(text, '\n')) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        size_t space = line.find(' ');
        std::string key = line.substr(0, space),
                    value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "level") {
            if (level >= 0 && foes != pack.levels[level].spawns.size())
                abort();
            level++, foes = 0;
        } else if (key == "foe") {
            if (said(split(value, ' ')[0]) != std::to_string(pack.levels[level].spawns.at(foes++).column))
                abort();
        } else if (key == "collapse" && !value.empty()) {
            std::vector<std::string> hurdles = split(value, ' ');
            for (size_t i = 0; i < hurdles.size(); i++) {
                std::vector<std::string> parts = split(hurdles[i], '/');
                const LEVEL_HURDLE &hurdle = pack.levels[level].hurdles[i];
                if (said(parts[0]) != std::to_string(hurdle.position) ||
                    said(parts[1]) != std::to_string(hurdle.progress))
                    abort();
            }
        } else if (key == "battle" && said(value) != std::to_string(pack.levels[level].battle_column)) {
            abort();
        }
    }
    if (level < 0 || foes != pack.levels[level].spawns.size())
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PACK pack;
    std::string error;
    std::string text(reinterpret_cast<const char *>(data), size);
    if (pack_parse("t.txt", "p", text, &pack, &error)) {
        check_pack(pack);
        check_numbers(text, pack);
    } else
        check_error(error);
    return 0;
}
