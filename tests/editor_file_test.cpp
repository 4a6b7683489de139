// The editor's files: opening texts and maps, saving both beside each other,
// and leaving alone what is not a level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "edit.h"
#include "edit_file.h"
#include "level_text.h"

namespace
{

// The comments stand before row 0 and between rows 4 and 5, so a save that moved or dropped either
// would show.
const std::string level_source = "; A test level, columns 0..5.\n"
                                 "......\n......\n......\n......\n......\n"
                                 "; the floor:\n"
                                 ".a....\n######\n######\n";

// A folder of this test alone, even while other build dirs run the same tests.
class EditFile : public ::testing::Test
{
  protected:
    std::string dir;
    void SetUp() override
    {
        // The process id and the test name together make the folder's name. Anything left there by
        // an earlier run with the same id is removed first.
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        dir = testing::TempDir() + "snow_editor_" + std::to_string(getpid()) + "_" + test->name();
        ASSERT_EQ(system(("rm -rf " + dir + " && mkdir -p " + dir).c_str()), 0);
    }
    void TearDown() override { system(("rm -rf " + dir).c_str()); }
    std::string path(const std::string &name) const { return dir + "/" + name; }
};

// Binary mode and the unformatted iterators keep each byte, line ends included. A file that can't
// be opened reads as "".
std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const std::string &path, const std::string &text)
{
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read at once.
    std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string &path)
{
    return std::ifstream(path).good();
}

// The map file's level as text, through the game's own map_load.
std::string map_as_text(const std::string &path)
{
    // The results in brackets are not level text, so a map that fails to load or prints with
    // warnings fails the comparison in the calling test.
    MAP *map = map_load(path.c_str());
    if (!map)
        return "(no map)";
    std::vector<std::string> warnings;
    std::string text = level_print(map, &warnings);
    map_destroy(&map);
    return warnings.empty() ? text : "(warnings)";
}

TEST_F(EditFile, SavesTheTextWithItsCommentsAndTheMapBesideIt)
{
    write_text(path("level2.txt"), level_source);
    std::string message;
    ASSERT_TRUE(edit_file_open(path("level2.txt").c_str(), &message)) << message;
    // The map's path is known from opening the text, before any map exists.
    EXPECT_EQ(edit_file_map_path(), path("level2.map"));
    edit_set(0, 0, 'b');
    edit_widen(1);
    ASSERT_TRUE(edit_file_save(&message)) << message;
    // A successful save also marks the level as saved.
    EXPECT_FALSE(edit_modified());

    EXPECT_EQ(read_text(path("level2.txt")), "; A test level, columns 0..5.\n"
                                             "b......\n.......\n.......\n.......\n.......\n"
                                             "; the floor:\n"
                                             ".a.....\n######.\n######.\n");
    EXPECT_EQ(map_as_text(path("level2.map")),
              "b......\n.......\n.......\n.......\n.......\n.a.....\n######.\n######.\n");
    // No temporary file may stay beside either of the two saved files.
    EXPECT_FALSE(exists(path("level2.txt.tmp")));
    EXPECT_FALSE(exists(path("level2.map.tmp")));
}

TEST_F(EditFile, AMapOpensAsItsTextAndSavesBackToItself)
{
    write_text(path("source.txt"), level_source);
    // The map comes from the level compiler program and not from the editor, so opening it doesn't
    // depend on the editor's own saving.
    ASSERT_EQ(system(("cd " + dir + " && " SNOW_LEVEL_COMPILE " source.txt edited.map").c_str()), 0);
    std::string message;
    ASSERT_TRUE(edit_file_open(path("edited.map").c_str(), &message)) << message;
    EXPECT_EQ(edit_cell(1, 5), 'a');
    // A level opened from a map has no text path, and so the save below must write the map alone
    // and create no edited.txt.
    EXPECT_EQ(edit_file_text_path(), "");
    edit_set(1, 5, 'c');
    ASSERT_TRUE(edit_file_save(&message)) << message;
    EXPECT_EQ(map_as_text(path("edited.map")),
              "......\n......\n......\n......\n......\n.c....\n######\n######\n");
    EXPECT_FALSE(exists(path("edited.txt")));
}

TEST_F(EditFile, ANewFileStartsALevelWithAFloor)
{
    std::string message;
    // A text file that doesn't exist opens as a new level, while a missing map is an error in the
    // test below.
    ASSERT_TRUE(edit_file_open(path("new.txt").c_str(), &message));
    EXPECT_EQ(edit_width(), EDIT_NEW_WIDTH);
    EXPECT_EQ(edit_rows()[6], std::string(EDIT_NEW_WIDTH, '#'));
    EXPECT_EQ(edit_rows()[5], std::string(EDIT_NEW_WIDTH, '.'));
    ASSERT_TRUE(edit_file_save(&message)) << message;
    EXPECT_TRUE(exists(path("new.txt")));
    // A new level has no comments, so its text file must equal the plain rows printed from its
    // map.
    EXPECT_EQ(map_as_text(path("new.map")), read_text(path("new.txt")));
}

TEST_F(EditFile, WhatIsNotALevelIsNotOpened)
{
    // The level parser and map_load say why on stderr themselves.
    struct CASE {
        const char *name;
        std::string content;
    } cases[] = {
        {"short.txt", "......\n......\n"},
        {"letters.txt", std::string(8 * 7, 'x')},
        {"garbage.map", "not a map at all"},
        {"empty.map", ""},
    };
    // This level is one column wide and unlike the ones in the files, so a failed open that
    // replaced it would show at the end.
    edit_load_rows(std::vector<std::string>(8, "#"));
    for (const CASE &c : cases) {
        write_text(path(c.name), c.content);
        std::string message;
        EXPECT_FALSE(edit_file_open(path(c.name).c_str(), &message)) << c.name;
        // `message` is new in each round and must stay empty here; the missing map below is the
        // case that fills it.
        EXPECT_EQ(message, "") << c.name;
    }
    std::string message;
    EXPECT_FALSE(edit_file_open(path("missing.map").c_str(), &message));
    EXPECT_NE(message.find("no map"), std::string::npos) << message;
    EXPECT_EQ(edit_rows(), std::vector<std::string>(8, "#")) << "the level before stays";
}

TEST_F(EditFile, AMapTheTextCannotShowIsNotOpened)
{
    MAP *map = map_create(4);
    // A column's tiles are bits of one byte, a bit for each of its 8 rows, so 0xff fills the
    // column. The text has one character for a cell and can't show '#' and a power-up in the same
    // place.
    map->tiles[2] = 0xff;                    // column 2 solid
    map->powerups[0] = {2, 3, 1, {0, 0}, 0}; // a power-up inside it
    map_save(map, path("odd.map").c_str());
    map_destroy(&map);
    std::string message;
    EXPECT_FALSE(edit_file_open(path("odd.map").c_str(), &message));
    EXPECT_NE(message.find("solid cell"), std::string::npos) << message;
}

TEST_F(EditFile, AFileInTheWayThatIsNoLevelIsNotOverwritten)
{
    struct CASE {
        const char *in_the_way;
        const char *content;
    } cases[] = {
        {"mine.map", "my notes, not a map"},
        {"mine.txt", "my notes, not a level"},
    };
    for (const CASE &c : cases) {
        // Each round starts from a good text, because the second case overwrites this file with
        // notes.
        write_text(path("mine.txt"), level_source);
        std::string message;
        ASSERT_TRUE(edit_file_open(path("mine.txt").c_str(), &message));
        // The first round leaves its notes in mine.map, which would stop the second round's save
        // before mine.txt was tested. In the first round there is nothing to remove, and the
        // result is ignored.
        unlink(path("mine.map").c_str());
        edit_set(0, 0, '#');
        // The notes are written after the opening, so the save has to look at what is on the disk
        // now.
        write_text(path(c.in_the_way), c.content);
        EXPECT_FALSE(edit_file_save(&message)) << c.in_the_way;
        EXPECT_NE(message.find("not overwritten"), std::string::npos) << message;
        EXPECT_EQ(read_text(path(c.in_the_way)), c.content);
        // A refused save must not mark the level as saved, or the edit would seem to be stored.
        EXPECT_TRUE(edit_modified());
    }
}

TEST_F(EditFile, AFolderThatCannotBeWrittenLosesNothing)
{
    std::string message;
    // Opening succeeds though the folder doesn't exist, since a missing text file is a new level;
    // the failure comes only with the save.
    ASSERT_TRUE(edit_file_open(path("missing/level1.txt").c_str(), &message));
    edit_set(0, 0, '#');
    EXPECT_FALSE(edit_file_save(&message));
    EXPECT_NE(message.find("couldn't write"), std::string::npos) << message;
    EXPECT_TRUE(edit_modified());
}

TEST(EditFileSlot, TheFileNameNamesTheLevel)
{
    // The number may have several digits and other characters around it, as in "mylevel2b.txt".
    // Slot 0 stands for a name that gives no number, even in a folder called "level".
    struct CASE {
        const char *path;
        int slot;
    } cases[] = {
        {"level3.txt", 3},     {"assets/levels/level12.map", 12},
        {"mylevel2b.txt", 2},  {"jump.txt", 0},
        {"level/jump.txt", 0}, {"level.txt", 0},
    };
    for (const CASE &c : cases)
        EXPECT_EQ(edit_file_slot_guess(c.path), c.slot) << c.path;
}

} // namespace
