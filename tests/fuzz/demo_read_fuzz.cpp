// Fuzz target: demo_read on arbitrary bytes. A demo it accepts must be
// whole (every attempt's last hash at its last tick), and written out and
// read again it must be the same demo.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo.h"

namespace
{

bool same(const DEMO &a, const DEMO &b)
{
    if (a.seed != b.seed || a.map_level != b.map_level || a.map_path != b.map_path ||
        a.logic_version != b.logic_version || a.levels.known != b.levels.known ||
        a.levels.hash != b.levels.hash || a.levels.name != b.levels.name ||
        a.attempts.size() != b.attempts.size())
        return false;
    for (size_t i = 0; i < a.attempts.size(); i++) {
        const DEMO_ATTEMPT &x = a.attempts[i], &y = b.attempts[i];
        if (x.level != y.level || x.ticks != y.ticks || x.hashes.size() != y.hashes.size())
            return false;
        for (size_t h = 0; h < x.hashes.size(); h++)
            if (x.hashes[h].tick != y.hashes[h].tick ||
                !statehash_difference(x.hashes[h], y.hashes[h]).empty())
                return false;
    }
    return true;
}

const size_t ROUND_TRIP_TICKS_MAX = 3600;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    static int in = memfd_create("snow-fuzz-demo", 0);
    static const std::string in_path = "/proc/self/fd/" + std::to_string(in);
    static const std::string out_path = "/tmp/snow-fuzz-demo-" + std::to_string(getpid()) + ".dem";
    if (in < 0 || ftruncate(in, 0) != 0 || (size && pwrite(in, bytes, size, 0) != static_cast<ssize_t>(size)))
        abort();

    DEMO demo;
    std::string error;
    if (!demofile_read(in_path.c_str(), &demo, &error)) {
        if (error.empty() || error.find('\n') != std::string::npos)
            abort(); // a refusal is one line
        return 0;
    }
    for (const DEMO_ATTEMPT &a : demo.attempts)
        if (a.hashes.empty() || a.hashes.back().tick != static_cast<int>(a.ticks.size()))
            abort();

    // The round trip writes runs, not ticks, so a long demo shows nothing a
    // short one does not; skipping it above a minute of play keeps the
    // fuzzer from spending its time copying hours of ticks.
    size_t ticks = 0;
    for (const DEMO_ATTEMPT &a : demo.attempts)
        ticks += a.ticks.size();
    if (ticks > ROUND_TRIP_TICKS_MAX)
        return 0;

    DEMO back;
    if (!demofile_write(out_path.c_str(), demo, "fuzz", &error) ||
        !demofile_read(out_path.c_str(), &back, &error) || !same(demo, back)) {
        fprintf(stderr, "a demo read, written and read again changed: %s\n", error.c_str());
        abort();
    }
    remove(out_path.c_str());
    return 0;
}
