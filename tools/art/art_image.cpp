// Canvas, palette and drawing primitives of the art generator.
#include "art_image.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "safefile.h"

// Turns named colours, shapes, dithers and shading into pixels of an Image and encodes finished
// pictures as BMP bytes. palette_load must run before pal, pal_nearest or pal_shade, since they
// look colours up in this table. Shapes draw through Image::put, which drops pixels outside the
// canvas, so coordinates may run past its edges. MASK marks undrawn pixels, and outline,
// draw_sprite and rotate depend on it to tell shape from background. The BMP writers build the
// whole file in memory and pass it to file_write, which ends the program on failure.
static std::map<std::string, Rgb> palette;  // colours by name

void art_fail(const std::string &message)
{
    fprintf(stderr, "art: %s\n", message.c_str());
    exit(1);
}

bool palette_load(const std::string &path)
{
    std::string text, reason;
    if (!safefile_read(path.c_str(), 16 * 1024 * 1024, &text, &reason)) {
        // These two errno values print the reader's own reason, so nothing that could change errno
        // may come between the read and this test.
        if (errno == EINVAL || errno == EFBIG)
            fprintf(stderr, "art: %s\n", reason.c_str());
        else
            fprintf(stderr, "art: Couldn't open '%s'\n", path.c_str());
        return false;
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        int r, g, b;
        // Extra text after the blue value is ignored. A line holding only spaces is an error,
        // because only empty lines and those starting with # are skipped.
        if (!(fields >> name >> r >> g >> b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) {
            fprintf(stderr, "art: bad palette line '%s' in '%s'\n", line.c_str(), path.c_str());
            return false;
        }
        // A repeated name replaces the earlier colour. 255 128 0 is stored as 0xFF8000.
        palette[name] = (Rgb)((r << 16) | (g << 8) | b);
    }
    return true;
}

Rgb pal(const char *name)
{
    // Uses find because indexing the map would add a missing name as colour 0 instead of reporting
    // it.
    auto it = palette.find(name);
    if (it == palette.end())
        art_fail(std::string("no palette colour '") + name + "'");
    return it->second;
}

Rgb pal_nearest(Rgb c)
{
    int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
    Rgb best = 0;
    long best_d = -1;
    for (const auto &entry : palette) {
        Rgb p = entry.second;
        if (p == MASK)
            continue;
        long dr = r - (int)(p >> 16), dg = g - (int)((p >> 8) & 0xFF), db = b - (int)(p & 0xFF);
        // Squared distance weighted by channel: a difference of 10 costs 400 in green, 300 in red
        // and 200 in blue.
        long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // A negative best_d means no candidate yet. On a tie the colour whose name sorts first
        // stays; with no candidates at all the result is 0.
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = p;
        }
    }
    return best;
}

Rgb pal_shade(Rgb c, double f)
{
    // The cap stops a brightened channel from spilling into its neighbour: 200 * 1.5 gives 300 and
    // becomes 255.
    int r = std::min(255, (int)((c >> 16) * f)), g = std::min(255, (int)(((c >> 8) & 0xFF) * f));
    int b = std::min(255, (int)((c & 0xFF) * f));
    return pal_nearest((Rgb)((r << 16) | (g << 8) | b));
}

double noise_hash(int x, int y, int seed)
{
    // Unsigned arithmetic wraps on overflow, so negative coordinates and large products still give
    // repeatable values.
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + (uint32_t)seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Dividing 24 bits by 2^24 keeps the result below 1, so multiplying it by a width and
    // truncating gives a valid column.
    return (h & 0xFFFFFF) / (double)0x1000000;
}

double noise_smooth(double x, double period, int seed)
{
    double t = x / period;
    // floor, unlike a cast, keeps f in 0..1 for negative x too.
    int i = (int)std::floor(t);
    double f = t - i;
    // Flattens the curve at both ends so neighbouring cells join without a kink; f = 0.25 becomes
    // 0.15625.
    f = f * f * (3 - 2 * f);
    double a = noise_hash(i, 0, seed), b = noise_hash(i + 1, 0, seed);
    return a + (b - a) * f;
}

static const int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

bool dither(int x, int y, double t)
{
    // Thresholds run from 0.03125 to 0.96875, so t <= 0 sets no pixel, t >= 1 sets all, and 0.5
    // sets 8 of every 16.
    return (bayer4[y & 3][x & 3] + 0.5) / 16.0 < t;
}

Rgb dither_pick(int x, int y, double t, Rgb a, Rgb b)
{
    return dither(x, y, t) ? b : a;
}

void gradient_rows(Image &img, int y0, int y1, const std::vector<Rgb> &stops)
{
    // At least two stops are needed, since each row reads stops[band] and stops[band + 1].
    int bands = (int)stops.size() - 1;
    for (int y = y0; y <= y1; y++) {
        double t = (y1 == y0) ? 0 : (double)(y - y0) / (y1 - y0) * bands;
        // On the last row t equals bands; the clamp keeps band + 1 in range and f becomes 1, the
        // pure last colour. With four stops over rows 0..160, row 80 has t = 1.5, an even mix of
        // stops 1 and 2.
        int band = std::min((int)t, bands - 1);
        double f = t - band;
        for (int x = 0; x < img.w; x++)
            img.put(x, y, dither_pick(x, y, f, stops[band], stops[band + 1]));
    }
    // Below the gradient the last colour goes on, so nothing is left transparent.
    fill_rect(img, 0, y1 + 1, img.w - 1, img.h - 1, stops.back());
}

void fill_rect(Image &img, int x0, int y0, int x1, int y1, Rgb c)
{
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            img.put(x, y, c);
}

void fill_ellipse(Image &img, double cx, double cy, double rx, double ry, Rgb c)
{
    // Also keeps the divisions below from dividing by zero.
    if (rx <= 0 || ry <= 0)
        return;
    for (int y = (int)std::floor(cy - ry); y <= (int)std::ceil(cy + ry); y++)
        for (int x = (int)std::floor(cx - rx); x <= (int)std::ceil(cx + rx); x++) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0)
                img.put(x, y, c);
        }
}

void fill_circle(Image &img, double cx, double cy, double r, Rgb c)
{
    fill_ellipse(img, cx, cy, r, r, c);
}

void draw_line(Image &img, int x0, int y0, int x1, int y1, Rgb c)
{
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        img.put(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests must use this value from before err changes; when both pass, the step is
        // diagonal. From (0,0) to (2,1) the pixels are (0,0), (1,1), (2,1).
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void thick_line(Image &img, double x0, double y0, double x1, double y1, double width, Rgb c)
{
    double len = std::hypot(x1 - x0, y1 - y0);
    // Circles are stamped at most half a pixel apart, which leaves no gaps and rounds the ends.
    // The extra step keeps the divisor above zero when both ends coincide.
    int steps = (int)std::ceil(len * 2) + 1;
    for (int i = 0; i <= steps; i++) {
        double t = (double)i / steps;
        fill_circle(img, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c);
    }
}

void fill_polygon(Image &img, const std::vector<double> &xy, Rgb c)
{
    int n = (int)xy.size() / 2;
    double ymin = 1e9, ymax = -1e9;
    for (int i = 0; i < n; i++) {
        ymin = std::min(ymin, xy[2 * i + 1]);
        ymax = std::max(ymax, xy[2 * i + 1]);
    }
    for (int y = (int)std::floor(ymin); y <= (int)std::ceil(ymax); y++) {
        double sy = y + 0.5;
        std::vector<double> xs;
        for (int i = 0; i < n; i++) {
            double ax = xy[2 * i], ay = xy[2 * i + 1];
            double bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
            // One end counts as inclusive and the other not, so a vertex exactly on the scanline
            // isn't counted twice where edges continue through it. Horizontal edges never match,
            // which keeps by - ay nonzero.
            if ((ay <= sy && by > sy) || (by <= sy && ay > sy))
                xs.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
        }
        std::sort(xs.begin(), xs.end());
        // Fills between pairs of crossings, so overlapping parts of an outline can leave holes.
        // Crossings at 2.2 and 5.7 fill pixels 2..5, whose centres lie between them.
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int x = (int)std::ceil(xs[k] - 0.5); x <= (int)std::floor(xs[k + 1] - 0.5); x++)
                img.put(x, y, c);
    }
}

void shaded_ball(Image &img, double cx, double cy, double r, Rgb dark, Rgb mid, Rgb light, Rgb rim)
{
    for (int y = (int)std::floor(cy - r - 1); y <= (int)std::ceil(cy + r + 1); y++)
        for (int x = (int)std::floor(cx - r - 1); x <= (int)std::ceil(cx + r + 1); x++) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double d = std::sqrt(dx * dx + dy * dy);
            if (d > r + 0.9)
                continue;
            // The rim lies outside the radius, so the ball covers up to 0.9 pixels more than r.
            if (d > r) {
                img.put(x, y, rim);
                continue;
            }
            // Brightness from the light direction (top-left) and the depth of the point.
            double nz = std::sqrt(std::max(0.0, 1 - (d / r) * (d / r)));
            // The centre gives 0.55, which is mid; a point at dx = -0.4r, dy = -0.5r gives about
            // 0.90, which is light.
            double lit = (-dx / r) * 0.45 + (-dy / r) * 0.6 + nz * 0.55;
            Rgb c = lit > 0.78
                        ? light
                        : (lit > 0.62
                               ? dither_pick(x, y, 0.5, mid, light)
                               : (lit > 0.25 ? mid : (lit > 0.1 ? dither_pick(x, y, 0.5, dark, mid) : dark)));
            img.put(x, y, c);
        }
}

void outline(Image &img, Rgb c)
{
    // Neighbours are read from a copy, otherwise fresh outline pixels would affect later ones in
    // the same pass.
    Image src = img;
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++) {
            if (src.get(x, y) != MASK)
                continue;
            // Only the four side neighbours count. Those already coloured c are skipped, so a
            // second call with the same colour adds no second ring, while another colour does.
            bool edge = (src.get(x - 1, y) != MASK && src.get(x - 1, y) != c) ||
                        (src.get(x + 1, y) != MASK && src.get(x + 1, y) != c) ||
                        (src.get(x, y - 1) != MASK && src.get(x, y - 1) != c) ||
                        (src.get(x, y + 1) != MASK && src.get(x, y + 1) != c);
            if (edge)
                img.put(x, y, c);
        }
}

void draw_sprite(Image &dst, const Image &src, int dx, int dy)
{
    for (int y = 0; y < src.h; y++)
        for (int x = 0; x < src.w; x++)
            if (src.px[y * src.w + x] != MASK)
                dst.put(dx + x, dy + y, src.px[y * src.w + x]);
}

Image rotate(const Image &src, double degrees, double px, double py)
{
    // The canvas keeps its size: parts turned past its edge are lost, and targets with no source
    // pixel become MASK.
    Image out(src.w, src.h);
    double a = degrees * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    for (int y = 0; y < src.h; y++)
        for (int x = 0; x < src.w; x++) {
            double dx = x + 0.5 - px, dy = y + 0.5 - py;
            // Inverse rotation finds the source pixel of each target pixel.
            double sx = ca * dx + sa * dy + px, sy = -sa * dx + ca * dy + py;
            out.px[y * src.w + x] = src.get((int)std::floor(sx), (int)std::floor(sy));
        }
    return out;
}

static void put_le(std::vector<uint8_t> &out, uint32_t v, int bytes)
{
    // Lowest byte first, as BMP requires: 0x0102 in two bytes is written as 02 01.
    for (int i = 0; i < bytes; i++)
        out.push_back((uint8_t)(v >> (8 * i)));
}

static void bmp_header(std::vector<uint8_t> &out, int w, int h, int bits, int colours, int row_bytes)
{
    // Pixels start after both headers and the colour table: byte 54 without a table, 1078 with 256
    // colours.
    uint32_t offset = 14 + 40 + colours * 4;
    out.push_back('B');
    out.push_back('M');
    put_le(out, offset + row_bytes * h, 4);
    put_le(out, 0, 4);
    put_le(out, offset, 4);
    put_le(out, 40, 4);
    put_le(out, w, 4);
    // A positive height declares rows stored bottom to top, so both writers must loop from the
    // last row up.
    put_le(out, h, 4);
    put_le(out, 1, 2);
    put_le(out, bits, 2);
    put_le(out, 0, 4); // no compression
    put_le(out, row_bytes * h, 4);
    put_le(out, 2835, 4);
    put_le(out, 2835, 4);
    put_le(out, colours, 4);
    put_le(out, 0, 4);
}

static void file_write(const std::vector<uint8_t> &bytes, const std::string &path)
{
    std::string reason;
    if (!safefile_write(path.c_str(), bytes.data(), bytes.size(), &reason))
        art_fail(reason);
}

void bmp_write24(const Image &img, const std::string &path)
{
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, stored as 16.
    int row_bytes = (img.w * 3 + 3) & ~3;
    std::vector<uint8_t> out;
    bmp_header(out, img.w, img.h, 24, 0, row_bytes);
    for (int y = img.h - 1; y >= 0; y--) {
        for (int x = 0; x < img.w; x++) {
            Rgb c = img.px[y * img.w + x];
            // The file stores blue, green, red, the reverse of the order in Rgb.
            out.push_back(c & 0xFF);
            out.push_back((c >> 8) & 0xFF);
            out.push_back((c >> 16) & 0xFF);
        }
        for (int pad = img.w * 3; pad < row_bytes; pad++)
            out.push_back(0);
    }
    file_write(out, path);
}

void bmp_write8(int w, int h, const std::vector<uint8_t> &index, const std::vector<Rgb> &colours,
                const std::string &path)
{
    // index must hold w * h entries, top row first.
    int row_bytes = (w + 3) & ~3;
    std::vector<uint8_t> out;
    bmp_header(out, w, h, 8, 256, row_bytes);
    for (int i = 0; i < 256; i++) {
        // The header announces 256 colours, so missing ones are filled with black and any beyond
        // 256 are dropped.
        Rgb c = i < (int)colours.size() ? colours[i] : 0;
        out.push_back(c & 0xFF);
        out.push_back((c >> 8) & 0xFF);
        out.push_back((c >> 16) & 0xFF);
        out.push_back(0);
    }
    for (int y = h - 1; y >= 0; y--) {
        for (int x = 0; x < w; x++)
            out.push_back(index[y * w + x]);
        for (int pad = w; pad < row_bytes; pad++)
            out.push_back(0);
    }
    file_write(out, path);
}
