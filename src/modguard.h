// The module guard: DUMB's loaders may end the process, crash or spin for
// ever on a damaged file, so a module's bytes are first loaded in a child
// process (a probe) and only loaded in the game when that passed. The
// verdicts are kept for the run, per file and version of its bytes. Called
// by the music player; the module tools and tests ask it about files.
#ifndef SNOW_MODGUARD_H
#define SNOW_MODGUARD_H

#include <dumb.h>

#include <cstdint>
#include <string>
#include <vector>

// A module file as read: its bytes, and their fingerprint, which names the
// version of the file a probe's verdict was given on.
struct MODULE_FILE {
    std::string path; // empty: no file
    std::vector<char> bytes;
    uint64_t fingerprint = 0;
};

// Reads the whole file at path into file and fingerprints it; false when it
// cannot be read, with the line in *refusal (when given) when it is not a
// regular file (a FIFO, a device, a folder).
bool modguard_read(const char *path, MODULE_FILE *file, std::string *refusal = nullptr);

// The module in the bytes, from DUMB's loaders in the order the game tries
// them (its probes run the same); null when none accepts them.
DUH *modguard_load(const std::vector<char> &bytes);

// 1 when loading the file's bytes can neither end the game nor freeze it;
// waits for the probe's verdict.
int modguard_safe(const MODULE_FILE &file);

// Makes the probe of the file's bytes now, while the game is small, and
// holds it at a gate until modguard_pending asks for its verdict, so that
// it takes no CPU from the library's start. Nothing where no probe can be made.
void modguard_start_ahead(const MODULE_FILE &file);

// 1 while the verdict on the file's bytes is still coming from a probe
// started ahead, which is let go now if it was held; 0 for any other file.
int modguard_pending(const MODULE_FILE &file);

void modguard_reap(void);   // probes started ahead that have since ended are reaped, their verdicts kept
void modguard_forget(void); // at the end: probes still running are ended, every verdict dropped

// First thing in a program that plays music: where a probe is the program
// started again (Windows), this is the probe, which ends there.
void modguard_child_main(int argc, char **argv);

// modguard_file_would_exit: 1 when path is an IT module with a sample that
// DUMB's IT loader would answer with exit(37); such a file is refused
// before any loader sees it.
// modguard_file_safe: 1 when the music player would load path: it passes
// that check and a loader accepts it in a child process within the time
// limit (2 s; modguard_probe_limit changes it for tools, 0 puts it back)
// without writing any file (DUMB's IT reader leaves notes in the current
// folder on some). A verdict is kept for the run while the file's bytes
// stay the same.
int modguard_file_would_exit(const char *path);
int modguard_file_safe(const char *path);
void modguard_probe_limit(int ms);

#endif
