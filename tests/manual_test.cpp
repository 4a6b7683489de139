// The game's manual page against the settings the game reads: every
// setting of the [snowgame] section has its entry, and the page names no
// other. The options and exit statuses are checked against the programs
// themselves (tests/e2e/test_manual.py).
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "allegro_fixture.h"
#include "settings.h"

namespace
{

// The lines of section (".SH NAME") of the manual page at path.
std::string section(const std::string &path, const std::string &name)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string page = text.str();
    size_t start = page.find("\n.SH " + name + "\n");
    if (start == std::string::npos)
        return "";
    size_t end = page.find("\n.SH ", start + 1);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The settings an entry's heading names: ".B [snowgame] key_left, key_right".
std::set<std::string> manual_settings(const std::string &settings)
{
    std::set<std::string> names;
    std::istringstream lines(settings);
    const std::string heading = ".B [snowgame] ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(heading, 0) != 0)
            continue;
        std::istringstream words(line.substr(heading.size()));
        for (std::string word; std::getline(words, word, ',');)
            names.insert(word.substr(word.find_first_not_of(' ')));
    }
    return names;
}

// The warnings settings_load gives for text as the whole configuration.
std::string warnings_for(const std::string &text)
{
    FILE *warnings = tmpfile();
    settings_load(text, warnings);
    std::string said;
    rewind(warnings);
    for (int c; (c = fgetc(warnings)) != EOF;)
        said += static_cast<char>(c);
    fclose(warnings);
    return said;
}

} // namespace

TEST(ManualPage, ListsEverySettingTheGameReadsAndNoOther)
{
    snow_test_start_allegro();
    std::set<std::string> read;
    for (int i = 0; settings_name(i); i++) {
        std::string name = settings_name(i);
        read.insert(name);
        // The table is the reader's: a value no setting takes is warned of under its name.
        std::string said = warnings_for("[snowgame]\n" + name + " = ~\n");
        EXPECT_NE(said.find("[snowgame] " + name + " = \"~\""), std::string::npos) << name << ": " << said;
    }
    settings_reset();
    ASSERT_GE(read.size(), 16u);
    std::string page = std::string(SNOW_SOURCE_DIR) + "/packaging/snowgame.6.in";
    std::set<std::string> listed = manual_settings(section(page, "SETTINGS"));
    for (const std::string &name : read)
        EXPECT_TRUE(listed.count(name)) << name << " is read from allegro.cfg but not in " << page;
    for (const std::string &name : listed)
        EXPECT_TRUE(read.count(name)) << name << " is in " << page << " but the game reads no such setting";
}
