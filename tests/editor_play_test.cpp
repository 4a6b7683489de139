// The editor's test-play launch (against a stand-in game that tells what it
// was given) and its solver on small levels, through the game's real modules.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "allegro_fixture.h"
#include "edit.h"
#include "edit_play.h"
#include "level_text.h"
#include "test_play.h"

namespace
{

// A folder holding a stand-in for the game: a script that keeps its
// arguments and a copy of the map it was given, then exits with `status`.
class EditLaunch : public ::testing::Test
{
  protected:
    std::string dir;
    void SetUp() override
    {
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep runs that go on at the same time out of each
        // other's folders.
        dir = testing::TempDir() + "snow_launch_" + std::to_string(getpid()) + "_" + test->name();
        // Leftovers under the same name go first, so read() can't pick up files from an earlier
        // run; a failure here ends the set-up and skips the test body.
        ASSERT_EQ(system(("rm -rf " + dir + " && mkdir -p " + dir).c_str()), 0);
        edit_load_rows(rows_with_floor(12, 6));
        edit_set(3, 5, 'c');
    }
    void TearDown() override { system(("rm -rf " + dir).c_str()); }
    // The script writes to relative paths, so read() finds its files in `dir` only if the launch
    // made that the working folder. "$2" is the map's path because the arguments come as -map,
    // path, -warp, level.
    void stand_in_game(int status)
    {
        std::string script = dir + "/" + EDIT_GAME_PROGRAM;
        // The stream is a temporary that closes at the end of this statement, so the script is
        // completely written before it is made executable and run.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "pwd > ran_in.txt\n"
                                 "echo \"$@\" > args.txt\n"
                                 "echo \"$SNOWGAME_RECORDS\" > records.txt\n"
                                 "cp \"$2\" given.map\n"
                                 "exit "
                              << status << "\n";
        chmod(script.c_str(), 0755);
    }
    // A file that is missing reads as an empty string, so the comparison in the test fails instead
    // of the read.
    std::string read(const std::string &name)
    {
        std::ifstream in(dir + "/" + name);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(EditLaunch, TheGamePlaysTheLevelsMapInItsOwnFolder)
{
    stand_in_game(0);
    std::string message;
    // Starting from "on" shows that the "off" found in records.txt was set by the launch and not
    // merely inherited.
    setenv("SNOWGAME_RECORDS", "on", 1); // as under the launcher
    EXPECT_TRUE(edit_play_launch(dir.c_str(), 4, &message)) << message;
    unsetenv("SNOWGAME_RECORDS");
    EXPECT_NE(message.find("test-play over"), std::string::npos) << message;

    std::string args = read("args.txt");
    ASSERT_EQ(args.compare(0, 5, "-map "), 0) << args;
    // The path runs from index 5, just after "-map ", to the next space, so it must not hold a
    // space itself.
    std::string map_path = args.substr(5, args.find(' ', 5) - 5);
    EXPECT_EQ(args.substr(args.find(" -warp ")), " -warp 4\n");
    EXPECT_FALSE(std::ifstream(map_path).good()) << "the temporary map is gone afterwards";
    // The temporary folder may lie behind a symbolic link, so its path is resolved before it is
    // compared with what pwd printed.
    char real_dir[4096];
    ASSERT_TRUE(realpath(dir.c_str(), real_dir));
    EXPECT_EQ(read("ran_in.txt"), std::string(real_dir) + "\n");
    EXPECT_EQ(read("records.txt"), "off\n") << "a level tried out keeps no records";

    MAP *given = map_load((dir + "/given.map").c_str());
    MAP *edited = edit_map();
    ASSERT_TRUE(given && edited);
    EXPECT_TRUE(level_maps_equal(given, edited));
    map_destroy(&given);
    map_destroy(&edited);
}

TEST_F(EditLaunch, AFailedLaunchIsOneLineAndTheLevelStays)
{
    struct CASE {
        const char *folder; // under dir; "" for dir itself
        int status;         // of the stand-in; -1 for none there
        const char *says;
    } cases[] = {
        {"", 255, "exited with status 255"},
        {"nowhere", -1, "couldn't start"},
    };
    for (const CASE &c : cases) {
        // With -1 no script is written, and the folder "nowhere" is never created either.
        if (c.status >= 0)
            stand_in_game(c.status);
        std::string folder = dir + (c.folder[0] ? "/" : "") + c.folder;
        std::string message;
        EXPECT_FALSE(edit_play_launch(folder.c_str(), 2, &message));
        // 18 is the length of the prefix, its trailing space included.
        EXPECT_EQ(message.compare(0, 18, "test-play failed: "), 0) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
        EXPECT_EQ(edit_cell(3, 5), 'c');
    }
}

class EditSolve : public AllegroTest
{
};

TEST_F(EditSolve, AWalkableLevelIsBeatenAndItsWayGoesAcrossIt)
{
    std::vector<std::string> rows = rows_with_floor(24, 6);
    rows[5][8] = '#';                // a step to hop
    // Both floor rows are opened, so the gap has no bottom to walk on.
    rows[6][14] = rows[7][14] = '.'; // a pit to jump
    edit_load_rows(rows);
    std::vector<EDIT_PATH_POINT> path;
    std::string message;
    EXPECT_TRUE(edit_play_solve(1, 300, &path, &message)) << message;
    EXPECT_NE(message.find("beaten in"), std::string::npos) << message;
    // An empty path must stop the test here, as back() and path[0] below need a point.
    ASSERT_FALSE(path.empty());
    EXPECT_GT(path.back().x, 20 * TILESIZE);
    // y grows downwards, so the highest point of the way is the smallest y.
    int highest = path[0].y;
    for (const EDIT_PATH_POINT &p : path)
        highest = std::min(highest, p.y);
    EXPECT_LT(highest, path[0].y) << "it jumped somewhere";
}

TEST_F(EditSolve, AWallTooHighStopsItAndTheFurthestWayIsShown)
{
    std::vector<std::string> rows = rows_with_floor(24, 6);
    // Rows 0 to 5 close column 10 from the top of the map down to the floor, leaving no gap to
    // jump through.
    for (int row = 0; row < 6; row++)
        rows[row][10] = '#';
    edit_load_rows(rows);
    std::vector<EDIT_PATH_POINT> path;
    std::string message;
    EXPECT_FALSE(edit_play_solve(1, 50, &path, &message));
    EXPECT_NE(message.find("no way found"), std::string::npos) << message;
    // The solver fills the path even when it returns false.
    ASSERT_FALSE(path.empty());
    EXPECT_LT(path.back().x, 10 * TILESIZE);
    EXPECT_GT(path.back().x, 7 * TILESIZE) << "it got up to the wall";
}

} // namespace
