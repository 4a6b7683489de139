// Where the records and the ghosts of the levels in play are kept.
#include "keep.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "levels.h"
#include "platform.h"
#include "settings.h"
#include "statehash.h"

// The folder allegro.cfg is read from (and written to); "." when it names none.
static std::string _settings_folder(void)
{
    std::string cfg = settings_path();
    size_t slash = cfg.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : cfg.substr(0, slash);
}

// A folder made unless it is there; something else of its name is not one.
static bool _make(const std::string &folder, std::string *reason)
{
    int error = platform_make_folder(folder);
    if (error == 0 && platform_file_kind(folder) == PLATFORM_FOLDER)
        return true;
    if (error == 0)
        *reason = "couldn't make '" + folder + "' (a file of that name is in the way)";
    else
        *reason = "couldn't make '" + folder + "' (" + strerror(error) + ")";
    return false;
}

bool keep_levels(void)
{
    return levels_all_own() || statehash_levels_named();
}

std::string keep_pack_key(const std::string &name, uint32_t levels_hash)
{
    std::string key;
    for (char c : name)
        key += isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    char hash[16];
    snprintf(hash, sizeof hash, "-%08x", static_cast<unsigned>(levels_hash));
    return key + hash;
}

std::string keep_folder(void)
{
    if (levels_all_own())
        return _settings_folder();
    if (!statehash_levels_named())
        return "";
    return _settings_folder() + "/" + KEEP_PACKS + "/" +
           keep_pack_key(statehash_levels_name(), statehash_levels());
}

bool keep_make_folder(std::string *reason)
{
    if (levels_all_own() || !statehash_levels_named())
        return true; // the settings' folder, there already
    return _make(_settings_folder() + "/" + KEEP_PACKS, reason) && _make(keep_folder(), reason);
}

bool keep_make_subfolder(const char *name, std::string *reason)
{
    return keep_make_folder(reason) && _make(keep_folder() + "/" + name, reason);
}
