// Writing through a temporary file: what is left under the name, and beside
// it, when a write works and when it cannot (a full disk and a read-only
// folder are the end-to-end tests' part: robust_ending.py).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "safefile.h"

namespace
{

class SafeFile : public ::testing::Test
{
  protected:
    std::string folder;

    void SetUp() override
    {
        char name[] = "/tmp/snow-safefile-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    std::string path(const std::string &name) const { return folder + "/" + name; }

    std::string read(const std::string &name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    void write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    // Everything in the folder, one name a line, sorted.
    std::string listing(void) const
    {
        std::string command = "ls -A '" + folder + "'";
        FILE *ls = popen(command.c_str(), "r");
        std::string names;
        char line[512];
        while (ls && fgets(line, sizeof line, ls))
            names += line;
        if (ls)
            pclose(ls);
        return names;
    }

    mode_t mode(const std::string &name) const
    {
        struct stat info;
        return stat(path(name).c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
};

TEST_F(SafeFile, ANewFileIsWrittenWholeWithTheUsualModeAndNothingBeside)
{
    std::string reason;
    ASSERT_TRUE(safefile_write(path("a.dem").c_str(), "hello\n", 6, &reason)) << reason;
    EXPECT_EQ(read("a.dem"), "hello\n");
    EXPECT_EQ(listing(), "a.dem\n");
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(mode("a.dem"), 0666 & ~mask);
}

TEST_F(SafeFile, AReplacedFileKeepsItsModeAndAnEmptyFileIsAFile)
{
    write("level1.txt", "the earlier text\n");
    chmod(path("level1.txt").c_str(), 0640);
    std::string reason;
    ASSERT_TRUE(safefile_write(path("level1.txt").c_str(), "", 0, &reason)) << reason;
    EXPECT_EQ(read("level1.txt"), "");
    EXPECT_EQ(mode("level1.txt"), 0640u);
    EXPECT_EQ(listing(), "level1.txt\n");
}

TEST_F(SafeFile, TheTemporaryFileSitsBesideAndKeepsTheExtension)
{
    SAFE_FILE file;
    std::string reason;
    ASSERT_TRUE(safefile_begin(&file, path("shot.bmp").c_str(), &reason)) << reason;
    EXPECT_EQ(file.temporary.rfind(path("shot.bmp."), 0), 0u) << file.temporary;
    EXPECT_EQ(file.temporary.substr(file.temporary.size() - 4), ".bmp") << file.temporary;
    // A writer that writes by name writes into the temporary file.
    std::ofstream(file.temporary, std::ios::binary) << "picture";
    ASSERT_TRUE(safefile_commit(&file, &reason)) << reason;
    EXPECT_EQ(read("shot.bmp"), "picture");
    EXPECT_EQ(listing(), "shot.bmp\n");
}

TEST_F(SafeFile, AnAbandonedFileLeavesTheEarlierOneAndNothingBeside)
{
    write("a.map", "earlier");
    SAFE_FILE file;
    std::string reason;
    ASSERT_TRUE(safefile_begin(&file, path("a.map").c_str(), &reason)) << reason;
    fputs("half", file.out);
    safefile_abandon(&file);
    EXPECT_EQ(read("a.map"), "earlier");
    EXPECT_EQ(listing(), "a.map\n");
}

// Failures that need no special file system: one line each, the earlier
// thing under the name untouched, nothing left beside it.
TEST_F(SafeFile, FailuresLeaveWhatWasThereAndSayWhyInOneLine)
{
    std::string reason;
    EXPECT_FALSE(safefile_write(path("no-folder/a.dem").c_str(), "x", 1, &reason));
    EXPECT_EQ(reason, "couldn't write '" + path("no-folder/a.dem") + "' (No such file or directory)");

    ASSERT_EQ(mkdir(path("in-the-way").c_str(), 0755), 0);
    write("in-the-way/inside", "kept");
    EXPECT_FALSE(safefile_write(path("in-the-way").c_str(), "x", 1, &reason));
    EXPECT_EQ(reason, "couldn't write '" + path("in-the-way") + "' (Is a directory)");
    EXPECT_EQ(read("in-the-way/inside"), "kept");
    EXPECT_EQ(listing(), "in-the-way\n");

    // A stream that failed on the way (here: closed under it) fails the
    // commit, and the earlier file says it is kept.
    write("b.dem", "earlier");
    SAFE_FILE file;
    ASSERT_TRUE(safefile_begin(&file, path("b.dem").c_str(), &reason)) << reason;
    close(fileno(file.out));
    fputs("lost", file.out);
    EXPECT_FALSE(safefile_commit(&file, &reason));
    EXPECT_EQ(reason,
              "couldn't write '" + path("b.dem") + "' (Bad file descriptor); the earlier file is kept whole");
    EXPECT_EQ(read("b.dem"), "earlier");
    EXPECT_EQ(listing(), "b.dem\nin-the-way\n");
}

// Reading: only a regular file, and never a wait. Every case runs each of
// the three readers; a FIFO with no writer would block any of them for good
// if it were opened the ordinary way.
TEST_F(SafeFile, OnlyARegularFileIsReadAndNothingElseBlocks)
{
    write("a.txt", "twelve bytes");
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(path("folder").c_str(), 0755), 0);
    // A listening socket left in the folder (its name must fit sun_path).
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path("sock").size(), sizeof address.sun_path);
    strcpy(address.sun_path, path("sock").c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    struct Case {
        std::string path;
        std::string reason; // empty: read
        int error;          // errno after a refusal
    } cases[] = {
        {path("a.txt"), "", 0},
        {path("missing"), "couldn't read '" + path("missing") + "' (No such file or directory)", ENOENT},
        {path("pipe"), "'" + path("pipe") + "' is a FIFO, not a file", EINVAL},
        {path("folder"), "'" + path("folder") + "' is a folder, not a file", EINVAL},
        {path("sock"), "'" + path("sock") + "' is a socket, not a file", EINVAL},
        {"/dev/null", "'/dev/null' is a device, not a file", EINVAL},
        {"/dev/zero", "'/dev/zero' is a device, not a file", EINVAL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        std::string reason, bytes;
        FILE *in = safefile_open_read(c.path.c_str(), &reason);
        EXPECT_EQ(in != nullptr, c.reason.empty());
        if (in)
            fclose(in);
        else
            EXPECT_EQ(reason, c.reason);
        reason.clear();
        EXPECT_EQ(safefile_check_read(c.path.c_str(), &reason), c.reason.empty());
        EXPECT_EQ(reason, c.reason);
        reason.clear();
        EXPECT_EQ(safefile_read(c.path.c_str(), 100, &bytes, &reason), c.reason.empty());
        EXPECT_EQ(reason, c.reason);
        if (c.reason.empty())
            EXPECT_EQ(bytes, "twelve bytes");
        else
            EXPECT_EQ(errno, c.error);
    }
    close(sock);
}

TEST_F(SafeFile, AFileIsReadUpToItsLimitAndALargerOneRefused)
{
    std::string big(200000, 'x'); // more than one chunk of reading
    write("big", big);
    std::string bytes, reason;
    EXPECT_TRUE(safefile_read(path("big").c_str(), big.size(), &bytes, &reason)) << reason;
    EXPECT_EQ(bytes, big);
    EXPECT_FALSE(safefile_read(path("big").c_str(), big.size() - 1, &bytes, &reason));
    EXPECT_EQ(reason, "'" + path("big") + "' is larger than 199999 bytes");
    EXPECT_EQ(bytes, "");
    write("empty", "");
    EXPECT_TRUE(safefile_read(path("empty").c_str(), 0, &bytes, &reason)) << reason;
    // The file read is back to blocking reads: a reader's fread gets it all.
    FILE *in = safefile_open_read(path("big").c_str(), &reason);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(fcntl(fileno(in), F_GETFL) & O_NONBLOCK, 0);
    fclose(in);
}

} // namespace
