// The art generator on bad sources: one clear line on the error stream, a
// failing exit status, and no crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace
{

struct ToolRun {
    int status;
    std::string err;
};

// Runs snow_art on a source folder, writing into a scratch folder.
ToolRun run_art(const std::string &sources)
{
    std::string scratch = testing::TempDir() + "art_tool_out";
    std::string errfile = testing::TempDir() + "art_tool_err.txt";
    std::string cmd = "mkdir -p '" + scratch + "' && '" SNOW_ART_TOOL "' '" + sources + "' '" + scratch +
                      "' 2>'" + errfile + "' >/dev/null";
    int status = system(cmd.c_str());
    std::ifstream in(errfile);
    std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

// A source folder holding the real palette and the given font text.
std::string sources_with_font(const std::string &name, const std::string &font)
{
    std::string dir = testing::TempDir() + name;
    system(("mkdir -p '" + dir + "' && cp '" SNOW_ART_SOURCES "/palette.txt' '" + dir + "/'").c_str());
    std::ofstream(dir + "/font.txt") << font;
    return dir;
}

} // namespace

TEST(ArtTool, BadSourcesEndWithOneLineAndAFailure)
{
    struct Case {
        const char *what;
        std::string folder;
        const char *expect;
    } cases[] = {
        {"missing folder", testing::TempDir() + "no_such_art", "Couldn't open"},
        {"bad glyph row", sources_with_font("art_bad_row", "height 9\nglyph A\n#x#\nend\n"), "glyph rows"},
        {"missing glyphs", sources_with_font("art_short_font", "height 9\nglyph A\n#\nend\n"), "missing"},
    };
    for (const Case &c : cases) {
        ToolRun r = run_art(c.folder);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
    }
}
