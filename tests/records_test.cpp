// The records file and the rules of its tables.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "records.h"

namespace
{

// A file in the exact form records_format writes: header, reached, level times in rising order,
// the game's time, scores best first, end. It also holds the edge cases: levels 2 and 3 have no
// line, two scores are equal, one name has a space in it and the last score has no name.
const char *const WHOLE = "snowgame records 1\n"
                          "reached 4\n"
                          "level 1 2345\n"
                          "level 4 9000\n"
                          "game 40211\n"
                          "score 12300 5 TILKO\n"
                          "score 12300 3 A B\n"
                          "score 50 1\n"
                          "end\n";

// Binary mode keeps CR and LF as they are on disk, which the byte for byte comparisons need. A
// file that cannot be opened gives an empty string, the same as an empty file, so a test that a
// file is absent has to ask access() instead.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The stream is a temporary, closed and flushed at the end of the
// statement, so the code under test can read the file straight after.
void write_file(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A scratch folder, removed with what it holds.
struct Folder {
    std::string path;
    Folder()
    {
        // mkdtemp writes the name it chose over the X's, so the template must be a writable array
        // and not a string literal.
        char name[] = "/tmp/snow-records-XXXXXX";
        path = mkdtemp(name);
    }
    // Also runs when an ASSERT leaves the test early. The folder must be writable by then, or rm
    // cannot remove the files in it. A fatal ASSERT cannot be used in a destructor, hence
    // ADD_FAILURE.
    ~Folder()
    {
        std::string command = "rm -rf '" + path + "'";
        if (system(command.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << path;
    }
    std::string file(const char *name) const { return path + "/" + name; }
};

} // namespace

TEST(RecordsFile, AWholeFileReadsAndWritesBackByteForByte)
{
    RECORDS records;
    std::string error;
    ASSERT_TRUE(records_parse(WHOLE, &records, &error)) << error;
    EXPECT_EQ(records.reached, 4);
    EXPECT_EQ(records.best_level[1], 2345);
    // A level with no line in the file has the time 0, which stands for no time yet.
    EXPECT_EQ(records.best_level[2], 0);
    EXPECT_EQ(records.best_level[4], 9000);
    EXPECT_EQ(records.best_game, 40211);
    ASSERT_EQ(records.score_count, 3);
    EXPECT_STREQ(records.scores[1].name, "A B");
    EXPECT_STREQ(records.scores[2].name, "");
    EXPECT_EQ(records.scores[2].level, 1);
    // Holds because WHOLE is already in the order and spacing of the writer; a change to either in
    // records_format must be made in WHOLE too.
    EXPECT_EQ(records_format(records), WHOLE);

    // records still holds what WHOLE gave it, so the zeros below also show that a parse drops the
    // earlier contents.
    RECORDS empty;
    records_clear(&empty);
    ASSERT_TRUE(records_parse(records_format(empty), &records, &error)) << error;
    EXPECT_EQ(records.reached, 0);
    EXPECT_EQ(records.score_count, 0);
}

TEST(RecordsFile, AnythingButAWholeFileIsRefusedWithItsLine)
{
    struct Case {
        const char *text;
        const char *error_part;
    };
    const Case cases[] = {
        {"", "line 1: not a records file"},
        {"snowgame records 2\nend\n", "line 1: not a records file"},
        {"snowgame records 1\nreached 2\n", "line 3: the file ends before its \"end\" line"},
        {"snowgame records 1\nreached 2\nend", "line 3: the file ends before"}, // cut in its last line
        {"snowgame records 1\nreached 2\nlevel 1 23", "line 3: the file ends before"},
        {"snowgame records 1\nend\nreached 2\n", "line 3: text after the \"end\" line"},
        {"snowgame records 1\nreached 33\nend\n", "line 2: the level reached"},
        {"snowgame records 1\nreached -1\nend\n", "line 2: the level reached"},
        {"snowgame records 1\nreached  2\nend\n", "line 2: the level reached"},
        {"snowgame records 1\nlevel 0 100\nend\n", "line 2: a level's time"},
        {"snowgame records 1\nlevel 1 0\nend\n", "line 2: a level's time"},
        {"snowgame records 1\nlevel 1 1234567890\nend\n", "line 2: a level's time"},
        {"snowgame records 1\nlevel 1 12x\nend\n", "line 2: a level's time"},
        {"snowgame records 1\nlevel 1 5\nlevel 1 6\nend\n", "line 3: level 1 has a second time"},
        {"snowgame records 1\ngame 5\ngame 6\nend\n", "line 3: the whole game's time"},
        {"snowgame records 1\nscore 10 1 tilko\nend\n", "line 2: a score is not"},
        {"snowgame records 1\nscore 10 1 NINELETTR\nend\n", "line 2: a score is not"},
        {"snowgame records 1\nscore 10 0 A\nend\n", "line 2: a score is not"},
        {"snowgame records 1\nscore 10 1\nscore 20 1\nend\n", "line 3: the scores are not best first"},
        {"snowgame records 1\nscore 9 1\nscore 8 1\nscore 7 1\nscore 6 1\nscore 5 1\nscore 4 1\n"
         "score 3 1\nscore 2 1\nscore 1 1\nscore 0 1\nscore 0 1\nend\n",
         "line 12: more than ten scores"},
        {"snowgame records 1\nbest 5\nend\n", "line 2: \"best\" is not a record"},
        {"snowgame records 1\nsc\x9e\tore 5\nend\n", "line 2: \"sc??ore\" is not a record"},
        {"snowgame records 1\r\nreached 3\r5\r\nend\r\n", "line 2: the level reached"}, // CR LF ends a line, a lone CR does not
    };
    for (const Case &c : cases) {
        RECORDS records;
        // A value no case could leave behind, so the 0 checked below must come from the refusal
        // itself.
        records.reached = 7;
        std::string error;
        EXPECT_FALSE(records_parse(c.text, &records, &error)) << c.text;
        // rfind from position 0 can match at the very start alone, so this asks whether the
        // message begins with error_part; its remaining words are free to change.
        EXPECT_EQ(error.rfind(c.error_part, 0), 0u) << c.text << "\nsaid: " << error;
        EXPECT_EQ(records.reached, 0) << "a refused file leaves the records empty";
    }
    RECORDS records;
    std::string error;
    EXPECT_FALSE(records_parse(std::string("snowgame records 1\nreached 1\0\nend\n", 33), &records, &error));
}

TEST(RecordsFile, ADamagedFileKeepsEachLineThatReadsByItself)
{
    struct Case {
        const char *text;
        int kept;         // lines kept
        const char *body; // the records kept, as their file holds them between header and "end"
    };
    // The level reached is raised to fit the other lines kept: a time for level 3 means level 4
    // was reached, a score made on level 5 means level 5, and a time for level 32 stays at 32. A
    // score line alone, on level 1, gives reached 1.
    const Case cases[] = {
        {"snowgame records 1\nreached 3\nlevel 2 12", 1, "reached 3\n"}, // the last line may be cut
        {"snowgame records 1\nreached 3\nlevel 2 12x\nlevel 1 500\nscore 70 2 TILKO\nend\n", 3,
         "reached 3\nlevel 1 500\nscore 70 2 TILKO\n"},
        {"reached 2\r\nlevel 1 600\r\nend\r\n", 2, "reached 2\nlevel 1 600\n"}, // no header; CR LF
        {"snowgame records 1\nreachd 4\nlevel 3 100\nend\n", 1, "reached 4\nlevel 3 100\n"},
        {"snowgame records 1\nreached 1\nscore 900 5 A\nscore\nend\n", 2, "reached 5\nscore 900 5 A\n"},
        {"snowgame records 1\nreached 1\nlevel 32 9\nend\nx\n", 2, "reached 32\nlevel 32 9\n"},
        {"snowgame records 1\nreached 5\nreached 2\nlevel 1 500\nlevel 1 400\ngame 90\ngame 80\nend\nend\n",
         6, "reached 5\nlevel 1 400\ngame 80\n"}, // of two, the better
        {"snowgame records 1\nscore 5 1 B\nscore 9 1\nscore 5 1 C\nscore 1 1\nscore 2 1\nscore 3 1\n"
         "score 4 1\nscore 6 1\nscore 7 1\nscore 8 1\nscore 9 1 D\nscore 0 1\nend\n",
         12,
         "reached 1\nscore 9 1\nscore 9 1 D\nscore 8 1\nscore 7 1\nscore 6 1\nscore 5 1 B\nscore 5 1 C\n"
         "score 4 1\nscore 3 1\nscore 2 1\n"}, // the ten best, an equal one after the earlier
        {"\x89PNG\r\n\x1a\nreached\0 3\n\xff\xfe", 0, ""},
    };
    for (const Case &c : cases) {
        RECORDS records;
        std::string error;
        // Salvage is meant for text the strict parse refuses, so a case that parsed whole would
        // test nothing here.
        ASSERT_FALSE(records_parse(c.text, &records, &error)) << c.text;
        // The count is of lines that read well, not of records left at the end: twelve good score
        // lines count as 12 though the table holds ten, and both of two rival times for one level
        // are counted.
        EXPECT_EQ(records_salvage(c.text, &records), c.kept) << c.text;
        // The writer puts out a reached line even for empty records, so a case with nothing kept
        // is compared with that line.
        std::string body = c.kept ? c.body : "reached 0\n";
        EXPECT_EQ(records_format(records), "snowgame records 1\n" + body + "end\n") << c.text;
    }
}

TEST(RecordsFile, ADamagedFileIsSetAsideNeverReplacedWhatItHoldsWrittenAnew)
{
    Folder folder;
    std::string path = folder.file("records.txt");
    RECORDS records;
    RECORDS_DAMAGE damage;
    EXPECT_TRUE(records_load(path.c_str(), &records, &damage)) << "a missing file is no damage";
    EXPECT_EQ(records.score_count, 0);

    // The last line has no newline, so its 12 may be the start of a longer number; it is dropped
    // and only the reached line is kept.
    const std::string cut = "snowgame records 1\nreached 2\nlevel 1 12"; // cut short
    // Two rounds with the same damage: the first takes the plain name, and the second finds it
    // taken and moves on to -2, leaving the first copy untouched.
    for (const char *name : {"records.txt.damaged", "records.txt.damaged-2"}) {
        write_file(path, cut);
        EXPECT_FALSE(records_load(path.c_str(), &records, &damage));
        EXPECT_EQ(records.reached, 2);
        EXPECT_EQ(damage.aside, folder.file(name));
        EXPECT_EQ(damage.kept, 1);
        EXPECT_EQ(damage.note, "records: '" + path +
                                   "' line 3: the file ends before its \"end\" line; set aside as '" +
                                   folder.file(name) + "', 1 line of it kept");
        EXPECT_EQ(read_file(path), "snowgame records 1\nreached 2\nend\n") << "what was kept, written anew";
        EXPECT_EQ(read_file(folder.file(name)), cut) << "the damaged file is moved whole";
    }
    EXPECT_TRUE(records_load(path.c_str(), &records, &damage)) << "the file written anew reads whole";

    write_file(path, "nothing of records\n");
    EXPECT_FALSE(records_load(path.c_str(), &records, &damage));
    EXPECT_EQ(damage.kept, 0);
    // Looks for the ending alone, as the reason given before it is not what this step checks.
    EXPECT_NE(damage.note.find("set aside as '" + folder.file("records.txt.damaged-3") +
                               "', starting with no records"),
              std::string::npos)
        << damage.note;
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "nothing kept, nothing written";

    // The rounds above took the plain name, -2 and -3, so filling 4 to 999 leaves no name free and
    // the next damaged file cannot be moved.
    for (int n = 4; n < 1000; n++) // every name a damaged file may take is taken
        write_file(folder.file(("records.txt.damaged-" + std::to_string(n)).c_str()), "");
    write_file(path, cut);
    EXPECT_FALSE(records_load(path.c_str(), &records, &damage));
    EXPECT_EQ(damage.aside, "") << "a file that could not be moved is to be left alone";
    EXPECT_EQ(records.reached, 2) << "what it holds is still in play";
    EXPECT_EQ(damage.note,
              "records: '" + path +
                  "' line 3: the file ends before its \"end\" line; 1 line of it kept, "
                  "none written this run, as it could not be set aside (a thousand files set aside already)");
    // With no copy set aside, writing the kept line anew would destroy the sole copy of the
    // damaged text, so the file must still be as it was.
    EXPECT_EQ(read_file(path), cut);
}

TEST(RecordsFile, AFailedSaveKeepsTheEarlierFileWhole)
{
    Folder folder;
    std::string path = folder.file("records.txt");
    RECORDS records;
    std::string error;
    ASSERT_TRUE(records_parse(WHOLE, &records, &error));
    ASSERT_TRUE(records_save(path.c_str(), records, &error)) << error;
    EXPECT_EQ(read_file(path), WHOLE);

    records.reached = 5;
    // Without write permission on the folder no file can be created or renamed in it, yet the
    // records file itself could still be opened for writing. A save that wrote straight over the
    // old file would therefore succeed and fail this test.
    ASSERT_EQ(chmod(folder.path.c_str(), 0500), 0);
    // The result is stored and checked later, so that no failed assertion can come between the two
    // chmod calls and leave a folder that can't be removed.
    bool saved = records_save(path.c_str(), records, &error);
    chmod(folder.path.c_str(), 0700);
    if (geteuid() != 0) { // root writes anywhere
        EXPECT_FALSE(saved);
        EXPECT_NE(error.find("the earlier file is kept whole"), std::string::npos) << error;
        EXPECT_EQ(read_file(path), WHOLE);
    }
    std::string missing_folder = folder.file("gone/records.txt");
    EXPECT_FALSE(records_save(missing_folder.c_str(), records, &error));
    EXPECT_EQ(error.rfind("couldn't write '" + missing_folder + "'", 0), 0u) << error;
}

TEST(RecordsRules, BestTimesAndLevelsReachedOnlyImprove)
{
    RECORDS records;
    records_clear(&records);
    // The stored 0 means no time, so the first time given is a best although it is not below 0.
    EXPECT_TRUE(records_level_time(&records, 2, 3000));
    EXPECT_FALSE(records_level_time(&records, 2, 3000)) << "an equal time is no new best";
    EXPECT_TRUE(records_level_time(&records, 2, 2999));
    // Level 0, a level past the last and a time of 0 ticks are refused and change nothing; levels
    // count from 1.
    EXPECT_FALSE(records_level_time(&records, 0, 10));
    EXPECT_FALSE(records_level_time(&records, RECORD_LEVELS + 1, 10));
    EXPECT_FALSE(records_level_time(&records, 1, 0));
    EXPECT_EQ(records.best_level[2], 2999);

    EXPECT_TRUE(records_game_time(&records, 50000));
    EXPECT_FALSE(records_game_time(&records, 50001));
    EXPECT_EQ(records.best_game, 50000);

    EXPECT_TRUE(records_reach(&records, 3));
    EXPECT_FALSE(records_reach(&records, 2));
    EXPECT_FALSE(records_reach(&records, 3));
    EXPECT_EQ(records.reached, 3);
}

TEST(RecordsRules, TheTableKeepsTheTenBestInOrderAndCleansNames)
{
    RECORDS records;
    records_clear(&records);
    // Rising scores each push the others down, so place i ends up holding 1000 - 100 * i: 1000 at
    // 0, 500 at 5, 100 at 9.
    for (int score = 100; score <= 1000; score += 100)
        EXPECT_EQ(records_add_score(&records, "x", score, 1), 0) << "each better score goes first";
    EXPECT_EQ(records.score_count, RECORD_SCORES);
    EXPECT_EQ(records_score_place(records, 100), -1)
        << "a full table's last score is not beaten by an equal one";
    EXPECT_EQ(records_add_score(&records, "late", 50, 1), -1);
    // Goes in after the 500 at place 5, moving 400, 300 and 200 to places 7 to 9. The name is put
    // in capitals and cut to eight characters, the space included.
    EXPECT_EQ(records_add_score(&records, "tilko carrot!", 500, 4), 6) << "below the earlier 500";
    EXPECT_STREQ(records.scores[6].name, "TILKO CA");
    EXPECT_EQ(records.scores[6].level, 4);
    EXPECT_EQ(records.scores[5].score, 500);
    EXPECT_EQ(records.scores[9].score, 200) << "the 100 dropped off the end";
    // The byte 0xff and the dash each become a space, hence two between A and B. 950 falls between
    // 1000 and 900, at place 1.
    EXPECT_EQ(records_add_score(&records, "a\xff-b", 950, 2), 1);
    EXPECT_STREQ(records.scores[1].name, "A  B");

    // What the cleaning lets through must be accepted by the strict parser, or a saved table would
    // be refused at the next load.
    RECORDS back;
    std::string error;
    ASSERT_TRUE(records_parse(records_format(records), &back, &error)) << error;
    EXPECT_EQ(records_format(back), records_format(records));
}

TEST(RecordsTime, TicksShowAsMinutesSecondsAndHundredthsCut)
{
    // Sixty ticks make a second and the hundredths are cut, not rounded: 59 ticks are 98.33
    // hundredths, shown as 98. Minutes run on past 59 with no hours, and a negative count shows as
    // zero. The largest int is 596523 minutes, 14 seconds and 7 ticks, which guards against
    // overflow when ticks are scaled to hundredths.
    const struct {
        int ticks;
        const char *text;
    } cases[] = {
        {0, "0:00.00"},    {1, "0:00.01"},
        {2, "0:00.03"},    {59, "0:00.98"},
        {60, "0:01.00"},   {3599, "0:59.98"},
        {3600, "1:00.00"}, {60 * 600 + 30, "10:00.50"},
        {-5, "0:00.00"},   {2147483647, "596523:14.11"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.text, records_time_text(c.ticks)) << c.ticks;
}

TEST(RecordsRules, AnAttemptKeepsOnlyWhatItsGameMayKeep)
{
    // Level 1 died once, then finished; level 2 finished; the battle's end on 3.
    RECORDS records;
    records_clear(&records);
    RECORD_GAME game{false, 0};
    // Returns flags for what improved, here none. The 500 ticks are still added to the running
    // total in game, which matters for the sum checked below.
    EXPECT_EQ(0, records_attempt(&records, &game, 1, 500, false, false, false));
    EXPECT_EQ(0, records.best_level[1]) << "a death keeps no time";
    EXPECT_EQ(RECORD_REACHED | RECORD_LEVEL_BEST,
              records_attempt(&records, &game, 1, 900, true, false, false));
    EXPECT_EQ(RECORD_REACHED | RECORD_LEVEL_BEST,
              records_attempt(&records, &game, 2, 1000, true, false, false));
    // Ending the game on level 3 opens no further level, so the reached flag is absent and reached
    // stays at 3.
    EXPECT_EQ(RECORD_LEVEL_BEST | RECORD_GAME_BEST,
              records_attempt(&records, &game, 3, 700, true, true, false));
    EXPECT_EQ(3, records.reached);
    EXPECT_EQ(900, records.best_level[1]);
    EXPECT_EQ(500 + 900 + 1000 + 700, records.best_game) << "the whole game counts every attempt";
    EXPECT_EQ(0, records_game_place(records, game, 10, false));

    // Begun late: a faster last level is its best, never the whole game's.
    RECORD_GAME late{true, 0};
    // 100 ticks beat the level's 700, but a total of 100 must not replace 3100, as this game
    // skipped the levels before.
    EXPECT_EQ(RECORD_LEVEL_BEST, records_attempt(&records, &late, 3, 100, true, true, false));
    EXPECT_EQ(3100, records.best_game);
    // The score table is still empty, so the -1 comes from the late start and not from the score.
    EXPECT_EQ(-1, records_game_place(records, late, 99999, false));

    // An assist on: the level is reached, nothing else kept.
    RECORDS fresh;
    records_clear(&fresh);
    RECORD_GAME assisted{false, 0};
    EXPECT_EQ(RECORD_REACHED, records_attempt(&fresh, &assisted, 1, 10, true, false, true));
    // Finishing level 1 already made level 2 the one reached, and the game ends here, so nothing
    // is left to improve.
    EXPECT_EQ(0, records_attempt(&fresh, &assisted, 2, 10, true, true, true));
    EXPECT_EQ(0, fresh.best_level[1]);
    EXPECT_EQ(0, fresh.best_game);
    EXPECT_EQ(-1, records_game_place(fresh, assisted, 99999, true));
}
