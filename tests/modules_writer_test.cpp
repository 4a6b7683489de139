// The module writer: small songs in, modules that DUMB takes out, and a clear one-line error for
// every kind of broken song source.
#include <dumb.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// The song the tests start from. FORMAT is a placeholder that each test swaps for xm or it before
// writing. The refusal cases look for exact pieces of this text, spaces and line ends included, so
// an edit here can leave a case with nothing to replace, and the writer then accepts a song the
// test expects it to refuse.
const char *tiny_song = R"(title "Tiny"
format FORMAT
speed 6
bpm 125
channels lead:64 bass:192 drums
inst lead wave=pulse duty=0.25 vol=40 env=0:0,2:64,20:40,40:0 sus=2
inst bass wave=saw vol=48
inst kick wave=kick len=0.3 decay=0.1
alias K = C4@kick
phrase walk = @4 C3 E3 G3 E3
pattern A 16
  lead: @4 C5 E5 G5 ^  # a comment after the events
  bass: $walk
  drums: [ K:4 ]x4
pattern B 16 from A
  bass: $walk+5
order A B A
restart 1
)";

std::string _dir()
{
    // Made on the first call and kept for the whole process, so the tests share one folder and
    // need file names that don't clash.
    static std::string dir;
    if (dir.empty()) {
        // mkdtemp writes the real name over the X's, so this has to be a writable array; the
        // string copies it before the array goes away.
        char tmpl[] = "/tmp/snow_modwriter_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    return dir;
}

// Replaces the first match only, and returns the text unchanged when there is none.
std::string _replace(std::string text, const std::string &from, const std::string &to)
{
    size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

struct Result {
    // The raw value from std::system, not the exit code: on Linux an exit with 1 shows up here as
    // 256. Compare it only with 0.
    int status;
    std::string errors;
};

// Writes the song source, runs the writer on it, returns its exit status and standard error.
Result _write(const std::string &source, const std::string &output)
{
    std::string song = _dir() + "/song.txt", err = _dir() + "/err.txt";
    // The temporary stream closes at the end of this statement, so the song is fully on disk
    // before the writer runs.
    std::ofstream(song) << source;
    // Without this, a module left by an earlier run at the same path would look like output of
    // this one.
    std::remove(output.c_str());
    std::string cmd =
        std::string(SNOW_MODWRITER) + " " + song + " " + output + " " + output + ".txt 2>" + err;
    int status = std::system(cmd.c_str());
    std::ifstream in(err);
    return {status, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

// A file that doesn't exist gives an empty vector, which the refusal test uses to show that no
// module was written.
std::vector<unsigned char> _bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian: 14 01 00 00 reads as 0x114, or 276. The top byte is cast first because a value of
// 0x80 or more shifted by 24 would not fit an int. The caller makes sure that at + 3 is inside the
// file.
unsigned _u32(const std::vector<unsigned char> &b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (unsigned)b[at + 3] << 24;
}

TEST(ModWriter, WritesAnXmThatDumbLoadsWithFt2sHeaderSizes)
{
    std::string out = _dir() + "/tiny.xm";
    Result r = _write(_replace(tiny_song, "FORMAT", "xm"), out);
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<unsigned char> b = _bytes(out);
    ASSERT_GT(b.size(), 400u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ");
    // The size counts from its own field at offset 60: 4 bytes for itself, 16 for eight two-byte
    // fields and 256 for the order table.
    EXPECT_EQ(_u32(b, 60), 276u);
    EXPECT_EQ(b[68], 4) << "three channels are stored as four";
    EXPECT_EQ(b[66], 1) << "restart position";
    dumb_register_stdfiles();
    DUH *duh = dumb_load_xm(out.c_str());
    ASSERT_NE(duh, nullptr);
    // Three 16-row patterns at speed 6, 125 bpm: 48 rows of 0.12 s.
    EXPECT_NEAR(duh_get_length(duh) / 65536.0, 5.76, 0.01);
    unload_duh(duh);
}

TEST(ModWriter, WritesAnItWithUncompressedMonoSamplesThatDumbLoads)
{
    std::string out = _dir() + "/tiny.it";
    Result r = _write(_replace(tiny_song, "FORMAT", "it"), out);
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<unsigned char> b = _bytes(out);
    ASSERT_GT(b.size(), 0xC0u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "IMPM");
    // Only the low byte of each 16-bit count is read, which is enough for a song this small.
    int orders = b[0x20], instruments = b[0x22], samples = b[0x24], patterns = b[0x26];
    EXPECT_EQ(orders, 4) << "three orders and the end marker";
    EXPECT_EQ(patterns, 3) << "the last pattern also plays earlier, so the loop jump gets a copy";
    ASSERT_EQ(samples, 3);
    for (int i = 0; i < samples; i++) {
        // The order list and the instrument offsets come before the sample offsets: with 4 orders
        // and 3 instruments, sample 0's entry is at 192 + 4 + 12 = 208.
        unsigned header = _u32(b, 0xC0 + orders + 4 * instruments + 4 * i);
        ASSERT_EQ(std::string(b.begin() + header, b.begin() + header + 4), "IMPS");
        EXPECT_EQ(b[header + 0x12] & 0x0C, 0) << "sample " << i << " is stereo or compressed";
    }
    dumb_register_stdfiles();
    DUH *duh = dumb_load_it(out.c_str());
    ASSERT_NE(duh, nullptr);
    EXPECT_NEAR(duh_get_length(duh) / 65536.0, 5.76, 0.01);
    unload_duh(duh);
}

TEST(ModWriter, SameSourceGivesTheSameBytes)
{
    // Two output names, so the bytes may depend on neither the path nor the moment of writing.
    std::string a = _dir() + "/a.xm", b = _dir() + "/b.xm";
    ASSERT_EQ(_write(_replace(tiny_song, "FORMAT", "xm"), a).status, 0);
    ASSERT_EQ(_write(_replace(tiny_song, "FORMAT", "xm"), b).status, 0);
    EXPECT_EQ(_bytes(a), _bytes(b));
}

// Each broken source is refused with one line naming the file's line and the fault, and no module.
TEST(ModWriter, RefusesBrokenSongsWithOneLine)
{
    const struct {
        const char *from, *to, *message;
    } cases[] = {
        {"  bass: $walk\n", "  bass: @4 C3 E3 G3\n", "fills 12 of the 16 rows"},
        {"  bass: $walk\n", "  bass: $walk C3\n", "runs past the end"},
        {"C5 E5 G5", "C5 H5 G5", "'H5' is no note"},
        {"@4 C3 E3 G3 E3", "@4 C3 E3 B7 E3", "leaves the keyboard"},
        {"$walk+5", "$stroll", "unknown phrase 'stroll'"},
        {"C4@kick", "C4@tom", "unknown instrument or no note"},
        {"restart 1", "restart 3", "restart lies beyond the order"},
        {"order A B A", "order A C A", "unknown pattern 'C'"},
        {"wave=saw", "wave=banjo", "bad value in 'wave=banjo'"},
        {"sus=2", "sus=7", "sustain point beyond the envelope"},
        {"format FORMAT", "format it", "does not match"},
    };
    for (const auto &c : cases) {
        std::string out = _dir() + "/broken.xm";
        // The case's edit goes in before FORMAT is filled. The "format it" case has by then
        // removed the placeholder, so its song still says it while the output is named .xm.
        std::string source = _replace(_replace(tiny_song, c.from, c.to), "FORMAT", "xm");
        Result r = _write(source, out);
        EXPECT_NE(r.status, 0) << c.to;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.to << ": " << r.errors;
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
        EXPECT_TRUE(_bytes(out).empty()) << c.to;
    }
}

TEST(ModWriter, MissingSongIsReported)
{
    std::string cmd = std::string(SNOW_MODWRITER) + " /nonexistent/x.song " + _dir() + "/x.xm 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}

} // namespace
