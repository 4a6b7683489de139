// Level packs: the game's own levels read from their table, tables refused
// with their file and line, and packs checked against the files they name.
#include <dirent.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assets.h"
#include "level_text.h"
#include "levels.h"
#include "map.h"
#include "pack.h"

namespace
{

bool same_row(const LEVEL &a, const LEVEL &b, std::string *difference)
{
    auto text = [](const char *s) { return std::string(s ? s : "(none)"); };
    if (text(a.title) != text(b.title) || text(a.map) != text(b.map) || text(a.music) != text(b.music))
        return *difference = text(a.title) + ": title, map or music", false;
    if (a.background != b.background || a.spawn_count != b.spawn_count || a.collapses != b.collapses ||
        a.battle_column != b.battle_column)
        return *difference = text(a.title) + ": background, foes, collapse or battle", false;
    for (int i = 0; i < a.spawn_count; i++)
        if (a.spawns[i].column != b.spawns[i].column || a.spawns[i].direction != b.spawns[i].direction)
            return *difference = text(a.title) + ": foe " + std::to_string(i), false;
    for (int i = 0; i < LEVEL_HURDLES; i++)
        if (a.hurdles[i].position != b.hurdles[i].position || a.hurdles[i].progress != b.hurdles[i].progress)
            return *difference = text(a.title) + ": hurdle " + std::to_string(i), false;
    return true;
}

// A scratch pack folder, removed with what it holds.
struct PackFolder {
    std::string path;
    PackFolder()
    {
        char name[] = "/tmp/snow-pack-XXXXXX";
        path = mkdtemp(name);
    }
    ~PackFolder()
    {
        std::string command = "rm -rf '" + path + "'";
        if (system(command.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << path;
    }
    void write(const char *name, const std::string &text) const
    {
        std::ofstream(path + "/" + name, std::ios::binary) << text;
    }
    void map(const char *name, int width) const
    {
        MAP *map = map_create(width);
        map_save(map, (path + "/" + name).c_str());
        map_destroy(&map);
    }
};

std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool same_map(const MAP *a, const MAP *b)
{
    return a->width == b->width && memcmp(a->tiles, b->tiles, a->width) == 0 &&
           memcmp(a->powerups, b->powerups, sizeof a->powerups) == 0;
}

const char *const ONE_LEVEL = "snowgame levels 1\nname Test\nlevel One\nmap one.map\nmusic breeze.xm\n"
                              "background background1\n";

} // namespace

TEST(Pack, TheGamesOwnTableGivesTheGamesOwnRows)
{
    PACK pack;
    std::string error;
    ASSERT_TRUE(pack_load("maps", &pack, &error)) << error;
    EXPECT_EQ(pack.name, "Tilko's Revenge");
    ASSERT_EQ(static_cast<int>(pack.rows.size()), game_level_count);
    for (int i = 0; i < game_level_count; i++) {
        std::string difference;
        EXPECT_TRUE(same_row(pack.rows[i], game_levels[i], &difference)) << difference;
    }
    pack_use(pack);
    EXPECT_EQ(levels_get(2), &pack.rows[1]);
    EXPECT_EQ(levels_count(), 5);
    EXPECT_TRUE(levels_all_own()) << "the game's own table keeps the records";
    pack.rows[3].map = "elsewhere/level4.map";
    EXPECT_TRUE(levels_own(3));
    EXPECT_FALSE(levels_own(4));
    EXPECT_FALSE(levels_all_own());
    levels_use(nullptr, 0);
    EXPECT_EQ(levels_get(2), &game_levels[1]);
}

TEST(Pack, AMalformedTableIsRefusedWithItsLineAndWhatIsWrong)
{
    struct Case {
        std::string text;
        const char *error; // after "t.txt:"
    };
    const std::string one = ONE_LEVEL;
    const Case cases[] = {
        {"", "1: not a level table (no \"snowgame levels 1\")"},
        {"# only a comment\n\nname X\n", "3: not a level table"},
        {"snowgame levels 1\n", "1: the pack has no level"},
        {"snowgame levels 1\nlevel One\n", "2: the pack's name comes before its levels"},
        {"snowgame levels 1\nname \n", "2: the pack's name is 1 to 40 plain characters"},
        {"snowgame levels 1\nname A\nname B\n", "3: the name is given once"},
        {"snowgame levels 1\nname A\nmap a.map\n", "3: 'map' before the first level"},
        {"snowgame levels 1\nname A\nlevel One\nmap one.map\nmusic none\n",
         "3: 'One' has no background line"},
        {"snowgame levels 1\nname A\nlevel One\nmusic none\nbackground none\nlevel Two\n",
         "3: 'One' has no map line"},
        {(one + "map two.map\n"), "7: a second map line"},
        {"snowgame levels 1\nname A\nlevel One\nmap ../one.map\n",
         "4: the map is a file name in the pack's folder"},
        {"snowgame levels 1\nname A\nlevel One\nmap /etc/x.map\n", "4: the map is a file name"},
        {"snowgame levels 1\nname A\nlevel One\nmap one.bmp\n", "4: the map is a file name"},
        {"snowgame levels 1\nname A\nlevel One\nmusic ../../x.xm\n",
         "4: the music is a module of the game's"},
        {"snowgame levels 1\nname A\nlevel One\nbackground sky\n", "4: the background is background1"},
        {(one + "foe 12\n"), "7: a foe is a column and a way"},
        {(one + "foe -1 left\n"), "7: a foe is a column and a way"},
        {(one + "foe 1 up\n"), "7: a foe is a column and a way"},
        {(one + "collapse 21/6\n"), "7: a hurdle's stage is 0 to 5, not '6'"},
        {(one + "collapse 21/\n"), "7: a hurdle is a column and a stage 0 to 5 (\"21/0\"), not '21/'"},
        // Numbers are read whole before they are narrowed, and named as written.
        {(one + "foe 65546 left\n"), "7: a foe's column is 0 to 32767, not '65546'"},
        {(one + "foe 40000 left\n"), "7: a foe's column is 0 to 32767, not '40000'"},
        {(one + "foe 999999 left\n"), "7: a foe's column is 0 to 32767, not '999999'"},
        {(one + "foe 32768 right\n"), "7: a foe's column is 0 to 32767, not '32768'"},
        {(one + "foe 18446744073709551626000000 left\n"),
         "7: a foe's column is 0 to 32767, not '184467440737095516260000...'"},
        {(one + "collapse 4294967317/0\n"), "7: a hurdle's column is 0 to 99999, not '4294967317'"},
        {(one + "collapse 3/4294967296\n"), "7: a hurdle's stage is 0 to 5, not '4294967296'"},
        {(one + "battle 100000\n"), "7: the battle's column is 0 to 99999, not '100000'"},
        {(one + "battle 4294967295\n"), "7: the battle's column is 0 to 99999, not '4294967295'"},
        {(one + "collapse 1/0 2/0 3/0 4/0 5/0 6/0\n"), "7: more than 5 hurdles"},
        {(one + "collapse\ncollapse\n"), "8: a second collapse line"},
        {(one + "battle x\n"), "7: the battle is the column it starts beyond"},
        {(one + "boss 3\n"), "7: 'boss' is not part of a level"},
        {(one + "level " + std::string(41, 'x') + "\n"), "7: a level's title is 1 to 40"},
        {std::string("snowgame levels 1\nname A\0\n", 26), "1: not a level table"},
    };
    for (const Case &c : cases) {
        PACK pack;
        std::string error;
        EXPECT_FALSE(pack_parse("t.txt", "p", c.text, &pack, &error)) << c.text;
        EXPECT_EQ(error.rfind(std::string("t.txt:") + c.error, 0), 0u) << c.text << "\nsaid: " << error;
    }

    std::string too_many = one;
    for (int i = 0; i <= 20; i++)
        too_many += "foe 1 left\n";
    PACK pack;
    std::string error;
    EXPECT_FALSE(pack_parse("t.txt", "p", too_many, &pack, &error));
    EXPECT_EQ(error, "t.txt:27: more than 20 foes on one level");
    std::string levels = "snowgame levels 1\nname A\n";
    for (int i = 0; i <= PACK_LEVELS_MAX; i++)
        levels += "level L\nmap l.map\nmusic none\nbackground none\n";
    EXPECT_FALSE(pack_parse("t.txt", "p", levels, &pack, &error));
    EXPECT_EQ(error, "t.txt:131: more than 32 levels");
    EXPECT_TRUE(pack_parse("t.txt", "p",
                           "snowgame levels 1\r\nname A\r\nlevel L\r\nmap l.map\r\nmusic none\r\n"
                           "background none\r\n",
                           &pack, &error))
        << "a table saved with CR LF line ends reads as well: " << error;
    EXPECT_EQ(pack.levels[0].map, "p/l.map");
}

TEST(Pack, APackIsCheckedAgainstItsMapsAndTheGamesMusic)
{
    PackFolder folder;
    folder.map("one.map", 40);
    folder.write("broken.map", "not a map");
    struct Case {
        const char *more;  // lines after ONE_LEVEL, or a replacement of its map
        const char *error; // after "TABLE:", or null when the pack is good
    };
    const Case cases[] = {
        {"foe 39 left\ncollapse 39/5\nbattle 39\n", nullptr},
        {"foe 40 left\n", "3: a foe at column 40 lies beyond the map's 40 columns"},
        {"collapse 0/0 40/1\n", "3: a hurdle at column 40 lies beyond the map's 40 columns"},
        {"battle 40\n", "3: the battle at column 40 lies beyond the map's 40 columns"},
        {"level Two\nmap two.map\nmusic none\nbackground none\n", "7: Couldn't open '"},
        {"level Two\nmap broken.map\nmusic none\nbackground none\n", "7: Map '"},
        {"level Two\nmap one.map\nmusic nothere.xm\nbackground none\n",
         "7: the game has no module 'music/nothere.xm'"},
    };
    for (const Case &c : cases) {
        folder.write("levels.txt", std::string(ONE_LEVEL) + c.more);
        PACK pack;
        std::string error;
        bool loaded = pack_load(folder.path.c_str(), &pack, &error);
        EXPECT_EQ(loaded, c.error == nullptr) << c.more << error;
        if (c.error) {
            EXPECT_EQ(error.rfind(folder.path + "/levels.txt:" + c.error, 0), 0u)
                << c.more << "\nsaid: " << error;
        }
    }
    PACK pack;
    std::string error;
    EXPECT_FALSE(pack_load((folder.path + "/none").c_str(), &pack, &error));
    EXPECT_EQ(error, folder.path + "/none/levels.txt: No such file or directory");
}

// The levels screen's list: both folders of packs, each pack's folder
// holding a table; what is no pack left out, a table that does not read
// listed by its folder's name, the whole sorted by name.
TEST(PackFind, ThePacksOfBothFoldersAreListedByName)
{
    PackFolder top;
    std::string game = top.path + "/levels", data = top.path + "/data";
    auto pack = [&](const std::string &folder, const std::string &table) {
        mkdir(folder.c_str(), 0777);
        std::ofstream(folder + "/levels.txt", std::ios::binary) << table;
    };
    mkdir(game.c_str(), 0777);
    mkdir(data.c_str(), 0777);
    // ONE_LEVEL under another name, with more levels after it.
    auto named = [](const char *name, const std::string &more) {
        std::string table = ONE_LEVEL;
        return table.replace(table.find("name Test"), 9, std::string("name ") + name) + more;
    };
    pack(game + "/z-first", named("Zeta", ""));
    pack(game + "/broken", "no table\n");
    pack(game + "/.hidden", ONE_LEVEL);
    mkdir((game + "/notes").c_str(), 0777); // a folder without a table
    std::ofstream(game + "/readme.txt") << "a file\n";
    pack(data + "/b", named("alpha", "level Two\nmap one.map\nmusic none\nbackground none\n"));
    pack(data + "/c", named("Beta", ""));
    ASSERT_EQ(symlink((game + "/z-first").c_str(), (data + "/zeta-again").c_str()), 0);

    std::vector<PACK_FOUND> found = pack_find({game, top.path + "/nowhere", data});
    struct Listed {
        const char *name, *folder;
        int levels;
    } expected[] = {
        {"alpha", "/data/b", 2},
        {"Beta", "/data/c", 1},
        {"broken", "/levels/broken", 0}, // picked, it says why
        {"Zeta", "/levels/z-first", 1},  // and not again through the link
    };
    ASSERT_EQ(found.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < found.size(); i++) {
        EXPECT_EQ(found[i].name, expected[i].name) << i;
        EXPECT_EQ(found[i].folder, top.path + expected[i].folder) << i;
        EXPECT_EQ(found[i].levels, expected[i].levels) << i;
    }
    EXPECT_TRUE(pack_find({top.path + "/nowhere", ""}).empty()) << "a missing folder holds no pack";
}

TEST(PackFind, ThePlayersFolderOfPacksFollowsXdg)
{
    struct CASE {
        const char *data_home; // null: unset
        const char *home;
        const char *folder;
    } cases[] = {
        {"/data home", "/home/player", "/data home/snowgame/levels"},
        {nullptr, "/home/player", "/home/player/.local/share/snowgame/levels"},
        {"", "/home/player", "/home/player/.local/share/snowgame/levels"},
        {"relative", "/home/player", "/home/player/.local/share/snowgame/levels"},
        {"relative", "also/relative", ""},
    };
    const char *home_was = getenv("HOME"), *data_was = getenv("XDG_DATA_HOME");
    std::string home = home_was ? home_was : "", data_home = data_was ? data_was : "";
    for (const CASE &c : cases) {
        setenv("HOME", c.home, 1);
        if (c.data_home)
            setenv("XDG_DATA_HOME", c.data_home, 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(pack_data_folder(), c.folder) << (c.data_home ? c.data_home : "(unset)") << ", " << c.home;
    }
    setenv("HOME", home.c_str(), 1);
    if (data_was)
        setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// The pack in play is the one whose rows are the table: a table with a
// map of the player's in a level's place is none.
TEST(Pack, ThePackInPlayIsTheOneWhoseRowsArePlayed)
{
    PACK pack;
    std::string error;
    ASSERT_TRUE(pack_load("maps", &pack, &error)) << error;
    pack_use(pack);
    EXPECT_EQ(pack_in_play(), &pack);
    std::vector<LEVEL> with_map(pack.rows.begin(), pack.rows.end());
    with_map[1].map = "mine.map";
    levels_use(with_map.data(), static_cast<int>(with_map.size()));
    EXPECT_EQ(pack_in_play(), nullptr);
    levels_use(nullptr, 0);
    EXPECT_EQ(pack_in_play(), nullptr);
}

// Each pack that ships with the game (assets/packs/<pack>) stands whole in
// the runnable folder's levels/<pack>, as -levels checks it before play:
// every map readable, every foe and hurdle on its map, every module there;
// its table is the sources' and each map is built from its level text.
TEST(Pack, TheShippedPacksAreWhole)
{
    std::string sources = std::string(SNOW_SOURCE_DIR) + "/assets/packs";
    DIR *dir = opendir(sources.c_str());
    ASSERT_NE(dir, nullptr) << sources;
    std::vector<std::string> names;
    while (dirent *entry = readdir(dir))
        if (entry->d_name[0] != '.' && !strchr(entry->d_name, '.'))
            names.push_back(entry->d_name);
    closedir(dir);
    ASSERT_FALSE(names.empty()) << "no pack ships with the game";
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        std::string folder = "levels/" + name, source = sources + "/" + name, error;
        PACK pack;
        ASSERT_TRUE(pack_load(folder.c_str(), &pack, &error)) << error;
        EXPECT_TRUE(pack_check(pack, &error)) << error;
        EXPECT_EQ(file_text(folder + "/levels.txt"), file_text(source + "/levels.txt"));
        for (const PACK_LEVEL &level : pack.levels) {
            std::string text =
                source + level.map.substr(folder.size(), level.map.size() - folder.size() - 4) + ".txt";
            MAP *built = level_read_file(level.map.c_str(), &error);
            MAP *made = level_read_file(text.c_str(), &error);
            ASSERT_TRUE(built && made) << error;
            EXPECT_TRUE(same_map(built, made)) << level.map << " is not built from " << text;
            map_destroy(&built);
            map_destroy(&made);
        }
    }
}

// Nothing of a pack is read from outside its folder: a map or a table that
// is a link leading out is refused before it is read, so that no byte of it
// reaches the message; links that stay inside, a pack's folder linked into
// a folder of packs, and a folder of packs that is itself a link (as the
// launcher makes levels/) are read where they lead.
TEST(Pack, NothingIsReadFromOutsideThePacksFolder)
{
    PackFolder top;
    std::string pack = top.path + "/pack", elsewhere = top.path + "/elsewhere";
    mkdir(pack.c_str(), 0777);
    mkdir(elsewhere.c_str(), 0777);
    auto link = [](const std::string &target, const std::string &name) {
        unlink(name.c_str());
        ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0) << name;
    };
    PackFolder outside;
    outside.map("other.map", 40);
    outside.write("levels.txt", ONE_LEVEL);
    struct Case {
        const char *what;
        std::string map_target; // one.map is a link to this; "" for a real map
        std::string table_target;
        const char *error; // the end of the message; null when the pack loads
    };
    const Case cases[] = {
        {"a real map", "", "", nullptr},
        {"a link to a map in the pack", "real.map", "", nullptr},
        {"a link to the system's password file", "/etc/passwd", "",
         "levels.txt:3: 'one.map' leads out of the pack's folder (or nowhere); not read"},
        {"a link to a map beside the pack", "../elsewhere/other.map", "",
         "levels.txt:3: 'one.map' leads out of the pack's folder (or nowhere); not read"},
        {"a link to a map far away", outside.path + "/other.map", "",
         "levels.txt:3: 'one.map' leads out of the pack's folder (or nowhere); not read"},
        {"a link leading nowhere", "/nowhere/at/all.map", "",
         "levels.txt:3: 'one.map' leads out of the pack's folder (or nowhere); not read"},
        {"a table that is a link out", "", outside.path + "/levels.txt",
         "levels.txt: 'levels.txt' leads out of the pack's folder (or nowhere); not read"},
    };
    std::ofstream(elsewhere + "/other.map") << "x";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        unlink((pack + "/one.map").c_str());
        unlink((pack + "/levels.txt").c_str());
        MAP *map = map_create(40);
        map_save(map, (pack + (c.map_target.empty() ? "/one.map" : "/real.map")).c_str());
        map_destroy(&map);
        if (!c.map_target.empty())
            link(c.map_target, pack + "/one.map");
        if (c.table_target.empty())
            std::ofstream(pack + "/levels.txt", std::ios::binary) << ONE_LEVEL;
        else
            link(c.table_target, pack + "/levels.txt");
        PACK loaded;
        std::string error;
        bool ok = pack_load(pack.c_str(), &loaded, &error);
        EXPECT_EQ(ok, c.error == nullptr) << error;
        if (c.error) {
            EXPECT_EQ(error, pack + "/" + c.error);
            EXPECT_EQ(error.find("root"), std::string::npos) << "no byte of the file is quoted";
        }
    }

    // The pack's folder a link into a folder of packs, the folder of packs
    // itself a link: read, listed and loaded where they lead.
    std::string packs = top.path + "/packs", packs_link = top.path + "/packs-link";
    mkdir(packs.c_str(), 0777);
    link(outside.path, packs + "/linked");
    outside.map("one.map", 40);
    link(packs, packs_link);
    std::vector<PACK_FOUND> found = pack_find({packs_link});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].folder, packs_link + "/linked");
    PACK loaded;
    std::string error;
    EXPECT_TRUE(pack_load(found[0].folder.c_str(), &loaded, &error)) << error;
    // ... but not when a file it names leads out of where it leads.
    link("/etc/passwd", outside.path + "/one.map");
    EXPECT_FALSE(pack_load(found[0].folder.c_str(), &loaded, &error));
    EXPECT_NE(error.find("'one.map' leads out of the pack's folder"), std::string::npos) << error;
}

// The game's own table is read through a maps/ that is a link, as the
// launcher makes it; its maps are the game's install, met as each level is
// played (a player's own maps/ may link them from anywhere).
TEST(Pack, TheGamesOwnTableReadsThroughTheLaunchersLink)
{
    PackFolder top;
    std::string maps = top.path + "/installed-maps", link = top.path + "/maps";
    mkdir(maps.c_str(), 0777);
    ASSERT_EQ(symlink(maps.c_str(), link.c_str()), 0);
    std::ofstream(maps + "/levels.txt", std::ios::binary) << ONE_LEVEL;
    ASSERT_EQ(symlink((std::string(SNOW_GAME_DIR) + "/maps/level1.map").c_str(), (maps + "/one.map").c_str()),
              0);
    std::string error;
    EXPECT_EQ(pack_use_own(link.c_str(), &error), 0) << error;
    EXPECT_EQ(pack_own()->name, "Test");
    levels_use(nullptr, 0);
    EXPECT_EQ(pack_use_own("maps", &error), 0) << error;
    EXPECT_EQ(pack_own()->name, "Tilko's Revenge");
}
