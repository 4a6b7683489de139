// The module guard: loads a module's bytes in a child process before the game
// does, and keeps the verdicts for the run.
#include "modguard.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "safefile.h"

// A load taking longer than this (ms) is DUMB's length scan caught in an
// endless pattern loop; real modules load in a few milliseconds.
static const int MODGUARD_PROBE_LIMIT_MS = 2000;
static int probe_limit_ms = MODGUARD_PROBE_LIMIT_MS; // tools may shorten it (modguard_probe_limit)

// How the probe's child ends: a loader accepted the bytes, all refused
// them, or they wrote a file (see _modguard_probe_run). Anything else (a
// crash, a hang, DUMB's own exit) refuses the file too.
static const int PROBE_LOADS = 0;
static const int PROBE_REFUSED = 1;
static const int PROBE_WROTE = 2;

// IT sample flags: DUMB 0.9.3 ends the process (exit 37) on a sample
// that is both stereo and compressed.
static const int IT_SAMPLE_STEREO = 0x04;
static const int IT_SAMPLE_COMPRESSED = 0x08;

// The loaders in the order they are tried; each looks only at the file's
// own signature, so the extension plays no part. They read the file from
// memory: DUMB's own file reading takes a call per byte. The quick readers
// skip the length scan, which only the probe needs (playback from position 0
// is the same sample for sample with or without it).
DUH *modguard_load(const std::vector<char> &bytes)
{
    static DUH *(*const readers[])(DUMBFILE *) = {dumb_read_it_quick, dumb_read_xm_quick, dumb_read_s3m_quick,
                                                  dumb_read_mod_quick};
    for (auto reader : readers) {
        DUMBFILE *f = dumbfile_open_memory(bytes.data(), static_cast<long>(bytes.size()));
        if (!f)
            return nullptr;
        DUH *duh = reader(f);
        dumbfile_close(f);
        if (duh)
            return duh;
    }
    return nullptr;
}

// FNV-1a of the bytes: which version of a file a verdict was given on.
static uint64_t _modguard_fingerprint(const std::vector<char> &bytes)
{
    uint64_t hash = 14695981039346656037ULL;
    for (char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return hash;
}

// The whole file's bytes; false when it cannot be read, with the line in
// *refusal when it is not a regular file.
static bool _modguard_read_bytes(const char *path, std::vector<char> *bytes, std::string *refusal = nullptr)
{
    std::string reason;
    FILE *f = safefile_open_read(path, &reason);
    if (!f) {
        if (refusal && errno == EINVAL)
            *refusal = reason;
        return false;
    }
    bytes->clear();
    long size = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
    rewind(f);
    const size_t chunk = size > 0 ? static_cast<size_t>(size) + 1 : 65536; // + 1: the end is seen at once
    size_t got;
    do {
        size_t had = bytes->size();
        bytes->resize(had + chunk);
        got = fread(bytes->data() + had, 1, chunk, f);
        bytes->resize(had + got);
    } while (got == chunk);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// The file read into one buffer of its size (when it has one: the title
// module is read while the game starts), and fingerprinted once.
bool modguard_read(const char *path, MODULE_FILE *file, std::string *refusal)
{
    if (!_modguard_read_bytes(path, &file->bytes, refusal))
        return false;
    file->path = path;
    file->fingerprint = _modguard_fingerprint(file->bytes);
    return true;
}

static unsigned _read_le(const unsigned char *bytes, int count)
{
    unsigned value = 0;
    for (int i = count - 1; i >= 0; i--)
        value = value << 8 | bytes[i];
    return value;
}

// 1 when the bytes are an IT module with a sample that DUMB's IT loader
// would answer with exit(37). The sample headers are found through the
// offset table after the orders and instrument offsets.
static int _modguard_it_would_exit(const std::vector<char> &bytes)
{
    const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t size = bytes.size();
    if (size < 0xC0 || memcmp(b, "IMPM", 4) != 0)
        return 0;
    unsigned orders = _read_le(b + 0x20, 2);
    unsigned instruments = _read_le(b + 0x22, 2);
    unsigned samples = _read_le(b + 0x24, 2);
    size_t table = 0xC0 + orders + 4UL * instruments;
    for (unsigned i = 0; i < samples; i++) {
        size_t entry = table + 4UL * i;
        if (entry + 4 > size)
            break; // a cut-off table: the loader refuses the file itself
        size_t flags_at = size_t(_read_le(b + entry, 4)) + 0x12;
        if (flags_at >= size)
            continue;
        if ((b[flags_at] & IT_SAMPLE_STEREO) && (b[flags_at] & IT_SAMPLE_COMPRESSED))
            return 1;
    }
    return 0;
}

// A probe's verdict on one file, kept for the run: the same bytes at the
// same path are not probed again, and a changed file is, however little
// time passed. A probe started ahead (modguard_start_ahead) is held at a
// gate until its verdict is asked for, and the player does not wait for it.
struct MODGUARD_VERDICT {
    std::string path;
    size_t size;          // the bytes probed: their count
    uint64_t fingerprint; // and their _modguard_fingerprint
    long child;           // the probe still running (platform_probe_start's id), or 0 when the verdict is in
    bool held;            // the probe waits at its gate; false once it runs
    long started;         // when the probe began (platform_milliseconds), for its time limit
    int ahead;            // 1 when modguard_start_ahead began it: the player does not wait for it
    int safe;             // 1 the bytes may be loaded here, 0 they are refused; valid when child is 0
};

// Verdicts of the run, one per path; when full, the oldest entry gives way.
static const int MODGUARD_VERDICT_MAX = 16;
static MODGUARD_VERDICT verdicts[MODGUARD_VERDICT_MAX];
static int verdict_count; // entries in use, 0..MODGUARD_VERDICT_MAX
static int verdict_next;  // the entry a new path takes when the table is full

// The probe itself, in the child process: the loaders run on the bytes,
// length scan included, ending with PROBE_LOADS, PROBE_REFUSED or
// PROBE_WROTE; a hang or a crash shows as anything else.
//
// DUMB's IT reader appends a note to "dupentry.txt" in the current folder
// when a pattern holds two events for one channel in one row. The child
// reads in a scratch folder of its own instead and tells whether anything
// appeared there; the game then refuses the file rather than have its own
// reading leave that note in the player's folder.
static int _modguard_probe_run(const std::vector<char> &bytes)
{
    std::string scratch;
    bool moved = platform_scratch_enter(&scratch);
    DUH *duh = modguard_load(bytes);
    if (duh)
        dumb_it_do_initial_runthrough(duh); // the length scan that can loop for ever
    if (moved && !platform_scratch_leave(scratch))
        return PROBE_WROTE;
    return duh ? PROBE_LOADS : PROBE_REFUSED;
}

// The entry's verdict from how its probe ended (status), or, when it did
// not end in time, a refusal: the probe is killed. Only bytes a loader
// accepted may be loaded here: bytes all loaders refused would only be
// refused again (and DUMB's XM reader leaks a buffer on each refusal).
static void _modguard_probe_settle(MODGUARD_VERDICT *entry, int ended, int status)
{
    if (ended) {
        entry->safe = status == PROBE_LOADS;
    } else {
        platform_probe_kill(entry->child);
        entry->safe = 0;
    }
    entry->child = 0;
}

// Lets a held probe start; its time limit counts from now.
static void _modguard_probe_release(MODGUARD_VERDICT *entry)
{
    if (!entry->held)
        return;
    platform_probe_release(entry->child);
    entry->held = false;
    entry->started = platform_milliseconds();
}

// The time left of the entry's limit, in ms (0 when none is).
static int _modguard_time_left(const MODGUARD_VERDICT *entry)
{
    long left = probe_limit_ms - (platform_milliseconds() - entry->started);
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the entry's probe until its time limit, counted from its start.
static void _modguard_probe_wait(MODGUARD_VERDICT *entry)
{
    _modguard_probe_release(entry);
    int status = 0;
    int ended = platform_probe_wait(entry->child, _modguard_time_left(entry), &status);
    _modguard_probe_settle(entry, ended, status);
}

// 1 when the entry's verdict is in, without waiting for its probe; a probe
// past its time limit is ended here. A held probe has no verdict yet.
static int _modguard_probe_over(MODGUARD_VERDICT *entry)
{
    if (!entry->child)
        return 1;
    if (entry->held)
        return 0;
    int status = 0;
    int ended = platform_probe_wait(entry->child, 0, &status);
    if (!ended && _modguard_time_left(entry) > 0)
        return 0;
    _modguard_probe_settle(entry, ended, status);
    return 1;
}

void modguard_reap(void)
{
    for (int i = 0; i < verdict_count; i++)
        _modguard_probe_over(&verdicts[i]);
}

// The entry for path: the verdict on these bytes, given or still coming
// (from a probe held at its gate when held is set). The IT check comes
// first: the probe's child must never reach DUMB's exit(37), which would
// run the game's exit handlers there.
static MODGUARD_VERDICT *_modguard_probe(const MODULE_FILE &file, bool held = false)
{
    const std::vector<char> &bytes = file.bytes;
    MODGUARD_VERDICT *entry = nullptr;
    for (int i = 0; i < verdict_count && !entry; i++)
        if (verdicts[i].path == file.path)
            entry = &verdicts[i];
    if (entry && entry->size == bytes.size() && entry->fingerprint == file.fingerprint)
        return entry;
    if (!entry) {
        if (verdict_count < MODGUARD_VERDICT_MAX) {
            entry = &verdicts[verdict_count++];
        } else {
            entry = &verdicts[verdict_next];
            verdict_next = (verdict_next + 1) % MODGUARD_VERDICT_MAX;
        }
    }
    if (entry->child)
        _modguard_probe_wait(entry); // the probe of an earlier file there: reaped, its verdict dropped
    entry->path = file.path;
    entry->size = bytes.size();
    entry->fingerprint = file.fingerprint;
    entry->child = 0;
    entry->held = false;
    entry->ahead = held;
    entry->safe = 0;
    if (_modguard_it_would_exit(bytes))
        return entry;
    entry->started = platform_milliseconds();
    long child = platform_probe_start(bytes, held, probe_limit_ms, _modguard_probe_run);
    if (child < 0) {
        entry->safe = 1; // no probe possible: load in place
    } else {
        entry->child = child;
        entry->held = held;
    }
    return entry;
}

int modguard_safe(const MODULE_FILE &file)
{
    MODGUARD_VERDICT *entry = _modguard_probe(file);
    if (entry->child)
        _modguard_probe_wait(entry);
    return entry->safe;
}

int modguard_pending(const MODULE_FILE &file)
{
    MODGUARD_VERDICT *entry = _modguard_probe(file);
    if (!entry->ahead)
        return 0;
    _modguard_probe_release(entry);
    return !_modguard_probe_over(entry);
}

void modguard_start_ahead(const MODULE_FILE &file)
{
    _modguard_probe(file, true);
}

void modguard_forget(void)
{
    for (int i = 0; i < verdict_count; i++) {
        if (verdicts[i].child)
            platform_probe_kill(verdicts[i].child);
        verdicts[i] = MODGUARD_VERDICT();
    }
    verdict_count = verdict_next = 0;
}

void modguard_child_main(int argc, char **argv)
{
    platform_probe_main(argc, argv, _modguard_probe_run);
}

int modguard_file_safe(const char *path)
{
    MODULE_FILE file;
    return modguard_read(path, &file) && modguard_safe(file);
}

int modguard_file_would_exit(const char *path)
{
    std::vector<char> bytes;
    return _modguard_read_bytes(path, &bytes) && _modguard_it_would_exit(bytes);
}

void modguard_probe_limit(int ms)
{
    probe_limit_ms = ms > 0 ? ms : MODGUARD_PROBE_LIMIT_MS;
}
