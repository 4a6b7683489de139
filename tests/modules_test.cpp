// The game's six modules as other players see them: DUMB's own loaders, xmp, openmpt123, and
// DUMB renders of each: sound in every second and never past full scale, a lead, harmony, bass and
// percussion of their own, and a loop that comes round without a gap or a click.
#include <dumb.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{

struct ModuleCase {
    const char *file;
    bool is_it; // loaded by dumb_load_it; the others by dumb_load_xm
    // The channel (from 1, in the song's order) that carries each part.
    int lead, harmony, bass, percussion;
};

const ModuleCase modules[] = {
    {"dolocron.xm", false, 1, 2, 3, 4}, // pulse lead, plucked arpeggio, square bass, kick and snare
    {"monster.it", true, 1, 2, 3, 4},   // square lead, organ stabs, saw bass, kick and snare
    {"intro.xm", false, 1, 2, 5, 6},    // flute, harp, triangle bass, kick and shaker
    {"breeze.xm", false, 1, 2, 3, 4},   // pulse lead, pluck, pulse bass, kick and snare
    {"terror.xm", false, 1, 2, 3, 5},   // saw lead, square pairs, saw bass, snare
    {"battle.xm", false, 1, 2, 4, 6},   // saw brass, organ pad, saw bass, snare
};

const long rate = 44100; // the game streams at 44100 Hz, stereo

std::string _module_path(const ModuleCase &m)
{
    return std::string(SNOW_GAME_DIR) + "/music/" + m.file;
}

// What the writer says it wrote: "key value" lines.
std::map<std::string, std::string> _manifest(const ModuleCase &m)
{
    std::map<std::string, std::string> fields;
    std::ifstream in(std::string(SNOW_MUSIC_MANIFEST_DIR) + "/" + m.file + ".txt");
    std::string key, value;
    while (in >> key && std::getline(in >> std::ws, value))
        fields[key] = value;
    return fields;
}

std::string _run(const std::string &command)
{
    std::string out;
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, n);
    pclose(p);
    return out;
}

// The first number after "label" in a player's report, or -1.
double _field(const std::string &report, const std::string &label)
{
    std::smatch m;
    if (std::regex_search(report, m, std::regex(label + R"([ .:]*([0-9]+))")))
        return std::stod(m[1]);
    return -1;
}

bool _mentions_trouble(const std::string &report)
{
    return std::regex_search(report,
                             std::regex(R"(\b(warn\w*|errors?|unknown|fail\w*)\b)", std::regex::icase));
}

// Never hand DUMB an IT whose sample is both stereo and compressed: its loader ends the process.
bool _it_samples_safe(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 0xC0)
        return false;
    int orders = b[0x20] | b[0x21] << 8, instruments = b[0x22] | b[0x23] << 8,
        samples = b[0x24] | b[0x25] << 8;
    size_t table = 0xC0 + orders + 4 * instruments;
    for (int i = 0; i < samples; i++) {
        size_t at = table + 4 * i;
        if (at + 4 > b.size())
            return false;
        size_t header = b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (size_t)b[at + 3] << 24;
        if (header + 0x50 > b.size() || std::string(b.begin() + header, b.begin() + header + 4) != "IMPS")
            return false;
        if ((b[header + 0x12] & 0x0C) == 0x0C)
            return false;
    }
    return true;
}

DUH *_load(const ModuleCase &m)
{
    dumb_register_stdfiles();
    dumb_resampling_quality = 4; // the game's mixing settings
    dumb_it_max_to_mix = 128;
    std::string path = _module_path(m);
    if (m.is_it && !_it_samples_safe(path))
        return nullptr;
    return m.is_it ? dumb_load_it(path.c_str()) : dumb_load_xm(path.c_str());
}

// The mix DUMB hands the game's stream, as fractions of full scale, stereo interleaved; solo
// (from 0) plays that channel alone.
std::vector<float> _render(DUH *duh, double seconds, int solo = -1)
{
    std::vector<float> out;
    DUH_SIGRENDERER *sr = duh_start_sigrenderer(duh, 0, 2, 0);
    if (!sr)
        return out;
    if (solo >= 0)
        for (int c = 0; c < 64; c++)
            dumb_it_sr_set_channel_muted(duh_get_it_sigrenderer(sr), c, c != solo);
    long frames = (long)std::lround(seconds * rate);
    sample_t **buffer = allocate_sample_buffer(2, rate);
    for (long done = 0; done < frames;) {
        long want = std::min(rate, frames - done);
        dumb_silence(buffer[0], 2 * want);
        long got = duh_sigrenderer_generate_samples(sr, 1.0f, 65536.0f / rate, want, buffer);
        for (long i = 0; i < 2 * got; i++)
            out.push_back(buffer[0][i] / 8388608.0f);
        done += got;
        if (got < want)
            break;
    }
    destroy_sample_buffer(buffer);
    duh_end_sigrenderer(sr);
    return out;
}

double _rms(const std::vector<float> &pcm, long from, long frames)
{
    double sum = 0;
    long n = 0;
    for (long i = 2 * std::max(0L, from); i < 2 * (from + frames) && i < (long)pcm.size(); i++, n++)
        sum += (double)pcm[i] * pcm[i];
    return n ? std::sqrt(sum / n) : 0;
}

// The largest jump from one sample to the next, either side, in the frames [from, from + frames).
double _largest_step(const std::vector<float> &pcm, long from, long frames)
{
    double step = 0;
    for (long f = std::max(1L, from); f < from + frames && 2 * f + 1 < (long)pcm.size(); f++)
        for (int side = 0; side < 2; side++)
            step = std::max(step, (double)std::fabs(pcm[2 * f + side] - pcm[2 * (f - 1) + side]));
    return step;
}

// How a module comes round its loop. A tracker jumps back to the restart pattern with its notes
// still sounding, so once their tails have faded the wrap plays what the restart pattern's first
// entry played, and at the wrap itself it should be no sharper than at that entry. (DUMB smooths
// the cut of a note itself, so a step at the wrap is a fault of the song or its samples.)
struct LoopReport {
    double quietest;   // the quietest 10 ms within half a second of the wrap (RMS, full scale 1)
    double wrap_step;  // the largest sample step within 5 ms of the wrap
    double entry_step; // the same at the restart pattern's first entry
    double mismatch;   // RMS of 0.5-2.5 s after the wrap less the same after the entry, against the
                       // latter
};

// pcm runs at least 3 s past the wrap. wrap and entry are the frames where the song comes round and
// where it first reached its restart pattern; the manifest gives them to a millisecond, so the comparison
// finds its own alignment.
LoopReport _loop_report(const std::vector<float> &pcm, long wrap, long entry)
{
    const long ms = rate / 1000;
    LoopReport r;
    r.quietest = 1;
    for (long at = wrap - 500 * ms; at < wrap + 500 * ms; at += 10 * ms)
        r.quietest = std::min(r.quietest, _rms(pcm, at, 10 * ms));
    r.wrap_step = _largest_step(pcm, wrap - 5 * ms, 10 * ms);
    r.entry_step = _largest_step(pcm, entry - 5 * ms, 10 * ms);
    double level = _rms(pcm, entry + 500 * ms, 2000 * ms);
    r.mismatch = 1e9;
    for (long shift = -ms; shift <= ms; shift++) {
        double sum = 0;
        for (long i = 2 * (500 * ms); i < 2 * (2500 * ms); i++) {
            double d = pcm[2 * (wrap + shift) + i] - pcm[2 * entry + i];
            sum += d * d;
        }
        r.mismatch = std::min(r.mismatch, std::sqrt(sum / (2 * 2000 * ms)) / level);
    }
    return r;
}

// What is wrong with a loop, or "" for nothing. A gap is a 10 ms stretch below -40 dBFS; a click
// is a step at the wrap a quarter larger than the song's own step into those rows; "different"
// means the wrap does not play what the restart pattern played: the song came back somewhere else,
// or a note held at the end of the song hangs on over rows that left its channel empty.
std::string _loop_faults(const LoopReport &r)
{
    std::string faults;
    if (r.quietest < 0.01)
        faults += " gap";
    if (r.wrap_step > 1.25 * r.entry_step + 0.01)
        faults += " click";
    if (r.mismatch > 0.25)
        faults += " different";
    return faults;
}

std::ostream &operator<<(std::ostream &os, const LoopReport &r)
{
    return os << "quietest 10 ms " << 20 * std::log10(r.quietest) << " dBFS, step at the wrap " << r.wrap_step
              << " against " << r.entry_step << " at the first entry, mismatch " << r.mismatch;
}

void PrintTo(const ModuleCase &m, std::ostream *os)
{
    *os << m.file;
}

class ModuleTest : public ::testing::TestWithParam<ModuleCase>
{
};

std::string _case_name(const ::testing::TestParamInfo<ModuleCase> &info)
{
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
}

// DUMB's loader of the module's own format takes it, and its length is the writer's, 45 s or more.
TEST_P(ModuleTest, DumbLoadsItWithItsOwnFormatsLoader)
{
    std::map<std::string, std::string> manifest = _manifest(GetParam());
    ASSERT_FALSE(manifest.empty()) << "no manifest for " << GetParam().file;
    if (GetParam().is_it) {
        ASSERT_TRUE(_it_samples_safe(_module_path(GetParam()))) << "a sample is stereo and compressed";
    }
    DUH *duh = _load(GetParam());
    ASSERT_NE(duh, nullptr) << GetParam().file;
    double seconds = duh_get_length(duh) / 65536.0;
    unload_duh(duh);
    EXPECT_NEAR(seconds, std::stod(manifest["seconds"]), 0.05);
    EXPECT_GE(seconds, 45.0);
}

// openmpt123 and xmp read the module cleanly and agree with the writer. xmp counts one pattern
// more in an XM (it adds a blank one) and one order more in an IT (it keeps the end marker).
// openmpt123 reports no trouble even for a cut-off file, but then counts fewer samples: each
// instrument of ours has exactly one.
TEST_P(ModuleTest, OtherPlayersReadWhatTheWriterWrote)
{
    std::map<std::string, std::string> manifest = _manifest(GetParam());
    ASSERT_FALSE(manifest.empty());
    int channels = std::stoi(manifest["channels"]), patterns = std::stoi(manifest["patterns"]);
    int orders = std::stoi(manifest["orders"]), instruments = std::stoi(manifest["instruments"]);
    double seconds = std::stod(manifest["seconds"]);

    std::string mpt = _run("openmpt123 --info '" + _module_path(GetParam()) + "'");
    EXPECT_FALSE(_mentions_trouble(mpt)) << mpt;
    EXPECT_EQ(_field(mpt, "Channels"), channels) << mpt;
    EXPECT_EQ(_field(mpt, "Patterns"), patterns) << mpt;
    EXPECT_EQ(_field(mpt, "Orders"), orders) << mpt;
    EXPECT_EQ(_field(mpt, "Instruments"), instruments) << mpt;
    EXPECT_EQ(_field(mpt, "Samples"), instruments) << mpt;
    std::smatch d;
    ASSERT_TRUE(std::regex_search(mpt, d, std::regex(R"(Duration\.*: (\d+):(\d+\.\d+))"))) << mpt;
    EXPECT_NEAR(std::stoi(d[1]) * 60 + std::stod(d[2]), seconds, 0.05);

    std::string xmp = _run("xmp --load-only '" + _module_path(GetParam()) + "'");
    EXPECT_FALSE(_mentions_trouble(xmp)) << xmp;
    EXPECT_EQ(_field(xmp, "Channels"), channels) << xmp;
    EXPECT_EQ(_field(xmp, "Patterns"), patterns + (GetParam().is_it ? 0 : 1)) << xmp;
    EXPECT_EQ(_field(xmp, "Module length"), orders + (GetParam().is_it ? 1 : 0)) << xmp;
    EXPECT_EQ(_field(xmp, "Instruments"), instruments) << xmp;
    EXPECT_EQ(_field(xmp, "Samples"), instruments) << xmp;
    ASSERT_TRUE(std::regex_search(xmp, d, std::regex(R"(Duration\s*: (\d+)min(\d+)s)"))) << xmp;
    EXPECT_NEAR(std::stoi(d[1]) * 60 + std::stoi(d[2]), seconds, 1.0);
}

// The game plays modules through DUMB at 44100 Hz, stereo, 16-bit, volume 1.0. duh_render makes
// that output from duh_sigrenderer_generate_samples' 24-bit mix, shifted down by 8 bits and clamped,
// and the clamp would hide clipping: so the mix itself is rendered here, at the same rate and
// volume, and its peak must stay below the value that would round to 32768. Sound is
// required in every second of the first 45, and on past the loop point, so a silent gap where the
// song wraps around fails too.
TEST_P(ModuleTest, RendersWithSoundInEverySecondAndNoClipping)
{
    std::map<std::string, std::string> manifest = _manifest(GetParam());
    ASSERT_FALSE(manifest.empty());
    DUH *duh = _load(GetParam());
    ASSERT_NE(duh, nullptr);
    int seconds = (int)std::max(45.0, std::ceil(std::stod(manifest["seconds"])) + 4);
    DUH_SIGRENDERER *sr = duh_start_sigrenderer(duh, 0, 2, 0);
    ASSERT_NE(sr, nullptr);
    sample_t **buffer = allocate_sample_buffer(2, rate);
    const sample_t clip_at = 0x7fff80; // (s + 0x80) >> 8 reaches 32768 from here on
    sample_t peak = 0;
    std::vector<double> quiet_seconds;
    for (int s = 0; s < seconds; s++) {
        dumb_silence(buffer[0], 2 * rate);
        long got = duh_sigrenderer_generate_samples(sr, 1.0f, 65536.0f / rate, rate, buffer);
        ASSERT_EQ(got, rate) << "the render stopped at second " << s;
        double sum = 0;
        for (long i = 0; i < 2 * rate; i++) {
            sample_t v = buffer[0][i];
            peak = std::max(peak, v < 0 ? -v : v);
            double x = v / 8388608.0;
            sum += x * x;
        }
        double rms = std::sqrt(sum / (2 * rate));
        if (rms < 0.01) // -40 dBFS: quieter than this is no music
            quiet_seconds.push_back(s);
    }
    destroy_sample_buffer(buffer);
    duh_end_sigrenderer(sr);
    unload_duh(duh);
    EXPECT_TRUE(quiet_seconds.empty()) << "first quiet second: " << quiet_seconds[0];
    EXPECT_LT(peak, clip_at) << "peak " << peak / 8388608.0 << " of full scale";
}

// Each of lead, harmony, bass and percussion has a channel of its own that sounds through most of
// the first 45 s. Played alone, the bass crosses zero least often (it sits lowest, under 200 Hz)
// and the percussion most (noise: no tune instrument of ours crosses 3000 times a second).
TEST_P(ModuleTest, LeadHarmonyBassAndPercussionEachSoundOnTheirOwnChannel)
{
    std::map<std::string, std::string> manifest = _manifest(GetParam());
    ASSERT_FALSE(manifest.empty());
    EXPECT_GE(std::stoi(manifest["channels"]), 4);
    DUH *duh = _load(GetParam());
    ASSERT_NE(duh, nullptr);
    const struct {
        const char *part;
        int channel;
    } parts[] = {{"lead", GetParam().lead},
                 {"harmony", GetParam().harmony},
                 {"bass", GetParam().bass},
                 {"percussion", GetParam().percussion}};
    std::map<std::string, double> crossings; // per second, of the channel alone
    for (const auto &p : parts) {
        std::vector<float> pcm = _render(duh, 45, p.channel - 1);
        ASSERT_EQ((long)pcm.size(), 2 * 45 * rate) << p.part;
        int sounding = 0;
        for (int s = 0; s < 45; s++)
            sounding += _rms(pcm, s * rate, rate) > 0.00316; // -50 dBFS
        long zero = 0;
        for (size_t f = 1; f < pcm.size() / 2; f++)
            zero += (pcm[2 * f] + pcm[2 * f + 1] < 0) != (pcm[2 * f - 2] + pcm[2 * f - 1] < 0);
        crossings[p.part] = zero / 45.0;
        EXPECT_GE(sounding, 30) << p.part << " on channel " << p.channel;
    }
    unload_duh(duh);
    EXPECT_LT(crossings["bass"], 400) << "the bass sits too high";
    EXPECT_LT(crossings["bass"], crossings["lead"] / 2) << "the bass is not under the lead";
    EXPECT_LT(crossings["bass"], crossings["harmony"]) << "the bass is not under the harmony";
    EXPECT_GT(crossings["percussion"], 3000) << "the percussion channel plays a tune";
}

// The song comes round its loop with no gap, no click, and plays what its restart pattern played.
TEST_P(ModuleTest, LoopsWithoutGapOrClick)
{
    std::map<std::string, std::string> manifest = _manifest(GetParam());
    ASSERT_FALSE(manifest.empty());
    DUH *duh = _load(GetParam());
    ASSERT_NE(duh, nullptr);
    double seconds = std::stod(manifest["seconds"]), loop_seconds = std::stod(manifest["loop_seconds"]);
    LoopReport r = _loop_report(_render(duh, seconds + 3), std::lround(seconds * rate),
                                std::lround((seconds - loop_seconds) * rate));
    unload_duh(duh);
    EXPECT_EQ(_loop_faults(r), "") << r;
}

INSTANTIATE_TEST_SUITE_P(Music, ModuleTest, ::testing::ValuesIn(modules), _case_name);

// The loop check is no formality: small songs with each fault are caught, and so is a step put
// into a clean song's render at its wrap.
TEST(ModuleLoop, CatchesAGapAClickAWrongPlaceAndAHangingNote)
{
    // Three patterns of 16 rows, 0.12 s each; the song loops back to A after 48 rows, 5.76 s.
    const char *base = R"(title "Loop"
format xm
speed 6
bpm 125
channels tone drums hold
inst tone wave=square vol=48 harm=20
inst kick wave=kick vol=24 len=0.3 decay=0.1
inst hold wave=triangle vol=40 env=0:64,4:48,5:48,8:0 sus=2
alias K = C4@kick
pattern I 16
  tone: .:16
  drums: [ K:2 ]x8
pattern A 16
  tone: @4 C4 E4 G4 E4
  drums: [ K:2 ]x8
pattern B 16 from A
  tone: TAIL
  drums: DRUMS
  hold: HOLD
order I A B
restart 1
)";
    const struct {
        const char *fault, *tail, *drums, *hold;
        double restart; // where the check is told the restart pattern begins; A is at 1.92 s
        double click;   // a step put into the render at the wrap, dying away within milliseconds
    } cases[] = {
        {"", "@4 G4 E4 C4 E4", "[ K:2 ]x8", "@4 . . C5 ^", 1.92, 0},
        // Everything stops halfway through the last pattern: a second of nothing at the wrap.
        {" gap", "@4 C4 ^ . .", "[ K:2 ]x4 .:8", ".:16", 1.92, 0},
        {" click", "@4 G4 E4 C4 E4", "[ K:2 ]x8", ".:16", 1.92, 0.2},
        // The song comes back to A, not to B as the check is told.
        {" different", "@4 G4 E4 C4 E4", "[ K:2 ]x8", ".:16", 3.84, 0},
        // The last note of the held line is never let go, so it drones on through A.
        {" different", "@4 G4 E4 C4 E4", "[ K:2 ]x8", "@4 . . . C5", 1.92, 0},
    };
    std::string dir = "/tmp/snow_modloop_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    for (const auto &c : cases) {
        std::string song = std::regex_replace(base, std::regex("TAIL"), c.tail);
        song = std::regex_replace(song, std::regex("DRUMS"), c.drums);
        song = std::regex_replace(song, std::regex("HOLD"), c.hold);
        std::ofstream(dir + "/loop.song") << song;
        std::string xm = dir + "/loop.xm";
        std::remove(xm.c_str());
        ASSERT_EQ(std::system((std::string(SNOW_MODWRITER) + " " + dir + "/loop.song " + xm).c_str()), 0)
            << c.fault;
        dumb_register_stdfiles();
        DUH *duh = dumb_load_xm(xm.c_str());
        ASSERT_NE(duh, nullptr) << c.fault;
        std::vector<float> pcm = _render(duh, 5.76 + 3);
        unload_duh(duh);
        long wrap = std::lround(5.76 * rate);
        for (long f = wrap; 2 * f + 1 < (long)pcm.size(); f++)
            for (int side = 0; side < 2; side++)
                pcm[2 * f + side] += c.click * std::exp(-(f - wrap) / (rate / 1000.0));
        LoopReport r = _loop_report(pcm, wrap, std::lround(c.restart * rate));
        EXPECT_EQ(_loop_faults(r), c.fault) << c.fault << ": " << r;
    }
    std::system(("rm -rf " + dir).c_str());
}

} // namespace
