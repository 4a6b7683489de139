// Canvas, palette and drawing primitives of the art generator.
#ifndef SNOW_ART_IMAGE_H
#define SNOW_ART_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

// A colour as 0xRRGGBB. MASK is the transparent colour of masked drawing.
typedef uint32_t Rgb;
const Rgb MASK = 0xFF00FF;

// A picture in 24-bit colour, (0, 0) at the top-left.
struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;

    Image() {}
    Image(int width, int height, Rgb fill = MASK) : w(width), h(height), px(width * height, fill) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Rgb get(int x, int y) const { return inside(x, y) ? px[y * w + x] : MASK; }
    void put(int x, int y, Rgb c)
    {
        if (inside(x, y))
            px[y * w + x] = c;
    }
};

// Loads the palette (name red green blue per line); false with a message on error.
bool palette_load(const std::string &path);
// The palette colour of that name; a missing name ends the program with a message.
Rgb pal(const char *name);
// The palette colour nearest to c (the mask colour never).
Rgb pal_nearest(Rgb c);
// c scaled in brightness by f, then snapped to the palette.
Rgb pal_shade(Rgb c, double f);

// Fatal error of the generator: prints "art: <message>" and exits with 1.
[[noreturn]] void art_fail(const std::string &message);

// Deterministic noise in 0..1 for integer coordinates and a seed.
double noise_hash(int x, int y, int seed);
// Smooth 1-D value noise in 0..1 with features about `period` pixels apart.
double noise_smooth(double x, double period, int seed);

// Ordered 4x4 dither: true where a pixel takes the second colour at level t (0..1).
bool dither(int x, int y, double t);
// Colour of a two-colour dither at level t.
Rgb dither_pick(int x, int y, double t, Rgb a, Rgb b);
// Dithered vertical gradient over rows y0..y1 through the given colour stops; the rows
// below y1 take the last stop.
void gradient_rows(Image &img, int y0, int y1, const std::vector<Rgb> &stops);

void fill_rect(Image &img, int x0, int y0, int x1, int y1, Rgb c); // corners inclusive
void fill_ellipse(Image &img, double cx, double cy, double rx, double ry, Rgb c);
void fill_circle(Image &img, double cx, double cy, double r, Rgb c);
void draw_line(Image &img, int x0, int y0, int x1, int y1, Rgb c);
void thick_line(Image &img, double x0, double y0, double x1, double y1, double width, Rgb c);
void fill_polygon(Image &img, const std::vector<double> &xy, Rgb c);
// Shaded ball: light from the top-left, outline around it.
void shaded_ball(Image &img, double cx, double cy, double r, Rgb dark, Rgb mid, Rgb light, Rgb rim);

// Outlines every non-mask shape: mask pixels next to a drawn one become `c`.
void outline(Image &img, Rgb c);
// Copies src into dst at (dx, dy), skipping mask pixels.
void draw_sprite(Image &dst, const Image &src, int dx, int dy);
// Nearest-neighbour rotation by `degrees` (clockwise) about (px, py).
Image rotate(const Image &src, double degrees, double px, double py);

// Writes a 24-bit BMP with the 40-byte header that `dat` reads.
void bmp_write24(const Image &img, const std::string &path);
// Writes an 8-bit BMP: `index` holds palette indices, `colours` up to 256 entries.
void bmp_write8(int w, int h, const std::vector<uint8_t> &index, const std::vector<Rgb> &colours,
                const std::string &path);

#endif
