// The game's icon: the snowman's head with its carrot nose and scarf, drawn
// large in the game's palette and shrunk to each icon size, so the shading
// dithers average into smooth gradients and the edges into soft alpha.
#include "art_icon.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <png.h>
#include <sys/stat.h>
#include <vector>

#include "art_image.h"
#include "safefile.h"

static const int ICON_SIZES[] = {16, 32, 48, 64, 128, 256};
static const int SUPERSAMPLE = 4; // drawn this many times larger, then averaged

// An RGBA picture, 8 bits a channel, rows top to bottom.
struct Rgba {
    int w, h;
    std::vector<uint8_t> px;
};

// Grows an outline of colour c, `width` pixels thick, around every drawn shape.
static void outline_thick(Image &img, Rgb c, int width)
{
    Image src = img;
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++) {
            if (src.get(x, y) != MASK)
                continue;
            bool near = false;
            for (int dy = -width; dy <= width && !near; dy++)
                for (int dx = -width; dx <= width && !near; dx++)
                    near = dx * dx + dy * dy <= width * width && src.get(x + dx, y + dy) != MASK;
            if (near)
                img.put(x, y, c);
        }
}

// The head in a square of n pixels; all sizes are fractions of n.
static Image icon_head(int n)
{
    Image img(n, n);
    double cx = 0.42 * n, cy = 0.43 * n, r = 0.33 * n;
    // The scarf's tail hangs behind the head, on the left.
    fill_polygon(img,
                 {cx - 0.30 * n, cy + 0.22 * n, cx - 0.12 * n, cy + 0.28 * n, cx - 0.20 * n, 0.93 * n,
                  cx - 0.35 * n, 0.88 * n},
                 pal("red0"));
    shaded_ball(img, cx, cy, r, pal("snow3"), pal("snow1"), pal("snow0"), pal("snow3"));
    // The scarf's knot round the neck.
    double sy = cy + 0.86 * r;
    fill_ellipse(img, cx, sy, 0.92 * r, 0.22 * r, pal("red1"));
    thick_line(img, cx - 0.6 * r, sy - 0.08 * r, cx + 0.55 * r, sy - 0.08 * r, 0.06 * n, pal("red2"));
    // Coal eyes, looking the way the nose points.
    for (double ex : {cx + 0.12 * r, cx + 0.55 * r})
        fill_ellipse(img, ex, cy - 0.32 * r, 0.12 * r, 0.16 * r, pal("coal"));
    // A coal smile under the nose: dots on the lower half of an ellipse.
    for (int deg = 30; deg <= 150; deg += 30) {
        double t = deg * M_PI / 180;
        fill_circle(img, cx + 0.25 * r + 0.38 * r * std::cos(t), cy + 0.2 * r + 0.25 * r * std::sin(t),
                    0.08 * r, pal("coal"));
    }
    // The carrot nose, reaching past the head to the right.
    double ny = cy - 0.02 * r, nx = cx + 0.62 * r;
    fill_polygon(img, {nx, ny - 0.14 * n, 0.94 * n, ny + 0.05 * n, nx, ny + 0.10 * n}, pal("carrot1"));
    thick_line(img, nx + 0.02 * n, ny - 0.06 * n, 0.78 * n, ny - 0.02 * n, 0.025 * n, pal("carrot2"));
    thick_line(img, nx + 0.02 * n, ny + 0.06 * n, 0.82 * n, ny + 0.05 * n, 0.025 * n, pal("carrot0"));
    outline_thick(img, pal("outline"), std::max(1, n / 40));
    return img;
}

// Averages each factor x factor block; mask pixels count as transparent.
static Rgba shrink(const Image &big, int factor)
{
    Rgba out{big.w / factor, big.h / factor, {}};
    out.px.resize(out.w * out.h * 4);
    for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++) {
            int sum[3] = {0, 0, 0}, drawn = 0;
            for (int sy = 0; sy < factor; sy++)
                for (int sx = 0; sx < factor; sx++) {
                    Rgb c = big.get(x * factor + sx, y * factor + sy);
                    if (c == MASK)
                        continue;
                    sum[0] += c >> 16;
                    sum[1] += (c >> 8) & 0xFF;
                    sum[2] += c & 0xFF;
                    drawn++;
                }
            uint8_t *p = &out.px[(y * out.w + x) * 4];
            for (int i = 0; i < 3; i++)
                p[i] = drawn ? (uint8_t)((sum[i] + drawn / 2) / drawn) : 0;
            p[3] = (uint8_t)((drawn * 255 + factor * factor / 2) / (factor * factor));
        }
    return out;
}

static void png_write_rgba(const Rgba &img, const std::string &path)
{
    SAFE_FILE file;
    std::string reason;
    if (!safefile_begin(&file, path.c_str(), &reason))
        art_fail(reason);
    FILE *f = file.out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        safefile_abandon(&file);
        art_fail("Couldn't write the PNG '" + path + "'");
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, img.w, img.h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.h; y++)
        png_write_row(png, &img.px[y * img.w * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (!safefile_commit(&file, &reason))
        art_fail(reason);
}

static void make_dir(const std::string &path)
{
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        art_fail("Couldn't create the folder '" + path + "'");
}

void icon_write_all(const std::string &out_dir)
{
    make_dir(out_dir);
    for (int size : ICON_SIZES) {
        std::string dir = out_dir + "/" + std::to_string(size) + "x" + std::to_string(size);
        make_dir(dir);
        make_dir(dir + "/apps");
        png_write_rgba(shrink(icon_head(size * SUPERSAMPLE), SUPERSAMPLE), dir + "/apps/snowgame.png");
    }
}
