// The game's six modules as other players see them: DUMB's own loaders, xmp, openmpt123, and a
// DUMB render of each that must sound in every second and never pass full scale.
#include <dumb.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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
};

const ModuleCase modules[] = {
    {"dolocron.xm", false}, {"monster.it", true}, {"intro.xm", false},
    {"breeze.xm", false},   {"terror.xm", false}, {"battle.xm", false},
};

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
TEST_P(ModuleTest, OtherPlayersReadWhatTheWriterWrote)
{
    std::map<std::string, std::string> manifest = _manifest(GetParam());
    ASSERT_FALSE(manifest.empty());
    int channels = std::stoi(manifest["channels"]), patterns = std::stoi(manifest["patterns"]);
    int orders = std::stoi(manifest["orders"]);
    double seconds = std::stod(manifest["seconds"]);

    std::string mpt = _run("openmpt123 --info '" + _module_path(GetParam()) + "'");
    EXPECT_FALSE(_mentions_trouble(mpt)) << mpt;
    EXPECT_EQ(_field(mpt, "Channels"), channels) << mpt;
    EXPECT_EQ(_field(mpt, "Patterns"), patterns) << mpt;
    EXPECT_EQ(_field(mpt, "Orders"), orders) << mpt;
    std::smatch d;
    ASSERT_TRUE(std::regex_search(mpt, d, std::regex(R"(Duration\.*: (\d+):(\d+\.\d+))"))) << mpt;
    EXPECT_NEAR(std::stoi(d[1]) * 60 + std::stod(d[2]), seconds, 0.05);

    std::string xmp = _run("xmp --load-only '" + _module_path(GetParam()) + "'");
    EXPECT_FALSE(_mentions_trouble(xmp)) << xmp;
    EXPECT_EQ(_field(xmp, "Channels"), channels) << xmp;
    EXPECT_EQ(_field(xmp, "Patterns"), patterns + (GetParam().is_it ? 0 : 1)) << xmp;
    EXPECT_EQ(_field(xmp, "Module length"), orders + (GetParam().is_it ? 1 : 0)) << xmp;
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
    const long rate = 44100;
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

INSTANTIATE_TEST_SUITE_P(Music, ModuleTest, ::testing::ValuesIn(modules), _case_name);

} // namespace
