// Screenshots: the folder they go to, their numbers, and that a file
// already there is never replaced; the PNG read back is the picture at scale.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "allegro_fixture.h"
#include "safefile.h"
#include "screenshot.h"

namespace
{

// Runs the screenshot code against real files in a scratch folder made afresh for each test. SetUp
// starts Allegro before a bitmap is made, and TearDown puts back PATH and HOME, which the tests
// change for the whole process. The helpers put a shell script in the place of xdg-user-dir and
// turn a save into one string, either the path or the reason, that a test can compare. The last
// test decodes the saved PNG with libpng and checks it pixel by pixel against the bitmap.
class Screenshot : public ::testing::Test
{
  protected:
    std::string folder; // scratch, removed after each test
    // getenv gives null for a variable that is not set, and a std::string must not be made from
    // null, so that case is kept as an empty string.
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    std::string saved_home = getenv("HOME") ? getenv("HOME") : "";

    void SetUp() override
    {
        snow_test_start_allegro();
        // An array rather than a pointer to a literal, because mkdtemp writes the name it made
        // over the six X's.
        char name[] = "/tmp/snow-shot-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        // PATH goes back before the rm below: the shell finds rm through it, and a test may have
        // left it naming a folder that does not exist.
        setenv("PATH", saved_path.c_str(), 1);
        setenv("HOME", saved_home.c_str(), 1);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    void write(const std::string &path, const std::string &text) const { std::ofstream(path) << text; }

    std::string read(const std::string &path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // An xdg-user-dir of the test's that runs body, alone on PATH.
    void stand_in_tool(const std::string &body) const
    {
        std::string bin = folder + "/bin";
        // On a later call in the same test the folder is already there and mkdir merely fails; the
        // script is overwritten with the new body.
        mkdir(bin.c_str(), 0755);
        write(bin + "/xdg-user-dir", "#!/bin/sh\n" + body + "\n");
        chmod((bin + "/xdg-user-dir").c_str(), 0755);
        setenv("PATH", (bin + ":/bin:/usr/bin").c_str(), 1);
    }

    // The saved file's next name, or the reason it was not saved.
    std::string save(BITMAP *picture, int scale, const std::string &where) const
    {
        std::string path, reason;
        return screenshot_save(picture, scale, where, &path, &reason) ? path : "not saved: " + reason;
    }
};

TEST_F(Screenshot, GoesToThePicturesFolderWhenThePlayerHasOne)
{
    setenv("HOME", "/home/player", 1);
    struct Case {
        const char *tool; // the stand-in's body; null: no such tool
        const char *folder;
    } cases[] = {
        {nullptr, "screenshots"},
        {"echo /home/player/Pictures", "/home/player/Pictures/snowgame"},
        {"echo /home/player/", "screenshots"}, // xdg-user-dir's answer when no pictures folder is set
        {"echo /home/player", "screenshots"},
        {"echo Pictures", "screenshots"}, // not a folder of its own
        {"echo /home/player/Pictures; exit 1", "screenshots"},
        {"true", "screenshots"},
    };
    for (const Case &c : cases) {
        if (c.tool)
            stand_in_tool(c.tool);
        else
            setenv("PATH", (folder + "/nothing").c_str(), 1);
        EXPECT_EQ(screenshot_folder(), c.folder) << (c.tool ? c.tool : "no xdg-user-dir");
    }
}

TEST_F(Screenshot, NumbersAfterTheHighestAndNeverReplaces)
{
    BITMAP *picture = create_bitmap(BUFFER_W, BUFFER_H);
    clear_to_color(picture, makecol(10, 200, 30));
    std::string shots = folder + "/pictures/snowgame"; // neither folder there yet
    EXPECT_EQ(save(picture, 2, shots), shots + "/snowgame-0001.png");
    EXPECT_EQ(save(picture, 2, shots), shots + "/snowgame-0002.png");

    write(shots + "/snowgame-0041.png", "the player's own");
    write(shots + "/snowgame-x.png", "not a number");
    write(shots + "/snowgame-9999999.png", "out of range");
    // The highest number in use counts, not the first gap: 3 to 40 are free, but 41 is taken, so
    // the next is 42. The names with x and 9999999 do not count.
    EXPECT_EQ(save(picture, 2, shots), shots + "/snowgame-0042.png");
    EXPECT_EQ(read(shots + "/snowgame-0041.png"), "the player's own");

    write(folder + "/in-the-way", "a file");
    std::string refused = save(picture, 2, folder + "/in-the-way/snowgame");
    // rfind from position 0 can only match at the start, so this checks how the message begins and
    // leaves the rest of it open.
    EXPECT_EQ(refused.rfind("not saved: couldn't make the folder '" + folder + "/in-the-way/snowgame'", 0),
              0u)
        << refused;
    EXPECT_EQ(read(folder + "/in-the-way"), "a file");
    destroy_bitmap(picture);
}

TEST_F(Screenshot, ANewFileTakesNoNameInUse)
{
    std::string path = folder + "/snowgame-0001.png";
    write(path, "the player's own");
    SAFE_FILE file;
    std::string reason;
    // Beginning succeeds although the name is taken; the clash is found only at the commit.
    ASSERT_TRUE(safefile_begin(&file, path.c_str(), &reason)) << reason;
    fputs("a new picture", file.out);
    EXPECT_FALSE(safefile_commit_new(&file, &reason));
    EXPECT_NE(reason.find("File exists"), std::string::npos) << reason;
    EXPECT_EQ(read(path), "the player's own");
    std::string left = folder; // nothing of the try left beside it
    // ls must print exactly this one name; a second file beside it would make the comparison fail.
    EXPECT_EQ(std::system(("test \"$(ls '" + left + "')\" = snowgame-0001.png").c_str()), 0);
}

TEST_F(Screenshot, ThePngIsThePictureAtScale)
{
    BITMAP *picture = create_bitmap(BUFFER_W, BUFFER_H);
    clear_to_color(picture, makecol(0, 0, 0));
    putpixel(picture, 0, 0, makecol(255, 255, 255));
    putpixel(picture, 319, 239, makecol(248, 4, 0));
    rectfill(picture, 100, 50, 101, 51, makecol(0, 252, 248));
    for (int scale : {2, 3}) {
        std::string path = save(picture, scale, folder + "/s" + std::to_string(scale));
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
        // Set after the header is read, because that call fills in the file's own format. RGB
        // gives three bytes a pixel, and PNG_IMAGE_SIZE below depends on it.
        image.format = PNG_FORMAT_RGB;
        std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
        ASSERT_EQ(image.width, 320u * scale);
        ASSERT_EQ(image.height, 240u * scale);
        int wrong = 0;
        for (unsigned y = 0; y < image.height; y++)
            for (unsigned x = 0; x < image.width; x++) {
                // Whole-number division maps each block of the PNG to one pixel: at scale 3,
                // columns 3, 4 and 5 all read the picture's column 1.
                int colour = getpixel(picture, x / scale, y / scale);
                const png_byte *p = &rgb[(y * image.width + x) * 3];
                // Compared with the colour the bitmap holds, not the numbers given to makecol, as
                // a lower colour depth may round those. A pixel counts once however many channels
                // differ.
                wrong += p[0] != getr(colour) || p[1] != getg(colour) || p[2] != getb(colour);
            }
        EXPECT_EQ(wrong, 0) << "pixels of the PNG at scale " << scale << " that are not the picture's";
    }
    destroy_bitmap(picture);
}

} // namespace
