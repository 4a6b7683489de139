// The editor's files: opening texts and maps, saving both beside each other,
// and leaving alone what is not a level; a level pack's table written back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "edit.h"
#include "edit_file.h"
#include "edit_pack.h"
#include "enemy.h"
#include "level_text.h"
#include "levels.h"
#include "pack.h"

namespace
{

// Drives the editor's file and pack functions as the editor would, then reads the results back
// from disk, often through the game's own loaders. The open level and the open pack are state of
// the whole program, not objects, so a test opens one, changes it, saves it, and looks at the
// files, the message and the modified flag. With a pack the order is edit_pack_open,
// edit_pack_choose to get a level's file name, then edit_file_open on that name. The table tests
// instead work on text in memory with pack_parse and edit_pack_rewrite.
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
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        // The process number keeps two runs of the same test apart, and the test's name keeps the
        // tests of one run apart.
        dir = testing::TempDir() + "snow_editor_" + std::to_string(getpid()) + "_" + test->name();
        // Removed first, since an earlier run with the same process number may have left files
        // that would change what a test finds.
        ASSERT_EQ(system(("rm -rf " + dir + " && mkdir -p " + dir).c_str()), 0);
    }
    void TearDown() override { system(("rm -rf " + dir).c_str()); }
    std::string path(const std::string &name) const { return dir + "/" + name; }
};

// A file that cannot be opened reads as an empty string, so a test that must tell missing from
// empty asks exists as well.
std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held and follows a link to its target. The folder must be there already.
void write_text(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Opening follows links, so a link that leads nowhere counts as not there.
bool exists(const std::string &path)
{
    return std::ifstream(path).good();
}

// The map file's level as text, through the game's own map_load.
std::string map_as_text(const std::string &path)
{
    MAP *map = map_load(path.c_str());
    if (!map)
        return "(no map)";
    std::vector<std::string> warnings;
    std::string text = level_print(map, &warnings);
    map_destroy(&map);
    // Neither bracketed answer can equal a level's rows, so a comparison with the expected text
    // fails and shows which of the two happened. The map is freed before either the text or the
    // warning is returned.
    return warnings.empty() ? text : "(warnings)";
}

TEST_F(EditFile, SavesTheTextWithItsCommentsAndTheMapBesideIt)
{
    write_text(path("level2.txt"), level_source);
    std::string message;
    ASSERT_TRUE(edit_file_open(path("level2.txt").c_str(), &message)) << message;
    EXPECT_EQ(edit_file_map_path(), path("level2.map"));
    edit_set(0, 0, 'b');
    // Adds one column at the right of all eight rows, the floor's too: "######" becomes "######."
    // and not seven solid cells.
    edit_widen(1);
    ASSERT_TRUE(edit_file_save(&message)) << message;
    EXPECT_FALSE(edit_modified());

    // The comment lines stay where they were and word for word, even the one that still says
    // columns 0..5 for a level now seven wide.
    EXPECT_EQ(read_text(path("level2.txt")), "; A test level, columns 0..5.\n"
                                             "b......\n.......\n.......\n.......\n.......\n"
                                             "; the floor:\n"
                                             ".a.....\n######.\n######.\n");
    // The same rows without the comments, which a map does not hold.
    EXPECT_EQ(map_as_text(path("level2.map")),
              "b......\n.......\n.......\n.......\n.......\n.a.....\n######.\n######.\n");
    // The temporary names beside both files must be gone once the save is done.
    EXPECT_FALSE(exists(path("level2.txt.tmp")));
    EXPECT_FALSE(exists(path("level2.map.tmp")));
}

TEST_F(EditFile, AMapOpensAsItsTextAndSavesBackToItself)
{
    write_text(path("source.txt"), level_source);
    // The map is made by the level compiler from the same text, so the test starts from a map with
    // no text of its own name beside it. The cd lets the file names be given without their folder.
    ASSERT_EQ(system(("cd " + dir + " && " SNOW_LEVEL_COMPILE " source.txt edited.map").c_str()), 0);
    std::string message;
    ASSERT_TRUE(edit_file_open(path("edited.map").c_str(), &message)) << message;
    // Arguments are column, then row, both from 0: row 5 of level_source is ".a....", so column 1
    // holds the a.
    EXPECT_EQ(edit_cell(1, 5), 'a');
    // An empty text path means the level came from a map alone; saving then writes only the map,
    // and no edited.txt appears.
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
    // A text that does not exist opens as a new level, whereas a missing map is refused, as
    // WhatIsNotALevelIsNotOpened checks.
    ASSERT_TRUE(edit_file_open(path("new.txt").c_str(), &message));
    EXPECT_EQ(edit_width(), EDIT_NEW_WIDTH);
    // Of the eight rows, 0 to 7, the floor reaches up to row 6, and row 5 above it is empty.
    EXPECT_EQ(edit_rows()[6], std::string(EDIT_NEW_WIDTH, '#'));
    EXPECT_EQ(edit_rows()[5], std::string(EDIT_NEW_WIDTH, '.'));
    ASSERT_TRUE(edit_file_save(&message)) << message;
    EXPECT_TRUE(exists(path("new.txt")));
    // The two can only be equal because a new level's text has no comment lines, which map_as_text
    // would not give back.
    EXPECT_EQ(map_as_text(path("new.map")), read_text(path("new.txt")));
}

TEST_F(EditFile, WhatIsNotALevelIsNotOpened)
{
    // The level parser and map_load say why on stderr themselves.
    struct CASE {
        // The first has two rows where eight are needed. The second is as long as eight rows of
        // six cells with their line ends, 56 characters, but has no line end and no letter of a
        // level.
        const char *name;
        std::string content;
    } cases[] = {
        {"short.txt", "......\n......\n"},
        {"letters.txt", std::string(8 * 7, 'x')},
        {"garbage.map", "not a map at all"},
        {"empty.map", ""},
    };
    // A level easy to recognise, one solid column, loaded first so that the last check can tell
    // whether a refused file changed anything.
    edit_load_rows(std::vector<std::string>(8, "#"));
    for (const CASE &c : cases) {
        write_text(path(c.name), c.content);
        std::string message;
        EXPECT_FALSE(edit_file_open(path(c.name).c_str(), &message)) << c.name;
        // The message stays empty here because the reason has gone to stderr; for a missing map,
        // below, the editor gives the reason itself.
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
    // One byte holds a column, one bit for each of its eight rows, so 0xff fills it from top to
    // bottom.
    map->tiles[2] = 0xff;                    // column 2 solid
    map->powerups[0] = {2, 3, 1, {0, 0}, 0}; // a power-up inside it
    // Written with map_save and not from a text, because a text has one character for a cell and
    // could not put a power-up in a solid one.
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
        // Each pass starts from a good text, and the file in the way is written only after
        // opening. The refusal must therefore come from a look at the disk during the save, not
        // from what was known on opening.
        write_text(path("mine.txt"), level_source);
        std::string message;
        ASSERT_TRUE(edit_file_open(path("mine.txt").c_str(), &message));
        // Clears the notes that the first case left as mine.map, so that in the second case only
        // mine.txt can be the cause of the refusal.
        unlink(path("mine.map").c_str());
        edit_set(0, 0, '#');
        write_text(path(c.in_the_way), c.content);
        EXPECT_FALSE(edit_file_save(&message)) << c.in_the_way;
        EXPECT_NE(message.find("not overwritten"), std::string::npos) << message;
        EXPECT_EQ(read_text(path(c.in_the_way)), c.content);
        // The change is still unsaved, so the flag has to stay set after a refused save.
        EXPECT_TRUE(edit_modified());
    }
}

TEST_F(EditFile, AFolderThatCannotBeWrittenLosesNothing)
{
    std::string message;
    // Opening succeeds as for any new text; that the folder is missing shows only on saving, which
    // does not make it.
    ASSERT_TRUE(edit_file_open(path("missing/level1.txt").c_str(), &message));
    edit_set(0, 0, '#');
    EXPECT_FALSE(edit_file_save(&message));
    EXPECT_NE(message.find("couldn't write"), std::string::npos) << message;
    EXPECT_TRUE(edit_modified());
}

TEST(EditFileSlot, TheFileNameNamesTheLevel)
{
    // The number is the digits right after "level", anywhere in the file's own name: 12 is read
    // whole and "mylevel2b" gives 2. A folder called level does not count, and 0 means that no
    // number was found.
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

// ---- the level pack's table ----

namespace
{

// The game's own table (the tests run in the runnable folder).
const char *const OWN_TABLE = "maps/levels.txt";

// Parses from memory under fixed names, so a table here can name maps that were never made, as
// a.map and b.map are in CommentsInsideALevelStayWithIt.
bool parse(const std::string &text, PACK *pack, std::string *error)
{
    return pack_parse("levels.txt", "maps", text, pack, error);
}

// Two levels alike in every column of the row.
void expect_same_level(const PACK_LEVEL &a, const PACK_LEVEL &b, int index)
{
    EXPECT_EQ(a.title, b.title) << index;
    EXPECT_EQ(a.map, b.map) << index;
    EXPECT_EQ(a.music, b.music) << index;
    EXPECT_EQ(a.background, b.background) << index;
    // An assertion, because the loop indexes both lists by the length of the first. It leaves only
    // this function; the caller goes on to the next level.
    ASSERT_EQ(a.spawns.size(), b.spawns.size()) << index;
    for (size_t i = 0; i < a.spawns.size(); i++) {
        EXPECT_EQ(a.spawns[i].column, b.spawns[i].column) << index << " foe " << i;
        EXPECT_EQ(a.spawns[i].direction, b.spawns[i].direction) << index << " foe " << i;
    }
    EXPECT_EQ(a.collapses, b.collapses) << index;
    // All slots are compared, the unused ones too, so both sides must leave those with the same
    // values.
    for (int i = 0; i < LEVEL_HURDLES; i++) {
        EXPECT_EQ(a.hurdles[i].position, b.hurdles[i].position) << index << " hurdle " << i;
        EXPECT_EQ(a.hurdles[i].progress, b.hurdles[i].progress) << index << " hurdle " << i;
    }
    EXPECT_EQ(a.battle_column, b.battle_column) << index;
}

// Counts a # only right after a line end, so a comment on the very first line is missed and a #
// inside a title is not taken for one. "a\n#b\n#c" gives 2. It serves to compare a text before and
// after a change.
int comment_lines(const std::string &text)
{
    int count = 0;
    for (size_t at = 0; (at = text.find("\n#", at)) != std::string::npos; at++)
        count++;
    return count;
}

class EditPack : public EditFile
{
  protected:
    // The pack is closed before its folder goes, and also when a failed assertion ends a test
    // early; otherwise the next test would start with this one's pack open. It may run with no
    // pack open.
    void TearDown() override
    {
        edit_pack_close();
        EditFile::TearDown();
    }
};

} // namespace

TEST(EditPackTable, EachOfTheGameOwnLevelsWrittenAnewIsTheSameText)
{
    std::string text = read_text(OWN_TABLE), error;
    PACK pack;
    ASSERT_TRUE(parse(text, &pack, &error)) << error;
    for (size_t i = 0; i < pack.levels.size(); i++)
        EXPECT_EQ(edit_pack_rewrite(text, pack, static_cast<int>(i), pack.levels[i]), text)
            << "level " << i + 1;
}

TEST(EditPackTable, AChangedRowReadsBackAsMadeAndTheOtherLevelsKeepTheirLines)
{
    std::string text = read_text(OWN_TABLE), error;
    PACK pack;
    ASSERT_TRUE(parse(text, &pack, &error)) << error;
    struct CASE {
        int index;
        // A plain function pointer is enough, since none of the lambdas captures anything.
        void (*change)(PACK_LEVEL *);
    } cases[] = {
        {0,
         [](PACK_LEVEL *l) {
             // The # and the colon must be read back as part of the title, not as the start of a
             // comment or as a separator.
             l->title = "Snow # Drift: 2";
             l->spawns = {{3, 1}, {17, 2}};
         }},
        {1,
         [](PACK_LEVEL *l) {
             // The empty values, no foes, no music and a background of -1, have to come back as
             // such, together with a battle column that is set.
             l->spawns.clear();
             l->music = "";
             l->background = -1;
             l->battle_column = 40;
         }},
        {2,
         [](PACK_LEVEL *l) {
             // Collapse and hurdles are cleared together, since a level without a collapse has no
             // hurdles.
             l->collapses = 0;
             memset(l->hurdles, 0, sizeof l->hurdles);
         }},
        {3,
         [](PACK_LEVEL *l) {
             // Sets two slots, one at stage 5 and one at stage 0, the two ends of the range. The
             // remaining slots keep the row's own values.
             l->collapses = 1;
             l->hurdles[0] = {9, 5};
             l->hurdles[1] = {12, 0};
         }},
        {4,
         [](PACK_LEVEL *l) {
             l->battle_column = -1;
             l->spawns.push_back({2, 2});
         }},
    };
    for (const CASE &c : cases) {
        // A copy, so that pack still holds the rows as they were, for the rewrite and for the
        // comparison below.
        PACK_LEVEL level = pack.levels[c.index];
        c.change(&level);
        std::string written = edit_pack_rewrite(text, pack, c.index, level);
        PACK back;
        ASSERT_TRUE(parse(written, &back, &error)) << error << "\n" << written;
        ASSERT_EQ(back.levels.size(), pack.levels.size());
        EXPECT_EQ(back.name, pack.name);
        EXPECT_EQ(comment_lines(written), comment_lines(text)) << written;
        // Only the changed index is compared with the edited copy; the others must equal the
        // original rows.
        for (size_t i = 0; i < pack.levels.size(); i++)
            expect_same_level(back.levels[i], static_cast<int>(i) == c.index ? level : pack.levels[i],
                              static_cast<int>(i));
    }
}

TEST(EditPackTable, CommentsInsideALevelStayWithIt)
{
    // Gathers the awkward cases: a line ended with \r\n, a comment between two lines of a level, a
    // blank line and a comment ahead of the next level, and a last line with no line end.
    const std::string text =
        "# my pack\nsnowgame levels 1\nname Mine\n"
        "level One\r\nmap a.map\n# the ground is low here\nmusic none\nbackground none\n"
        "foe 3 left\n\n# the second level\nlevel Two\nmap b.map\nmusic none\nbackground none";
    PACK pack;
    std::string error;
    ASSERT_TRUE(parse(text, &pack, &error)) << error;
    PACK_LEVEL level = pack.levels[0];
    // Direction 1 is written as left and 2 as right, so "foe 3 left" becomes "foe 3 right".
    level.spawns[0].direction = 2;
    // The rewritten level loses its \r but keeps its comment between map and music. Level Two is
    // left as it was, still without a final line end.
    EXPECT_EQ(edit_pack_rewrite(text, pack, 0, level),
              "# my pack\nsnowgame levels 1\nname Mine\n"
              "level One\nmap a.map\n# the ground is low here\nmusic none\nbackground none\nfoe 3 right\n"
              "\n# the second level\nlevel Two\nmap b.map\nmusic none\nbackground none");
    level = pack.levels[1];
    // Level Two ends the text without a line end, so the new battle line must first be given one;
    // run together with "background none" it would not read back as 4.
    level.battle_column = 4;
    PACK back;
    ASSERT_TRUE(parse(edit_pack_rewrite(text, pack, 1, level), &back, &error)) << error;
    EXPECT_EQ(back.levels[1].battle_column, 4);
}

TEST(EditPackTable, APacksNameIsAFolderName)
{
    // Refused are an empty name, one starting with a dot, one with a path separator, one with a
    // space and one of 41 characters. Dots, dashes and underscores further on are allowed, as the
    // next check shows.
    for (const char *bad : {"", ".hidden", "a/b", "with space", "x2345678901234567890123456789012345678901"})
        EXPECT_FALSE(edit_pack_name_ok(bad)) << bad;
    EXPECT_TRUE(edit_pack_name_ok("my-levels_2.0"));
}

TEST_F(EditPack, ANewPackIsMadeOnSaveAndPlaysAsMade)
{
    std::string folder = path("levels/mine"), file, message;
    // Neither the folder nor the one above it exists yet; opening accepts that and leaves making
    // them to the save.
    ASSERT_TRUE(edit_pack_open(folder, &message)) << message;
    ASSERT_TRUE(edit_pack_choose(1, &file, &message)) << message;
    EXPECT_EQ(file, folder + "/level1.txt");
    ASSERT_TRUE(edit_file_open(file.c_str(), &message)) << message;
    EXPECT_EQ(levels_count(), 1);
    EXPECT_FALSE(edit_pack_cycle_hurdle(5, &message)); // no collapse yet
    EXPECT_TRUE(edit_pack_place_foe(6, 1, &message));
    // Placing a foe works by column: a new column adds one, the other direction turns the one
    // there, and the same direction again takes it away. After these four calls only a foe at 9
    // facing left remains.
    EXPECT_TRUE(edit_pack_place_foe(9, 2, &message));
    EXPECT_TRUE(edit_pack_place_foe(9, 1, &message)); // turned
    EXPECT_TRUE(edit_pack_place_foe(6, 1, &message)); // taken away
    EXPECT_TRUE(edit_pack_toggle_collapse(&message));
    // The first call puts a hurdle at column 20 at stage 0 and the next two raise it to 1 and then
    // 2.
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(edit_pack_cycle_hurdle(20, &message)); // stage 2
    EXPECT_TRUE(edit_pack_cycle_hurdle(8, &message));
    EXPECT_TRUE(edit_pack_toggle_battle(30, &message));
    EXPECT_TRUE(edit_pack_set_title("Cold Feet", &message));
    EXPECT_FALSE(edit_pack_set_title("", &message)); // the table would refuse it
    EXPECT_STREQ(levels_get(1)->title, "Cold Feet"); // the level table in play is the pack's
    EXPECT_TRUE(edit_pack_modified());
    EXPECT_FALSE(exists(folder + "/levels.txt")); // nothing written before the save

    ASSERT_TRUE(edit_pack_save(&message)) << message; // the level, then the table
    EXPECT_FALSE(edit_pack_modified());
    EXPECT_FALSE(edit_modified());
    // The hurdles come out by column, 8 before 20, although 20 was placed first. Music and
    // background were never set, so these lines show what a new level is given.
    EXPECT_EQ(read_text(folder + "/levels.txt"),
              "snowgame levels 1\n# A level pack made with snowgame-editor.\n"
              "name mine\n\nlevel Cold Feet\nmap level1.map\nmusic breeze.xm\n"
              "background background1\nfoe 9 left\ncollapse 8/0 20/2\nbattle 30\n");
    PACK pack;
    ASSERT_TRUE(pack_load(folder.c_str(), &pack, &message)) << message; // checked whole: the map is there
    EXPECT_EQ(map_as_text(folder + "/level1.map"), read_text(folder + "/level1.txt"));

    // Closed and opened again so that what follows comes from the saved files and not from the
    // pack in memory.
    edit_pack_close();
    ASSERT_TRUE(edit_pack_open(folder, &message)) << message;
    ASSERT_TRUE(edit_pack_choose(2, &file, &message)) << message; // one past the last adds a level
    EXPECT_EQ(file, folder + "/level2.txt");
    EXPECT_EQ(edit_pack_get().levels[1].title, "Level 2");
    EXPECT_EQ(edit_pack_get().levels[1].music, "music/breeze.xm");
    // The pack now has two levels, so 3 would add one but 4 would leave a gap.
    EXPECT_FALSE(edit_pack_choose(4, &file, &message));
    EXPECT_NE(message.find("no level 4"), std::string::npos) << message;
}

TEST_F(EditPack, LimitsOfTheRowAreKept)
{
    std::string file, message;
    ASSERT_TRUE(edit_pack_open(path("p"), &message)) << message;
    ASSERT_TRUE(edit_pack_choose(1, &file, &message)) << message;
    // MAX_ENEMIES is 20, as the message below says. Each pass uses a new column, so each adds a
    // foe, and column 30 would be the twenty-first.
    for (int column = 1; column <= MAX_ENEMIES; column++)
        ASSERT_TRUE(edit_pack_place_foe(column, 2, &message)) << message;
    EXPECT_FALSE(edit_pack_place_foe(30, 2, &message));
    EXPECT_NE(message.find("no more than 20 foes"), std::string::npos) << message;
    ASSERT_TRUE(edit_pack_toggle_collapse(&message));
    // Fills the five slots with columns 3, 6, 9, 12 and 15, all at stage 0, so a hurdle at 30
    // finds no room.
    for (int column = 1; column <= LEVEL_HURDLES; column++)
        ASSERT_TRUE(edit_pack_cycle_hurdle(column * 3, &message)) << message;
    EXPECT_FALSE(edit_pack_cycle_hurdle(30, &message));
    EXPECT_NE(message.find("no more than 5 hurdles"), std::string::npos) << message;
    // Position 0 is how an empty slot reads, as the last check of this test relies on, so no
    // hurdle can stand there.
    EXPECT_FALSE(edit_pack_cycle_hurdle(0, &message));
    // Five calls take the hurdle at column 3 from stage 0 to stage 5. They add none, so the full
    // row does not stop them.
    for (int stage = 1; stage <= 5; stage++)
        ASSERT_TRUE(edit_pack_cycle_hurdle(3, &message));
    EXPECT_TRUE(edit_pack_cycle_hurdle(3, &message));  // past stage 5: taken away
    EXPECT_TRUE(edit_pack_cycle_hurdle(30, &message)); // a slot is free again
    // With 3 gone the others fill slots 0 to 3 as 6, 9, 12 and 15, and the new one at 30 takes the
    // last slot.
    EXPECT_EQ(levels_get(1)->hurdles[LEVEL_HURDLES - 1].position, 30);
    ASSERT_TRUE(edit_pack_toggle_collapse(&message)); // off: the hurdles go with it
    EXPECT_EQ(edit_pack_get().levels[0].hurdles[0].position, 0);
}

TEST_F(EditPack, ATableInTheWayThatIsNoTableIsNotOverwritten)
{
    std::string folder = path("p"), file, message;
    ASSERT_TRUE(edit_pack_open(folder, &message)) << message;
    ASSERT_TRUE(edit_pack_choose(1, &file, &message)) << message;
    ASSERT_TRUE(edit_pack_toggle_battle(3, &message));
    // The folder and the foreign file appear only after the pack was opened, so only a check
    // during the save can find them.
    mkdir(folder.c_str(), 0777);
    write_text(folder + "/levels.txt", "my shopping list\n");
    EXPECT_FALSE(edit_pack_save(&message));
    EXPECT_NE(message.find("not overwritten"), std::string::npos) << message;
    EXPECT_EQ(read_text(folder + "/levels.txt"), "my shopping list\n");
    EXPECT_TRUE(edit_pack_modified());

    edit_pack_close();
    // The same file is refused on opening too, and there the message names the file and the line.
    EXPECT_FALSE(edit_pack_open(folder, &message));
    EXPECT_EQ(message, folder + "/levels.txt:1: not a level table (no \"snowgame levels 1\")");
}

TEST_F(EditPack, TheTestPlayCopyIsAWholePackWithTheLevelAsItIsNow)
{
    std::string folder = path("p"), file, message;
    mkdir(folder.c_str(), 0777);
    write_text(folder + "/levels.txt",
               "snowgame levels 1\nname P\nlevel A\nmap a.txt\nmusic none\nbackground none\n"
               "level B\nmap b.map\nmusic none\nbackground none\n");
    write_text(folder + "/a.txt", level_source);
    ASSERT_TRUE(edit_pack_open(folder, &message)) << message;
    ASSERT_TRUE(edit_pack_choose(2, &file, &message)) << message;
    // The row says b.map, but the level is edited as the text of the same name beside it.
    EXPECT_EQ(file, folder + "/b.txt"); // no map yet: a new level text
    ASSERT_TRUE(edit_file_open(file.c_str(), &message)) << message;
    edit_widen(5);
    ASSERT_TRUE(edit_pack_place_foe(42, 2, &message));
    // Builds a map from the level as it stands in the editor, unsaved changes included. The caller
    // owns it, and it has to live until the copy is made.
    MAP *map = edit_map();
    std::string copy;
    ASSERT_TRUE(edit_pack_play_folder(map, &copy, &message)) << message;
    map_destroy(&map);
    PACK pack;
    EXPECT_TRUE(pack_load(copy.c_str(), &pack, &message)) << message;
    ASSERT_EQ(pack.levels.size(), 2u);
    EXPECT_EQ(pack.levels[1].spawns.size(), 1u);
    map = level_read_file(pack.levels[1].map.c_str(), &message);
    ASSERT_NE(map, nullptr) << message;
    // The five added columns were never saved, so they can only have reached the copy from the map
    // passed in. The foe checked above got there from the unsaved row in the same way.
    EXPECT_EQ(map->width, EDIT_NEW_WIDTH + 5);
    map_destroy(&map);
    edit_pack_play_remove(copy);
    EXPECT_FALSE(exists(copy + "/levels.txt"));
    // Asks for the folder itself, not just a file in it: the whole copy must be gone.
    EXPECT_NE(access(copy.c_str(), F_OK), 0);
}

// Nothing the editor saves lands outside the pack: a pack's folder that is
// a link leading out of its folder of packs (levels/evil -> ~/Documents), a
// table or a level's file that is a link leading out, are refused on
// opening, and again on saving for a link made meanwhile. A folder of
// packs that is itself a link is where it leads.
TEST_F(EditPack, NothingIsWrittenOutsideThePack)
{
    std::string levels = path("levels"), documents = path("Documents"), file, message;
    mkdir(levels.c_str(), 0777);
    mkdir(documents.c_str(), 0777);
    write_text(documents + "/notes.txt", "mine\n");
    // The old name is removed first because symlink fails when the name is taken. The assertion
    // inside leaves only the lambda, not the test.
    auto link = [](const std::string &target, const std::string &name) {
        unlink(name.c_str());
        ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0) << name;
    };
    link(documents, levels + "/evil");
    EXPECT_FALSE(edit_pack_open(levels + "/evil", &message));
    EXPECT_EQ(message, "'" + levels +
                           "/evil' leads out of the folder it lies in (or nowhere); "
                           "not opened, as a save would write there");
    // A relative target is resolved from the folder the link lies in, so this leads to a sibling
    // of levels that does not exist.
    link("../nowhere", levels + "/dangling");
    EXPECT_FALSE(edit_pack_open(levels + "/dangling", &message));

    std::string pack = levels + "/p";
    mkdir(pack.c_str(), 0777);
    const std::string table =
        "snowgame levels 1\nname P\nlevel A\nmap level1.map\nmusic none\nbackground none\n";
    link(documents + "/notes.txt", pack + "/levels.txt");
    EXPECT_FALSE(edit_pack_open(pack, &message));
    EXPECT_EQ(
        message,
        "'levels.txt' leads out of the pack's folder (or nowhere); not opened, as a save would write there");
    // The link has to go before the table is written, since writing through it would change
    // notes.txt, which the last check needs untouched.
    unlink((pack + "/levels.txt").c_str());
    write_text(pack + "/levels.txt", table);
    link(documents + "/notes.txt", pack + "/level1.txt");
    // The table is a plain file now, so the pack opens; the level's file is looked at only when
    // the level is chosen.
    ASSERT_TRUE(edit_pack_open(pack, &message)) << message;
    EXPECT_FALSE(edit_pack_choose(1, &file, &message));
    EXPECT_EQ(
        message,
        "'level1.txt' leads out of the pack's folder (or nowhere); not opened, as a save would write there");
    edit_pack_close();

    // Opened while all was well, then a link made before the save.
    unlink((pack + "/level1.txt").c_str());
    ASSERT_TRUE(edit_pack_open(pack, &message)) << message;
    ASSERT_TRUE(edit_pack_choose(1, &file, &message)) << message;
    ASSERT_TRUE(edit_file_open(file.c_str(), &message)) << message;
    ASSERT_TRUE(edit_pack_toggle_battle(3, &message));
    // The target does not exist, so the link leads nowhere for now, but a write through it would
    // create the file in Documents.
    link(documents + "/level1.map", pack + "/level1.map");
    EXPECT_FALSE(edit_pack_save(&message));
    EXPECT_EQ(message, "'level1.map' leads out of the pack's folder (or nowhere); not saved");
    EXPECT_FALSE(exists(documents + "/level1.map"));
    // The level's text was not written either, although its own path was in order: the links are
    // checked before the first file is written, so a refused save leaves no half.
    EXPECT_FALSE(exists(pack + "/level1.txt"));
    EXPECT_EQ(read_text(pack + "/levels.txt"), table);
    unlink((pack + "/level1.map").c_str());
    edit_pack_close();

    // A folder of packs that is a link (as the launcher's levels/ is).
    link(levels, path("packs-link"));
    // The pack may lie under a link because only the step from the folder of packs to the pack is
    // judged; the files arrive in the real levels folder.
    ASSERT_TRUE(edit_pack_open(path("packs-link/mine"), &message)) << message;
    ASSERT_TRUE(edit_pack_choose(1, &file, &message)) << message;
    ASSERT_TRUE(edit_file_open(file.c_str(), &message)) << message;
    ASSERT_TRUE(edit_pack_save(&message)) << message;
    EXPECT_TRUE(exists(levels + "/mine/levels.txt"));
    EXPECT_TRUE(exists(levels + "/mine/level1.map"));
    edit_pack_close();

    // The test-play copy reads no other level's file that leads out.
    ASSERT_TRUE(edit_pack_open(pack, &message)) << message;
    // Level 2 is the one being edited, so the copy has to fetch level 1 from disk, where its map
    // is about to become a link leading out.
    ASSERT_TRUE(edit_pack_choose(2, &file, &message)) << message;
    ASSERT_TRUE(edit_file_open(file.c_str(), &message)) << message;
    link("/etc/passwd", pack + "/level1.map");
    MAP *map = edit_map();
    std::string copy;
    EXPECT_FALSE(edit_pack_play_folder(map, &copy, &message));
    EXPECT_EQ(message, "'level1.map' leads out of the pack's folder (or nowhere); not copied for test-play");
    map_destroy(&map);
    // Looked at last, so it covers all the attempts above at once.
    EXPECT_EQ(read_text(documents + "/notes.txt"), "mine\n");
}
