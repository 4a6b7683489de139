// A FIFO, a device or a folder where a file should be: every reader of the
// game and the editor refuses it at once, in one line naming it. Opened the
// ordinary way, a FIFO with no writer would block the reader for good, and
// /dev/zero would be read for ever; an alarm fails such a case instead of
// hanging the test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "allegro_fixture.h"
#include "assets.h"
#include "datacheck.h"
#include "demofile.h"
#include "edit_file.h"
#include "edit_pack.h"
#include "level_text.h"
#include "levels.h"
#include "map.h"
#include "modguard.h"
#include "pack.h"
#include "records.h"
#include "statehash.h"

namespace
{

constexpr unsigned ALARM_SECONDS = 10; // far beyond any refusal; a reader that blocks ends the test

// What stands where the file should be, and how the refusal names it.
struct KIND {
    const char *name;
    const char *said; // "'PATH' is <said>, not a file"
    std::function<bool(const std::string &)> make;
    bool link = false; // a link to a device: in a pack, it leads out of the pack's folder
};

const KIND kinds[] = {
    {"FIFO", "a FIFO", [](const std::string &path) { return mkfifo(path.c_str(), 0644) == 0; }},
    {"/dev/zero", "a device",
     [](const std::string &path) { return symlink("/dev/zero", path.c_str()) == 0; }, true},
    {"/dev/null", "a device",
     [](const std::string &path) { return symlink("/dev/null", path.c_str()) == 0; }, true},
    {"folder", "a folder", [](const std::string &path) { return mkdir(path.c_str(), 0755) == 0; }},
};

const char *const ONE_LEVEL_TABLE = "snowgame levels 1\nname Special\nlevel One\nmap %s\nmusic none\n"
                                    "background none\n";

// One reader: where the thing sits in the folder (the folder's other files
// made by setup), and what the reader says of it.
struct READER {
    const char *name;
    const char *file; // in the folder
    std::function<void(const std::string &folder)> setup;
    std::function<std::string(const std::string &folder, const std::string &path)> read;
    bool in_pack = false; // a file a pack names: a link out of its folder is refused unread
};

void write(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string table_naming(const char *map)
{
    char text[256];
    snprintf(text, sizeof text, ONE_LEVEL_TABLE, map);
    return text;
}

const READER readers[] = {
    {"a pack's table", "levels.txt", nullptr,
     [](const std::string &folder, const std::string &) {
         PACK pack;
         std::string error;
         return pack_load(folder.c_str(), &pack, &error) ? "(read)" : error;
     },
     true},
    {"a pack's map", "a.map",
     [](const std::string &folder) { write(folder + "/levels.txt", table_naming("a.map")); },
     [](const std::string &folder, const std::string &) {
         PACK pack;
         std::string error;
         return pack_load(folder.c_str(), &pack, &error) ? "(read)" : error;
     },
     true},
    {"a pack's level text", "a.txt",
     [](const std::string &folder) { write(folder + "/levels.txt", table_naming("a.txt")); },
     [](const std::string &folder, const std::string &) {
         PACK pack;
         std::string error;
         return pack_load(folder.c_str(), &pack, &error) ? "(read)" : error;
     },
     true},
    {"a map (-map)", "a.map", nullptr,
     [](const std::string &, const std::string &path) {
         std::string why;
         MAP *map = level_read_file(path.c_str(), &why);
         map_destroy(&map);
         return why;
     }},
    {"a level text (-map)", "a.txt", nullptr,
     [](const std::string &, const std::string &path) {
         std::string why;
         MAP *map = level_read_file(path.c_str(), &why);
         map_destroy(&map);
         return why;
     }},
    {"records.txt", "records.txt", nullptr,
     [](const std::string &, const std::string &path) {
         RECORDS records;
         std::string note;
         return records_load(path.c_str(), &records, &note) ? "(read)" : note;
     }},
    {"a demo or a ghost", "level1.dem", nullptr,
     [](const std::string &, const std::string &path) {
         DEMO demo;
         std::string error;
         return demofile_read(path.c_str(), &demo, &error) ? "(read)" : error;
     }},
    {"a module", "title.it", nullptr,
     [](const std::string &, const std::string &path) {
         MODULE_FILE file;
         std::string refusal;
         return modguard_read(path.c_str(), &file, &refusal) ? "(read)" : refusal;
     }},
    {"data.dat", "data.dat", nullptr,
     [](const std::string &, const std::string &path) -> std::string {
         if (datacheck_well_formed(path.c_str()))
             return "(walked)";
         snow_test_start_allegro();
         assets_load_start(path.c_str());
         DATAFILE *loaded = nullptr;
         int status = assets_load_finish(&loaded);
         if (loaded)
             unload_datafile(loaded);
         return status == ASSET_LOAD_NOT_A_FILE ? assets_load_refusal()
                                                : "(status " + std::to_string(status) + ")";
     }},
    {"the editor's level text", "level1.txt", nullptr,
     [](const std::string &, const std::string &path) {
         std::string error;
         return edit_file_open(path.c_str(), &error) ? "(opened)" : error;
     }},
    {"the editor's map", "level1.map", nullptr,
     [](const std::string &, const std::string &path) {
         std::string error;
         testing::internal::CaptureStderr(); // the map loader says why on stderr
         bool opened = edit_file_open(path.c_str(), &error);
         std::string said = testing::internal::GetCapturedStderr();
         return opened ? "(opened)" : said + error;
     }},
    {"the editor's pack table", "levels.txt", nullptr,
     [](const std::string &folder, const std::string &) {
         std::string error;
         return edit_pack_open(folder, &error) ? "(opened)" : error;
     },
     true},
};

class SpecialFiles : public ::testing::Test
{
  protected:
    std::string folder;

    void SetUp() override
    {
        char name[] = "/tmp/snow-special-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        alarm(ALARM_SECONDS);
    }
    void TearDown() override
    {
        alarm(0);
        levels_use(nullptr, 0);
        if (system(("rm -rf '" + folder + "'").c_str()) != 0)
            ADD_FAILURE() << "could not remove " << folder;
    }

    // A fresh folder for one case.
    std::string case_folder(const std::string &name)
    {
        std::string path = folder + "/" + name;
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0) << path;
        return path;
    }
};

TEST_F(SpecialFiles, EveryReaderRefusesWhatIsNotAFileInOneLineNamingIt)
{
    int n = 0;
    for (const READER &reader : readers) {
        for (const KIND &kind : kinds) {
            SCOPED_TRACE(std::string(reader.name) + ", " + kind.name);
            std::string here = case_folder(std::to_string(n++));
            if (reader.setup)
                reader.setup(here);
            std::string path = here + "/" + reader.file;
            ASSERT_TRUE(kind.make(path)) << path;
            std::string said = reader.read(here, path);
            std::string line = kind.link && reader.in_pack
                                   ? "'" + std::string(reader.file) + "' leads out of the pack's folder"
                                   : "'" + path + "' is " + kind.said + ", not a file";
            EXPECT_NE(said.find(line), std::string::npos) << said;
            // One line: a line feed at its end at most (the map loader's, on stderr).
            if (!said.empty() && said.back() == '\n')
                said.pop_back();
            EXPECT_EQ(said.find('\n'), std::string::npos) << said;
        }
    }
}

// A damaged records file is set aside, never lost: a FIFO in its place is
// moved aside as one would be, and the next save makes a file anew.
TEST_F(SpecialFiles, ARecordsFifoIsSetAsideWhole)
{
    std::string path = folder + "/records.txt";
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    RECORDS records;
    std::string note;
    EXPECT_FALSE(records_load(path.c_str(), &records, &note));
    EXPECT_EQ(note, "records: '" + path + "' is a FIFO, not a file; set aside as '" + path +
                        ".damaged', starting with no records");
    struct stat aside;
    ASSERT_EQ(lstat((path + ".damaged").c_str(), &aside), 0);
    EXPECT_TRUE(S_ISFIFO(aside.st_mode));
    EXPECT_NE(lstat(path.c_str(), &aside), 0);
}

// The demos' check of the levels in play hashes each map's bytes: a map
// that is a FIFO or a device hashes as one that cannot be read.
TEST_F(SpecialFiles, TheLevelsHashTakesAMapThatIsNotAFileAsUnreadable)
{
    LEVEL row = game_levels[0];
    std::string missing = folder + "/missing.map";
    row.map = missing.c_str();
    levels_use(&row, 1);
    uint32_t unreadable = statehash_levels();
    for (const KIND &kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::string path = folder + "/" + std::to_string(&kind - kinds) + ".map";
        ASSERT_TRUE(kind.make(path));
        row.map = path.c_str();
        levels_use(&row, 1);
        EXPECT_EQ(statehash_levels(), unreadable);
    }
}

} // namespace
