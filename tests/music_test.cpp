// Tests of the module music player and the module guard before it: real
// modules by other authors, and small IT files crafted here that DUMB 0.9.3
// cannot load safely.
#include <aldumb.h>
#include <allegro.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "allegro_fixture.h"
#include "modguard.h"
#include "music.h"

namespace
{

typedef std::vector<unsigned char> Bytes;

// The arguments of every stream the player starts (al_start_duh is wrapped at link time).
struct StreamStart {
    int channels;
    long position;
    float volume;
    long buffer;
    int frequency;
};
std::vector<StreamStart> stream_starts;

// The probes the player starts (fork is wrapped at link time): how many, and
// what the next probe's child does before its loaders run: wait, then end
// as if a loader had crashed.
int probes_started;
int probe_child_delay_ms;
bool probe_child_crashes;

void put_le(Bytes &bytes, size_t at, unsigned value, int count)
{
    for (int i = 0; i < count; i++)
        bytes[at + i] = (value >> (8 * i)) & 0xFF;
}

// One effect or note in an IT pattern row.
struct ItCell {
    int channel; // 0..63
    int note;    // 0..119, or -1 for none (a note plays sample 1)
    int command; // 0 none, 19 = S
    int value;
};
typedef std::vector<std::vector<ItCell>> ItRows;

const int IT_S = 19;
const int SAMPLE_PLAIN = 0x01;         // a sample is present
const int SAMPLE_STEREO = 0x01 | 0x04; // present, stereo
const int SAMPLE_COMPRESSED_STEREO = 0x01 | 0x04 | 0x08;

// A minimal IT 2.14 module in sample mode: one order, one sample of 64
// bytes of square wave, one pattern made of rows.
Bytes make_it(const ItRows &rows, int sample_flags)
{
    Bytes it(0xC0, 0);
    memcpy(&it[0], "IMPM", 4);
    put_le(it, 0x20, 2, 2); // orders: pattern 0, end
    put_le(it, 0x22, 0, 2); // instruments
    put_le(it, 0x24, 1, 2); // samples
    put_le(it, 0x26, 1, 2); // patterns
    put_le(it, 0x28, 0x0214, 2);
    put_le(it, 0x2A, 0x0214, 2);
    put_le(it, 0x2C, 1, 2); // stereo mixing
    it[0x30] = 128;         // global volume
    it[0x31] = 48;          // mixing volume
    it[0x32] = 6;           // speed
    it[0x33] = 125;         // tempo
    it[0x34] = 128;         // separation
    for (int i = 0; i < 64; i++) {
        it[0x40 + i] = 32; // centre pan
        it[0x80 + i] = 64; // full channel volume
    }
    it.push_back(0);
    it.push_back(255);
    size_t table = it.size(); // sample offset, then pattern offset
    it.resize(table + 8);

    size_t sample = it.size();
    put_le(it, table, sample, 4);
    it.resize(sample + 0x50);
    memcpy(&it[sample], "IMPS", 4);
    it[sample + 0x11] = 64; // global volume
    it[sample + 0x12] = sample_flags;
    it[sample + 0x13] = 64; // volume
    it[sample + 0x2E] = 1;  // signed samples
    it[sample + 0x2F] = 32;
    put_le(it, sample + 0x30, 64, 4);   // length
    put_le(it, sample + 0x3C, 8363, 4); // C-5 speed

    Bytes packed;
    for (const auto &row : rows) {
        for (const ItCell &cell : row) {
            packed.push_back(0x80 | (cell.channel + 1));
            packed.push_back((cell.note >= 0 ? 0x01 | 0x02 : 0) | (cell.command ? 0x08 : 0));
            if (cell.note >= 0) {
                packed.push_back(cell.note);
                packed.push_back(1);
            }
            if (cell.command) {
                packed.push_back(cell.command);
                packed.push_back(cell.value);
            }
        }
        packed.push_back(0);
    }
    size_t pattern = it.size();
    put_le(it, table + 4, pattern, 4);
    it.resize(pattern + 8);
    put_le(it, pattern, packed.size(), 2);
    put_le(it, pattern + 2, rows.size(), 2);
    it.insert(it.end(), packed.begin(), packed.end());

    put_le(it, sample + 0x48, it.size(), 4);
    for (int i = 0; i < 64; i++)
        it.push_back(i & 8 ? 100 : 156);
    return it;
}

// Four rows, a note at the start: a song DUMB loads and plays.
ItRows plain_rows()
{
    return {{{0, 60, 0, 0}}, {}, {}, {}};
}

// Pattern loops (SB1) that DUMB's length scan follows forever: row 3 ends a
// loop in two channels, and the loop of channel 2, once done, sends the
// row past the pattern's end, which DUMB takes for row 0 of the same order.
ItRows endless_rows(bool with_last_loop)
{
    ItRows rows = {{{0, 60, IT_S, 0xB1}}, {}, {}, {{0, -1, IT_S, 0xB1}}};
    if (with_last_loop)
        rows[3].push_back({1, -1, IT_S, 0xB1});
    return rows;
}

class MusicTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        snow_test_start_allegro();
        music_init();
    }

    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("snow_music_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }

    void TearDown() override
    {
        music_stop();
        std::filesystem::remove_all(dir);
    }

    std::string write_file(const std::string &name, const Bytes &bytes)
    {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        return path;
    }

    static Bytes read_file(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // music_play with the standard error stream captured.
    static int play_capturing(const std::string &path, std::string *message)
    {
        ::testing::internal::CaptureStderr();
        int result = music_play(path.c_str());
        *message = ::testing::internal::GetCapturedStderr();
        return result;
    }

    std::filesystem::path dir;
};

// Root mean square of the first second of a module, as a fraction of full scale.
double first_second_rms(DUH *duh)
{
    const int frames = 44100;
    std::vector<short> samples(2 * frames);
    DUH_SIGRENDERER *renderer = duh_start_sigrenderer(duh, 0, 2, 0);
    long rendered = duh_render(renderer, 16, 0, 1.0f, 65536.0f / 44100, frames, samples.data());
    duh_end_sigrenderer(renderer);
    double sum = 0;
    for (long i = 0; i < 2 * rendered; i++)
        sum += double(samples[i]) * samples[i];
    return rendered > 0 ? std::sqrt(sum / (2 * rendered)) / 32768 : 0;
}

struct ModuleCase {
    const char *file;
    DUH *(*loader)(const char *);
};

TEST_F(MusicTest, EveryFormatLoadsAndStreamsSound)
{
    const ModuleCase cases[] = {
        {"CV_BOSS.MOD", dumb_load_mod},          {"CV_TECH.MOD", dumb_load_mod},
        {"bit_loader.xm", dumb_load_xm},         {"ft2_delay_envelope_sustain.xm", dumb_load_xm},
        {"libxmp_test.it", dumb_load_it},        {"reverse_it.it", dumb_load_it},
        {"s3m_sample_porta.s3m", dumb_load_s3m}, {"pattern_loop_mpt.s3m", dumb_load_s3m},
    };
    for (const ModuleCase &c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = snow_testdata_path(std::string("modules/") + c.file);
        std::string message;
        ASSERT_EQ(0, play_capturing(path, &message));
        EXPECT_EQ("", message);
        EXPECT_EQ(0, music_position());
        music_buffer_refill();
        EXPECT_GT(music_position(), 0) << "the stream was fed";

        DUH *duh = c.loader(path.c_str());
        ASSERT_NE(nullptr, duh) << "this format's own loader";
        EXPECT_GT(first_second_rms(duh), 0.01) << "not silent";
        unload_duh(duh);
    }
}

// Every module streams the same way: stereo from its start at full volume,
// 4096-frame buffers at 44100 Hz; the renderer mixes up to 128 voices with
// its best resampling.
TEST_F(MusicTest, StreamsWithTheGameSettings)
{
    EXPECT_EQ(128, dumb_it_max_to_mix);
    EXPECT_EQ(4, dumb_resampling_quality);
    stream_starts.clear();
    ASSERT_EQ(0, music_play(snow_testdata_path("modules/bit_loader.xm").c_str()));
    ASSERT_EQ(0, music_play(snow_testdata_path("modules/reverse_it.it").c_str()));
    ASSERT_EQ(2u, stream_starts.size());
    for (const StreamStart &s : stream_starts) {
        EXPECT_EQ(2, s.channels);
        EXPECT_EQ(0, s.position);
        EXPECT_EQ(1.0f, s.volume);
        EXPECT_EQ(4096, s.buffer);
        EXPECT_EQ(44100, s.frequency);
    }
}

TEST_F(MusicTest, XmStoredUnderItNamePlays)
{
    std::string path = write_file("song.it", read_file(snow_testdata_path("modules/bit_loader.xm")));
    ASSERT_EQ(nullptr, dumb_load_it(path.c_str())) << "the IT loader refuses it";
    EXPECT_EQ(0, music_play(path.c_str()));
    music_buffer_refill();
    EXPECT_GT(music_position(), 0);
}

TEST_F(MusicTest, PlayingTheSameModuleAgainRestartsIt)
{
    std::string path = snow_testdata_path("modules/CV_TECH.MOD");
    ASSERT_EQ(0, music_play(path.c_str()));
    music_buffer_refill();
    ASSERT_GT(music_position(), 0);
    EXPECT_EQ(0, music_play(path.c_str()));
    EXPECT_EQ(0, music_position());
}

TEST_F(MusicTest, UnloadableFileReportsAndLeavesSilence)
{
    Bytes xm = read_file(snow_testdata_path("modules/bit_loader.xm"));
    struct {
        const char *name;
        Bytes bytes;
        bool create;
    } cases[] = {
        {"missing.xm", {}, false},
        {"cut_header.xm", Bytes(xm.begin(), xm.begin() + 100), true},
        {"cut_half.xm", Bytes(xm.begin(), xm.begin() + xm.size() / 2), true},
        {"zeros.mod", Bytes(4096, 0), true},
        {"empty.s3m", {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, music_play(snow_testdata_path("modules/CV_BOSS.MOD").c_str()));
        std::string path = c.create ? write_file(c.name, c.bytes) : (dir / c.name).string();
        std::string message;
        EXPECT_EQ(-1, play_capturing(path, &message));
        EXPECT_EQ("Failed to load " + path + "!\n", message);
        EXPECT_EQ(-1, music_position()) << "the earlier module was stopped";
        music_buffer_refill();
        EXPECT_EQ(0, music_stop());
    }
}

TEST_F(MusicTest, StopAndRefillWithNothingPlayingDoNothing)
{
    music_buffer_refill();
    EXPECT_EQ(0, music_stop());
    EXPECT_EQ(0, music_stop());
    EXPECT_EQ(-1, music_position());
    ASSERT_EQ(0, music_play(snow_testdata_path("modules/pattern_loop_mpt.s3m").c_str()));
    EXPECT_EQ(0, music_stop());
    EXPECT_EQ(-1, music_position());
    music_buffer_refill();
}

// The crafted files are what they claim: DUMB itself ends the process on the
// stereo compressed sample.
TEST_F(MusicTest, CraftedStereoCompressedSampleEndsDumbItself)
{
    std::string path = write_file("stereo_packed.it", make_it(plain_rows(), SAMPLE_COMPRESSED_STEREO));
    EXPECT_EXIT(dumb_load_it(path.c_str()), ::testing::ExitedWithCode(37), "");
}

TEST_F(MusicTest, ItSampleFlagsDecideWhetherTheFileIsRefused)
{
    struct {
        const char *name;
        int flags;
        int result;
    } cases[] = {
        {"mono.it", SAMPLE_PLAIN, 0},
        {"stereo.it", SAMPLE_STEREO, 0},
        {"stereo_packed.it", SAMPLE_COMPRESSED_STEREO, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = write_file(c.name, make_it(plain_rows(), c.flags));
        std::string message;
        EXPECT_EQ(c.result, play_capturing(path, &message));
        EXPECT_EQ(c.result == 0 ? "" : "Failed to load " + path + "!\n", message);
    }
}

// Set while a test watches for exit handlers run by a process other than the test's own.
std::string exit_marker;
pid_t exit_marker_owner;

void mark_foreign_exit()
{
    if (!exit_marker.empty() && getpid() != exit_marker_owner)
        std::ofstream(exit_marker) << "an exit handler ran in another process\n";
}

// The game's exit handlers (Allegro's talks to X) must not run in a process
// that loads a module on the player's behalf: the stereo compressed sample is
// caught before any loader sees it.
TEST_F(MusicTest, RefusingTheStereoCompressedSampleRunsNoExitHandler)
{
    exit_marker = (dir / "marker").string();
    exit_marker_owner = getpid();
    atexit(mark_foreign_exit);
    std::string path = write_file("stereo_packed.it", make_it(plain_rows(), SAMPLE_COMPRESSED_STEREO));
    std::string good = snow_testdata_path("modules/libxmp_test.it");
    std::string message;
    EXPECT_EQ(-1, play_capturing(path, &message));
    EXPECT_EQ(0, music_play(good.c_str()));
    EXPECT_FALSE(std::filesystem::exists(exit_marker));
    exit_marker.clear();
}

TEST_F(MusicTest, EndlessLengthScanIsRefusedWithoutFreezing)
{
    std::string control = write_file("loops.it", make_it(endless_rows(false), SAMPLE_PLAIN));
    EXPECT_EQ(0, music_play(control.c_str())) << "the same loops minus one play";

    std::string path = write_file("endless.it", make_it(endless_rows(true), SAMPLE_PLAIN));
    std::string message;
    EXPECT_EQ(-1, play_capturing(path, &message));
    EXPECT_EQ("Failed to load " + path + "!\n", message);
    EXPECT_EQ(-1, music_position());

    EXPECT_EQ(0, music_play(control.c_str())) << "the player goes on after a refusal";
}

// DUMB's XM reader leaks a buffer each time it refuses this file (found by
// the module fuzzer). The guard's child has seen it refused, so the game
// does not try it again in its own process, and leaks nothing.
TEST_F(MusicTest, AFileTheGuardSawRefusedIsNotLoadedAgainInTheGame)
{
    std::string path = snow_testdata_path("modules/spoilt_tiny.xm");
    std::string message;
    ASSERT_EQ(-1, play_capturing(path, &message)); // the first call sets up what stays
    size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(-1, play_capturing(path, &message));
    size_t after = mallinfo2().uordblks;
    EXPECT_EQ("Failed to load " + path + "!\n", message);
    EXPECT_LT(after, before + 1024) << "each refusal leaked DUMB's buffer in the game's process";
}

// DUMB's IT reader appends a note to "dupentry.txt" in the current folder
// when a row holds two events for one channel (found by the module fuzzer).
// Such a file is refused, and neither the game's folder nor the scratch
// folder the guard loads it from keeps anything.
TEST_F(MusicTest, AModuleOnWhichTheLoaderWritesANoteIsRefusedAndLeavesNoFile)
{
    std::string control = write_file("one_event.it", make_it(plain_rows(), SAMPLE_PLAIN));
    std::string path = write_file("two_events.it", make_it({{{0, 60, 0, 0}, {0, 60, 0, 0}}, {}, {}, {}}, SAMPLE_PLAIN));
    std::filesystem::path folder = dir / "game", scratch = dir / "tmp";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(scratch);
    std::filesystem::path was = std::filesystem::current_path();
    const char *tmpdir = getenv("TMPDIR");
    std::string old_tmpdir = tmpdir ? tmpdir : "";
    std::filesystem::current_path(folder);
    setenv("TMPDIR", scratch.c_str(), 1);

    EXPECT_EQ(0, music_play(control.c_str())) << "one event a row plays";
    std::string message;
    EXPECT_EQ(-1, play_capturing(path, &message));
    EXPECT_EQ("Failed to load " + path + "!\n", message);

    std::filesystem::current_path(was);
    if (tmpdir)
        setenv("TMPDIR", old_tmpdir.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a note was left in the game's folder";
    EXPECT_TRUE(std::filesystem::is_empty(scratch)) << "the guard's scratch folder was left behind";
}

// A module's verdict is kept for the run: the same bytes are not probed
// again, and a file changed in any way is, even when it keeps its size and
// is changed at once (within the file system's clock step).
TEST_F(MusicTest, ProbedFileIsProbedAgainOnlyWhenItChanges)
{
    Bytes loops = make_it(endless_rows(false), SAMPLE_PLAIN);
    Bytes endless = make_it(endless_rows(true), SAMPLE_PLAIN);
    loops.resize(endless.size(), 0); // trailing bytes: DUMB reads no further than the samples
    ASSERT_EQ(0, music_play(snow_testdata_path("modules/CV_BOSS.MOD").c_str()));
    struct {
        const char *change;
        Bytes after;
        int result;
    } cases[] = {
        {"same bytes rewritten", loops, 0},
        {"same size, endless scan", endless, -1},
        {"back to the first bytes", loops, 0},
        {"stereo compressed sample", make_it(plain_rows(), SAMPLE_COMPRESSED_STEREO), -1},
    };
    std::string path = write_file("song.it", loops);
    probes_started = 0;
    ASSERT_EQ(0, music_play(path.c_str()));
    ASSERT_EQ(0, music_play(path.c_str()));
    EXPECT_EQ(1, probes_started) << "played twice, probed once";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        write_file("song.it", c.after);
        probes_started = 0;
        std::string message;
        EXPECT_EQ(c.result, play_capturing(path, &message));
        EXPECT_EQ(c.result, play_capturing(path, &message)) << "the verdict holds for the same bytes";
        EXPECT_LE(probes_started, 1);
    }
}

// Feeds the stream, as a screen's loop does, until the module that waited
// for its verdict plays or is reported refused (or 5 s have passed); what
// the player wrote to the standard error stream meanwhile.
std::string refill_until_settled(void)
{
    ::testing::internal::CaptureStderr();
    for (int ms = 0; ms < 5000 && music_position() < 0; ms++) {
        music_buffer_refill();
        std::string said = ::testing::internal::GetCapturedStderr();
        if (!said.empty())
            return said;
        ::testing::internal::CaptureStderr();
        usleep(1000);
    }
    return ::testing::internal::GetCapturedStderr();
}

// A probe started ahead (music_probe_start) does not hold up the screen
// that plays its file: music_play returns at once, and the module starts,
// or is reported, from the screen's refills once the verdict is in, however
// the probe ends. The file is not probed a second time, and no child is
// left behind unreaped.
TEST_F(MusicTest, ProbeStartedAheadHoldsNothingUpAndItsVerdictIsKept)
{
    std::string good = write_file("good.it", make_it(plain_rows(), SAMPLE_PLAIN));
    std::string endless = write_file("endless.it", make_it(endless_rows(true), SAMPLE_PLAIN));
    struct {
        const char *name;
        const std::string &path;
        int delay_ms;
        bool crashes;
        int result;
    } cases[] = {
        {"good", good, 0, false, 0},
        {"good, slow to load", good, 300, false, 0},
        {"crashing loader", good, 0, true, -1},
        {"crashing loader, slow to crash", good, 300, true, -1},
        {"endless length scan", endless, 0, false, -1},
    };
    modguard_probe_limit(1000);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string copy =
            write_file(std::string("copy_") + std::to_string(&c - cases) + ".it", read_file(c.path));
        probes_started = 0;
        probe_child_delay_ms = c.delay_ms;
        probe_child_crashes = c.crashes;
        music_probe_start(copy.c_str());
        probe_child_delay_ms = 0;
        probe_child_crashes = false;
        EXPECT_EQ(1, probes_started);
        if (!c.delay_ms && !c.crashes) {
            usleep(100000);
            EXPECT_EQ(0, waitpid(-1, nullptr, WNOHANG)) << "the probe is held until its file is asked for";
        }
        std::string message;
        int played = play_capturing(copy, &message);
        if (c.delay_ms || c.path == endless) { // these verdicts cannot be in yet
            EXPECT_EQ(0, played) << "the screen does not wait for the verdict";
            EXPECT_EQ("", message);
            EXPECT_EQ(-1, music_position()) << "nothing plays before the verdict";
        }
        if (played == 0 && message.empty())
            message = refill_until_settled(); // a probe that crashed at once may already have answered
        EXPECT_EQ(c.result == 0 ? "" : "Failed to load " + copy + "!\n", message);
        EXPECT_EQ(c.result == 0, music_position() >= 0);
        EXPECT_EQ(-1, waitpid(-1, nullptr, WNOHANG)) << "the probe's child was reaped";
        EXPECT_EQ(c.result, play_capturing(copy, &message)) << "and its verdict kept";
        EXPECT_EQ(1, probes_started);
        music_probe_start(copy.c_str());
        EXPECT_EQ(1, probes_started) << "a file with a verdict is not probed ahead again";
    }
    modguard_probe_limit(0);
}

// The module played after a probe started ahead is the one read then,
// which its probe checks, even when the file has changed since.
TEST_F(MusicTest, ModuleReadAheadIsTheOnePlayed)
{
    std::string path = write_file("song.it", make_it(plain_rows(), SAMPLE_PLAIN));
    music_probe_start(path.c_str());
    write_file("song.it", make_it(endless_rows(true), SAMPLE_PLAIN));
    ASSERT_EQ(0, music_play(path.c_str()));
    EXPECT_EQ("", refill_until_settled());
    EXPECT_GE(music_position(), 0) << "the bytes read ahead play";
    std::string message;
    EXPECT_EQ(-1, play_capturing(path, &message)) << "the file as it is now is checked afresh";
}

// A module still waiting for its verdict is dropped by music_stop and by
// another music_play: it never starts over what the screen plays next.
TEST_F(MusicTest, ModuleWaitingForItsVerdictIsDroppedByStopOrAnotherPlay)
{
    std::string good = write_file("good.it", make_it(plain_rows(), SAMPLE_PLAIN));
    std::string other = snow_testdata_path("modules/CV_BOSS.MOD");
    for (bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "another module played");
        std::string copy = write_file(std::string("copy_") + (stopped ? "stop" : "play") + ".it", read_file(good));
        probe_child_delay_ms = 200;
        music_probe_start(copy.c_str());
        probe_child_delay_ms = 0;
        ASSERT_EQ(0, music_play(copy.c_str()));
        if (stopped)
            music_stop();
        else
            ASSERT_EQ(0, music_play(other.c_str()));
        stream_starts.clear();
        for (int ms = 0; ms < 400; ms++) {
            music_buffer_refill();
            usleep(1000);
        }
        EXPECT_TRUE(stream_starts.empty()) << "the dropped module started after all";
        EXPECT_EQ(stopped ? -1 : 0, music_position() < 0 ? -1 : 0);
        EXPECT_EQ(1, modguard_file_safe(copy.c_str())) << "its verdict was still taken";
    }
}

} // namespace

extern "C" pid_t __real_fork(void);
extern "C" pid_t __wrap_fork(void)
{
    pid_t child = __real_fork();
    if (child == 0) {
        if (probe_child_delay_ms)
            usleep(probe_child_delay_ms * 1000);
        if (probe_child_crashes)
            kill(getpid(), SIGKILL);
    } else if (child > 0) {
        probes_started++;
    }
    return child;
}

extern "C" AL_DUH_PLAYER *__real_al_start_duh(DUH *duh, int n_channels, long pos, float volume, long bufsize,
                                              int freq);
extern "C" AL_DUH_PLAYER *__wrap_al_start_duh(DUH *duh, int n_channels, long pos, float volume, long bufsize,
                                              int freq)
{
    stream_starts.push_back({n_channels, pos, volume, bufsize, freq});
    return __real_al_start_duh(duh, n_channels, pos, volume, bufsize, freq);
}
