// Screenshots: the pictures folder, the next free number and the PNG file.
#include "screenshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "safefile.h"

extern char **environ;

namespace
{

constexpr const char *SHOT_PREFIX = "snowgame-"; // a screenshot's name: prefix, number, extension
constexpr const char *SHOT_EXTENSION = ".png";
constexpr int SHOT_TRIES = 100; // names tried when others take them meanwhile

// What `xdg-user-dir PICTURES` prints, without its line feed: "" when the
// tool is missing or fails. Started directly, no shell between.
std::string _pictures_folder(void)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>("xdg-user-dir"), const_cast<char *>("PICTURES"), nullptr};
    pid_t child;
    bool started = posix_spawnp(&child, argv[0], &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    std::string out;
    char chunk[256];
    ssize_t got;
    while (started && (got = read(pipe_ends[0], chunk, sizeof chunk)) != 0) {
        if (got > 0)
            out.append(chunk, static_cast<size_t>(got));
        else if (errno != EINTR)
            break;
    }
    close(pipe_ends[0]);
    int status = 0;
    if (started)
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    if (!started || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "";
    while (!out.empty() && (out.back() == '\n' || out.back() == '/'))
        out.pop_back();
    return out;
}

// Makes folder and the folders above it that are missing; false with errno.
bool _make_folders(const std::string &folder)
{
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            return true;
    }
}

// The number of a screenshot's name ("snowgame-0042.png": 42), 0 for other names.
int _shot_number(const char *name)
{
    size_t prefix = strlen(SHOT_PREFIX);
    if (strncmp(name, SHOT_PREFIX, prefix) != 0)
        return 0;
    char *end;
    long number = strtol(name + prefix, &end, 10);
    if (end == name + prefix || strcmp(end, SHOT_EXTENSION) != 0 || number <= 0 || number > 999999)
        return 0;
    return static_cast<int>(number);
}

// The highest number among folder's screenshots, 0 when there is none.
int _highest_shot(const std::string &folder)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    int highest = 0;
    while (struct dirent *entry = readdir(dir)) {
        int number = _shot_number(entry->d_name);
        highest = number > highest ? number : highest;
    }
    closedir(dir);
    return highest;
}

std::string _shot_name(const std::string &folder, int number)
{
    char name[32];
    snprintf(name, sizeof name, "%s%04d%s", SHOT_PREFIX, number, SHOT_EXTENSION);
    return folder + "/" + name;
}

// The picture at scale as 8-bit RGB rows, each pixel repeated scale times
// across and down.
std::vector<png_byte> _scaled_rgb(BITMAP *picture, int scale)
{
    int depth = bitmap_color_depth(picture);
    int width = picture->w * scale;
    std::vector<png_byte> rgb(static_cast<size_t>(width) * picture->h * scale * 3);
    png_byte *out = rgb.data();
    for (int y = 0; y < picture->h; y++) {
        png_byte *row = out;
        for (int x = 0; x < picture->w; x++) {
            int colour = getpixel(picture, x, y);
            for (int i = 0; i < scale; i++) {
                *out++ = static_cast<png_byte>(getr_depth(depth, colour));
                *out++ = static_cast<png_byte>(getg_depth(depth, colour));
                *out++ = static_cast<png_byte>(getb_depth(depth, colour));
            }
        }
        for (int i = 1; i < scale; i++, out += width * 3)
            memcpy(out, row, static_cast<size_t>(width) * 3);
    }
    return rgb;
}

// The PNG of rgb into out; false with libpng's message in *reason.
bool _write_png(FILE *out, const std::vector<png_byte> &rgb, int width, int height, std::string *reason)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_stdio(&image, out, 0, rgb.data(), width * 3, nullptr))
        return true;
    *reason = image.message;
    png_image_free(&image);
    return false;
}

// One try at path: false with *reason, and nothing at path from this try.
bool _save_as(const std::string &path, const std::vector<png_byte> &rgb, int width, int height,
              std::string *reason)
{
    SAFE_FILE file;
    if (!safefile_begin(&file, path.c_str(), reason))
        return false;
    std::string why;
    if (!_write_png(file.out, rgb, width, height, &why)) {
        safefile_abandon(&file);
        *reason = "couldn't write '" + path + "' (" + why + ")";
        return false;
    }
    return safefile_commit_new(&file, reason);
}

} // namespace

std::string screenshot_folder(void)
{
    std::string pictures = _pictures_folder();
    const char *home = getenv("HOME");
    std::string home_folder = home ? home : "";
    while (!home_folder.empty() && home_folder.back() == '/')
        home_folder.pop_back();
    if (pictures.empty() || pictures[0] != '/' || pictures == home_folder)
        return "screenshots";
    return pictures + "/snowgame";
}

bool screenshot_save(BITMAP *picture, int scale, const std::string &folder, std::string *path,
                     std::string *reason)
{
    if (!_make_folders(folder)) {
        *reason = "couldn't make the folder '" + folder + "' (" + strerror(errno) + ")";
        return false;
    }
    std::vector<png_byte> rgb = _scaled_rgb(picture, scale);
    int number = _highest_shot(folder) + 1;
    for (int i = 0; i < SHOT_TRIES; i++, number++) {
        std::string name = _shot_name(folder, number);
        if (_save_as(name, rgb, picture->w * scale, picture->h * scale, reason)) {
            *path = name;
            return true;
        }
        if (access(name.c_str(), F_OK) != 0)
            return false; // not taken by another: the write itself failed
    }
    return false;
}
