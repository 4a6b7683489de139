// Screenshots: the pictures folder, the next free number and the PNG file.
#include "screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform.h"
#include "safefile.h"

namespace
{

constexpr const char *SHOT_PREFIX = "snowgame-"; // a screenshot's name: prefix, number, extension
constexpr const char *SHOT_EXTENSION = ".png";
constexpr int SHOT_TRIES = 100; // names tried when others take them meanwhile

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
    std::vector<std::string> names;
    platform_list_folder(folder, &names);
    int highest = 0;
    for (const std::string &name : names) {
        int number = _shot_number(name.c_str());
        highest = number > highest ? number : highest;
    }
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
    std::string pictures = platform_pictures_folder();
    return pictures.empty() ? "screenshots" : pictures + "/snowgame";
}

bool screenshot_save(BITMAP *picture, int scale, const std::string &folder, std::string *path,
                     std::string *reason)
{
    if (int error = platform_make_folders(folder)) {
        *reason = "couldn't make the folder '" + folder + "' (" + strerror(error) + ")";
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
        if (platform_file_kind(name) == PLATFORM_MISSING)
            return false; // not taken by another: the write itself failed
    }
    return false;
}
