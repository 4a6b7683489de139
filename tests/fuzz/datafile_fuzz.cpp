// Fuzz target: data.dat as the game opens it. The outline check runs on
// arbitrary bytes; what it passes goes to the library's own loader, which
// must then neither crash nor read past the file, and the catalogue check
// runs on whatever it loaded.
#include <allegro.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets.h"
#include "datacheck.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        abort();
    set_color_depth(16); // the game's depth: the loader converts pictures to it
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    static int in = memfd_create("snow-fuzz-data", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(in);
    if (ftruncate(in, 0) != 0 || (size && pwrite(in, bytes, size, 0) != static_cast<ssize_t>(size)))
        abort();

    if (!datacheck_well_formed(path.c_str()))
        return 0;
    DATAFILE *loaded = load_datafile(path.c_str());
    if (!loaded)
        return 0;
    int fault = assets_first_fault(loaded);
    if (fault < 0 || fault > ASSET_COUNT || assets_match_catalogue(loaded) != (fault == ASSET_COUNT))
        abort();
    unload_datafile(loaded);
    return 0;
}
