// The large pictures: parallax backgrounds, title, story and close-up pictures.
// Each is layered from the back: sky, far mountains, hills, trees, snow.
#include "art_scenes.h"

#include <algorithm>
#include <cmath>

#include "art_font.h"
#include "art_sprites.h"

// Paints each large picture onto one Image from the farthest layer to the nearest, so a later call
// hides what it covers and the order of calls is the composition. The static helpers each add one
// layer and take positions and sizes from noise with a fixed seed, so repeated runs give the same
// picture. Scenes repeat the arguments of hills in ridge_height to stand trees and houses on that
// slope. Shapes that need their own outline, recolouring or clipping are drawn on a separate
// mask-filled Image first. The pit bands and text_band come last because they replace the rows
// beneath them.
const int SCREEN_W = 320;
const int SCREEN_H = 240;
// The band is wider than the text by three rows above and four below, so the two border lines that
// text_band draws never touch a letter.
const int TEXT_BAND_TOP = 182; // story text is typed over rows 185..225
const int TEXT_BAND_BOTTOM = 229;

// ---------------------------------------------------------------- layers

static void stars(Image &img, int seed, int count, int y_max, Rgb bright, Rgb dim)
{
    for (int i = 0; i < count; i++) {
        // The second argument of noise_hash separates the random values of one star: 1 for the
        // column, 2 for the row, 3 for the size. A value of exactly 1 gives a column or row just
        // past the range, and Image::put ignores it when that is outside the picture.
        int x = (int)(noise_hash(i, 1, seed) * img.w), y = (int)(noise_hash(i, 2, seed) * y_max);
        bool big = noise_hash(i, 3, seed) > 0.85;
        img.put(x, y, big ? bright : dim);
        if (big) {
            img.put(x - 1, y, dim);
            img.put(x + 1, y, dim);
            img.put(x, y - 1, dim);
            img.put(x, y + 1, dim);
        }
    }
}

// Soft disc with a dithered halo.
static void glow_disc(Image &img, double cx, double cy, double r, Rgb core, Rgb halo, double halo_r)
{
    // The loops cover the square around the halo. Parts of it may lie outside the picture, since
    // put drops such pixels.
    for (int y = (int)(cy - halo_r); y <= (int)(cy + halo_r); y++)
        for (int x = (int)(cx - halo_r); x <= (int)(cx + halo_r); x++) {
            // Distances are taken from pixel centres, hence the 0.5. The halo starts at level 0.55
            // next to the core and falls to 0 at halo_r: with r 11 and halo_r 26, a pixel at
            // distance 18.5 gets 0.275. The division is reached only when d lies between r and
            // halo_r, so it cannot be by zero.
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= r)
                img.put(x, y, core);
            else if (d <= halo_r && dither(x, y, 0.55 * (1 - (d - r) / (halo_r - r))))
                img.put(x, y, halo);
        }
}

// A bank of clouds made of overlapping ellipses; lit on top, shaded below.
static void clouds(Image &img, int seed, int count, int y0, int y1, Rgb light, Rgb mid, Rgb shade)
{
    for (int i = 0; i < count; i++) {
        // Coordinates 10 to 12 keep a cloud's position and width independent of each other. A
        // cloud is placed anywhere across the picture and may be cut off at either side.
        double cx = noise_hash(i, 10, seed) * img.w, cy = y0 + noise_hash(i, 11, seed) * (y1 - y0);
        double w = 26 + noise_hash(i, 12, seed) * 40;
        for (int k = 0; k < 5; k++) {
            // Five puffs sit side by side, the middle one raised most and the outer two not at
            // all. For w = 50 they stand at -30, -15, 0, 15 and 30 from cx, lifted by 0, 4, 8, 4
            // and 0 rows.
            double px = cx + (k - 2) * w * 0.3,
                   py = cy - (k == 1 || k == 2 || k == 3 ? w * 0.08 * (1 + (k == 2)) : 0);
            double rx = w * (k == 2 ? 0.36 : 0.26), ry = rx * 0.55;
            // The three ellipses must go down in this order. The shade shows only as a rim under
            // the puff because mid covers the rest, and the smaller light one is moved up and left
            // towards the light.
            fill_ellipse(img, px, py + 1.5, rx, ry, shade);
            fill_ellipse(img, px, py, rx, ry, mid);
            fill_ellipse(img, px - rx * 0.15, py - ry * 0.25, rx * 0.7, ry * 0.6, light);
        }
    }
}

// Height of a mountain ridge above `base` at x: sum of smooth noise octaves.
static double ridge_height(double x, double amp, double period, int seed)
{
    // The weights 0.6, 0.28 and 0.12 add up to 1, so the result stays within 0..amp. The same
    // arguments always give the same height, which lets a scene find the ground that hills has
    // drawn.
    double h = noise_smooth(x, period, seed) * 0.6 + noise_smooth(x, period / 2.3, seed + 1) * 0.28 +
               noise_smooth(x, period / 6.1, seed + 2) * 0.12;
    return amp * h;
}

// A range of mountains: peaks spaced about `period` apart, up to `amp` high over
// `base`. The slope facing the light (left) takes `lit`, the other `body`; snow
// caps (`cap`, `cap_shade` on the shaded side) reach down from every summit.
static void mountains(Image &img, int base, double amp, double period, int seed, Rgb body, Rgb lit, Rgb cap,
                      Rgb cap_shade, int snow_line)
{
    // x is the summit's column and h its height over base. left and right are the steepness of the
    // two sides, in rows of descent per column.
    struct Peak {
        double x, h, left, right;
    };
    std::vector<Peak> peaks;
    // Peaks start one period before the left edge and go on to one period past the right, so
    // slopes of summits outside the picture still reach in. Each step is 0.55 to 1.05 periods, so
    // period must be positive for the loop to end, and at least one peak is then made.
    for (double x = -period; x < img.w + period; x += period * (0.55 + 0.5 * noise_hash((int)x, 1, seed))) {
        int k = (int)peaks.size();
        // Heights run from 45% to 100% of amp, so no summit vanishes into the base line.
        double h = amp * (0.45 + 0.55 * noise_hash(k, 2, seed));
        peaks.push_back({x, h, 0.55 + 0.6 * noise_hash(k, 3, seed), 0.55 + 0.6 * noise_hash(k, 4, seed)});
    }
    for (int x = 0; x < img.w; x++) {
        // The highest slope over this column decides the ridge and its side.
        double top = 1e9;
        const Peak *owner = nullptr;
        for (const Peak &p : peaks) {
            double d = x - p.x;
            // A smaller y is higher. With base 165, h 100 and a right slope of 0.8, the ridge 20
            // columns right of the summit is at 165 - 100 + 16 = 81. The peak with the smallest y
            // hides the others in this column.
            double y = base - p.h + std::fabs(d) * (d < 0 ? p.left : p.right);
            if (y < top) {
                top = y;
                owner = &p;
            }
        }
        // The roughness, at most 2.75 rows either way, is added after the owner is chosen. It
        // therefore cannot change which peak colours the column.
        top += (noise_smooth(x, 7, seed + 5) - 0.5) * 4 + (noise_hash(x, 0, seed + 6) - 0.5) * 1.5;
        bool lit_side = x < owner->x;
        double summit = base - owner->h;
        // Snow reaches further down near the summit and ends in a ragged line.
        double cap_bottom = summit + std::max(0.0, (snow_line - summit)) +
                            (noise_smooth(x, 5, seed + 7) - 0.5) * 10 - std::fabs(x - owner->x) * 0.15;
        // The column is filled to the bottom of the picture, not just to base, so no gap can open
        // above the next layer. That layer has to be drawn afterwards.
        for (int y = std::max(0, (int)std::ceil(top)); y < img.h; y++) {
            Rgb c = lit_side ? lit : body;
            // A soft ridge of light right below the crest on the lit side.
            if (!lit_side && std::fabs(x - owner->x) < 2)
                c = dither_pick(x, y, 0.5, body, lit);
            // Apart from the ragged noise, the cap ends at the lower of summit and snow_line, less
            // 0.15 rows per column from the summit. With base 165, h 100 and snow_line 100 the
            // summit is at 65 and the cap ends near row 100; 40 columns away it ends near 94. The
            // next three rows are dithered to soften the border.
            if (y < cap_bottom)
                c = lit_side ? cap : cap_shade;
            else if (y < cap_bottom + 3 && dither(x, y, 0.5))
                c = lit_side ? cap : cap_shade;
            img.put(x, y, c);
        }
    }
}

// Rolling hills of snow with a bright crest line.
static void hills(Image &img, int base, double amp, double period, int seed, Rgb top, Rgb body, Rgb crest,
                  int bottom = 100000)
{
    for (int x = 0; x < img.w; x++) {
        // t is the crest's row, between base - amp and base. Scenes that plant something on the
        // hill use the same formula with a slightly larger base, which sinks its foot behind the
        // crest.
        int t = base - (int)ridge_height(x, amp, period, seed);
        for (int y = std::max(0, t); y < std::min(img.h, bottom); y++) {
            // The top colour gives way to body over 18 rows below the crest, so 9 rows down the
            // mix is even and from 18 rows on the level stays at 1.
            double f = std::min(1.0, (y - t) / 18.0);
            img.put(x, y, y == t ? crest : dither_pick(x, y, f, top, body));
        }
    }
}

// A pine with tiers of branches, each carrying snow on its top.
static void pine(Image &img, double x, double base, double h, Rgb dark, Rgb light, Rgb snow, Rgb trunk)
{
    // The trunk goes first so that the lowest tier covers its upper end.
    fill_rect(img, (int)(x - h * 0.04), (int)(base - h * 0.15), (int)(x + h * 0.04), (int)base, trunk);
    int tiers = 4;
    for (int t = 0; t < tiers; t++) {
        // Tiers go from the bottom up, each 0.2 h above the last but 0.34 h tall, so they overlap
        // and leave no gaps. For h = 50 they start 6, 16, 26 and 36 rows above base with
        // half-widths 18, 14.5, 11 and 7.5, and the tip is 53 rows up, a little over h.
        double ty = base - h * 0.12 - t * h * 0.2, w = h * (0.36 - t * 0.07), th = h * 0.34;
        fill_polygon(img, {x - w, ty, x + w, ty, x, ty - th}, dark);
        // Only the left half is repainted, to match light that comes from the left.
        fill_polygon(img, {x - w, ty, x, ty, x, ty - th}, light);
        // Snow lying on the tier.
        fill_polygon(img, {x - w * 0.75, ty - th * 0.28, x + w * 0.5, ty - th * 0.3, x, ty - th * 0.95},
                     snow);
    }
}

// A bare tree: trunk and forked branches.
static void bare_tree(Image &img, double x, double base, double h, Rgb c, int seed)
{
    thick_line(img, x, base, x, base - h * 0.6, std::max(1.5, h * 0.07), c);
    for (int i = 0; i < 5; i++) {
        // Even branches go left and odd ones right, each starting 0.13 h above the one before.
        double by = base - h * (0.3 + 0.13 * i), dir = (i % 2) ? 1 : -1;
        // Higher branches are shorter, and the seed varies each by a factor of 0.7 to 1.3. Passing
        // a different seed per tree is what makes the trees differ.
        double len = h * (0.35 - 0.04 * i) * (0.7 + 0.6 * noise_hash(i, 4, seed));
        double ex = x + dir * len, ey = by - len * 0.7;
        thick_line(img, x, by, ex, ey, std::max(1.0, h * 0.03), c);
        draw_line(img, (int)((x + ex) / 2), (int)((by + ey) / 2), (int)((x + ex) / 2 + dir * len * 0.3),
                  (int)((by + ey) / 2 - len * 0.5), c);
    }
}

// A forked bolt of lightning from (x, y0) down to y1.
static void lightning(Image &img, int x, int y0, int y1, int seed)
{
    double px = x, py = y0;
    int branch_at = y0 + (y1 - y0) / 3;
    while (py < y1) {
        // Each step moves up to 7 columns sideways and 6 to 12 rows down. The minimum of 6
        // guarantees that the loop ends and gives the next noise lookups a new row. The last step
        // may run past y1 by up to 12 rows.
        double nx = px + (noise_hash((int)py, 1, seed) - 0.5) * 14,
               ny = py + 6 + noise_hash((int)py, 2, seed) * 6;
        // The thick pale stroke goes down before the thin white one, which would otherwise be
        // hidden instead of forming the bright core.
        thick_line(img, px, py, nx, ny, 3, pal("storm4"));
        draw_line(img, (int)px, (int)py, (int)nx, (int)ny, pal("snow0"));
        // Each step starts on the row where the last one ended, so exactly one step crosses
        // branch_at and the bolt forks once. For y0 60 and y1 150 that is the step crossing row
        // 90.
        if (py < branch_at && ny >= branch_at) { // a short fork
            draw_line(img, (int)nx, (int)ny, (int)nx + 12, (int)ny + 14, pal("storm4"));
            draw_line(img, (int)nx + 12, (int)ny + 14, (int)nx + 16, (int)ny + 26, pal("storm4"));
        }
        px = nx;
        py = ny;
    }
}

// Scatters flakes over rows 0 to y_max. A slant other than 0 turns them into streaks, with slant
// as columns moved per row; a count of 0 draws nothing.
static void snowfall(Image &img, int seed, int count, Rgb c, Rgb c2, double slant, int y_max)
{
    for (int i = 0; i < count; i++) {
        int x = (int)(noise_hash(i, 20, seed) * img.w), y = (int)(noise_hash(i, 21, seed) * y_max);
        bool big = noise_hash(i, 22, seed) > 0.7;
        if (slant != 0) {
            // With a slant of 1.5 a big flake is a streak 6 columns across and 4 rows down, a
            // small one 3 across and 2 down.
            int len = big ? 4 : 2;
            draw_line(img, x, y, x + (int)(slant * len), y + len, big ? c : c2);
        } else {
            img.put(x, y, big ? c : c2);
            if (big) {
                img.put(x + 1, y, c2);
                img.put(x, y + 1, c2);
            }
        }
    }
}

// A small wooden house with a snowy roof; lit windows at dusk.
static void house(Image &img, int x, int base, int w, int h, bool lit)
{
    // x is the left wall and base the bottom row. The roof rises a further 0.8 h above the walls,
    // so the whole house is about 1.8 h tall.
    fill_rect(img, x, base - h, x + w, base, pal("wood0"));
    for (int y = base - h; y <= base; y += 3)
        draw_line(img, x, y, x + w, y, pal("wood1"));
    fill_polygon(img,
                 {(double)x - 5, (double)base - h, (double)x + w + 5, (double)base - h, (double)x + w / 2.0,
                  (double)base - h - h * 0.8},
                 pal("rock0"));
    // The roof's snow is two thin slivers along its slopes, each wider at the ridge than at the
    // eaves. The left one is brighter because it faces the light.
    fill_polygon(img,
                 {(double)x - 6, (double)base - h + 1, (double)x + w / 2.0, (double)base - h - h * 0.8 - 1,
                  (double)x + w / 2.0, (double)base - h - h * 0.8 + 3, (double)x - 2, (double)base - h + 2},
                 pal("snow1"));
    fill_polygon(img,
                 {(double)x + w / 2.0, (double)base - h - h * 0.8 - 1, (double)x + w + 6,
                  (double)base - h + 1, (double)x + w + 2, (double)base - h + 2, (double)x + w / 2.0,
                  (double)base - h - h * 0.8 + 3},
                 pal("snow2"));
    // The chimney is painted after the roof and its snow so that it stands in front of the right
    // slope.
    fill_rect(img, x + w - 8, base - h - (int)(h * 0.7), x + w - 4, base - h - (int)(h * 0.3), pal("rock1"));
    Rgb win = lit ? pal("window") : pal("night2");
    fill_rect(img, x + 4, base - h + 5, x + 9, base - h + 10, win);
    fill_rect(img, x + w - 9, base - h + 5, x + w - 4, base - h + 10, win);
    draw_line(img, x + 6, base - h + 5, x + 6, base - h + 10, pal("wood0"));
    draw_line(img, x + w - 7, base - h + 5, x + w - 7, base - h + 10, pal("wood0"));
    fill_rect(img, x + w / 2 - 3, base - 10, x + w / 2 + 3, base, pal("earth0"));
}

// Turns rows TEXT_BAND_TOP..TEXT_BAND_BOTTOM into a calm night-blue shadow of the
// picture, dark enough for the white story text typed over it.
static void text_band(Image &img)
{
    for (int y = TEXT_BAND_TOP; y <= TEXT_BAND_BOTTOM; y++)
        for (int x = 0; x < img.w; x++) {
            // Each pixel is read before it is replaced and no neighbour is looked at, so the band
            // can be worked in place. Whatever is drawn later on these rows would not be darkened,
            // which is why the scenes call this last.
            Rgb c = img.get(x, y);
            // The weights add up to 1, so lum is 0 for black and 1 for white. Scaled by 0.8, even
            // white keeps some of the darker night0 in its dither.
            double lum = (0.3 * (c >> 16) + 0.55 * ((c >> 8) & 0xFF) + 0.15 * (c & 0xFF)) / 255.0;
            img.put(x, y, dither_pick(x, y, lum * 0.8, pal("night0"), pal("night1")));
        }
    for (int x = 0; x < img.w; x++) {
        img.put(x, TEXT_BAND_TOP, pal("night2"));
        img.put(x, TEXT_BAND_BOTTOM, pal("night2"));
    }
}

// A big text with an outline, a drop shadow and a snow crest on every letter.
static void title_text(Image &img, int y, const std::string &text, int scale, Rgb top, Rgb bottom)
{
    // The width is measured at scale 1 and multiplied, then the line is centred in the picture.
    int w = font_text_width(text) * scale;
    int x = (img.w - w) / 2;
    Image layer(img.w, img.h);
    font_draw(layer, x, y, text, top, scale);
    font_draw(layer, x + 1, y, text, top, scale); // a little bolder
    // Vertical gradient through the letters.
    int h = font_height() * scale;
    // Only letter pixels are recoloured. The level reaches 0 at a fifth of the letter height and 1
    // at four fifths, so the blend happens in the middle and the ends keep their plain colours.
    for (int yy = y; yy < y + h; yy++)
        for (int xx = 0; xx < img.w; xx++)
            if (layer.get(xx, yy) != MASK)
                layer.put(xx, yy, dither_pick(xx, yy, (double)(yy - y - h * 0.2) / (h * 0.6), top, bottom));
    // Snow on the top edge of every stroke.
    Image snowy = layer;
    // The test reads layer while the snow is written to snowy, so it sees only the bare letters.
    // On row 0 the pixel above is outside, and get returns MASK for it, so a stroke there still
    // gets snow.
    for (int yy = 0; yy < img.h; yy++)
        for (int xx = 0; xx < img.w; xx++)
            if (layer.get(xx, yy) != MASK && layer.get(xx, yy - 1) == MASK) {
                snowy.put(xx, yy, pal("snow0"));
                snowy.put(xx, yy + 1, pal("snow1"));
            }
    // The outline has to be added before the shadow is taken from snowy, so that the shadow has
    // the full outlined shape.
    outline(snowy, pal("outline"));
    Image shadow(img.w, img.h);
    for (int yy = 0; yy < img.h; yy++)
        for (int xx = 0; xx < img.w; xx++)
            if (snowy.get(xx, yy) != MASK)
                shadow.put(xx + 2, yy + 3, pal("night0"));
    // The shadow goes under the letters; in the reverse order its offset of 2 columns and 3 rows
    // would darken them.
    draw_sprite(img, shadow, 0, 0);
    draw_sprite(img, snowy, 0, 0);
}

// A line of text centred on x = cx, on a dark rounded plate so it reads over any picture.
static void text_at(Image &img, int cx, int y, const std::string &text, Rgb c)
{
    int w = font_text_width(text);
    int x = cx - w / 2;
    Image plate(img.w, img.h);
    // The plate has its own layer because its corners are cut by writing MASK, which draw_sprite
    // skips. Writing MASK straight into img would leave pixels of the mask colour in the picture.
    fill_rect(plate, x - 5, y - 3, x + w + 3, y + font_height() + 1, pal("night0"));
    for (int k = 0; k < 2; k++) { // round off the corners
        plate.put(x - 5, y - 3 + k * (font_height() + 4), MASK);
        plate.put(x + w + 3, y - 3 + k * (font_height() + 4), MASK);
    }
    draw_sprite(img, plate, 0, 0);
    // A copy one pixel down and right serves as a shadow, so it must precede the text itself.
    font_draw(img, x + 1, y + 1, text, pal("night2"));
    font_draw(img, x, y, text, c);
}

// ---------------------------------------------------------------- backgrounds

// Mist fills the valley from MIST_TOP down behind the hills: the rows where
// the game prints "Game Over" in black over a level's background lie in it.
const int MIST_TOP = 100;
const int MIST_FADE = 24;        // rows of dither above MIST_TOP, where the mist thins out
const Rgb STORM_MIST = 0xCEBACE; // what the chase's mist veils toward (background2)
const Rgb DUSK_HAZE = 0xD6BAD6;  // and level 5's haze (background3)

// Mist from MIST_TOP (a wavy edge) down to row `bottom`: what lies behind
// shows through, veiled toward `veil` by `strength` and snapped to the
// palette (its mist and haze colours are these veiled shades), so that black
// letters keep a contrast of 5 to 1 or more on whatever the mist covers.
static void mist(Image &img, int bottom, int seed, Rgb veil, double strength)
{
    auto veiled = [&](Rgb c) {
        auto channel = [&](int shift) {
            double v = ((c >> shift) & 0xFF) * (1 - strength) + ((veil >> shift) & 0xFF) * strength;
            return (Rgb)std::lround(v) << shift;
        };
        return pal_nearest(channel(16) | channel(8) | channel(0));
    };
    for (int x = 0; x < img.w; x++) {
        double top =
            MIST_TOP + (noise_smooth(x, 71, seed) - 0.5) * 10 + (noise_smooth(x, 17, seed + 1) - 0.5) * 4;
        for (int y = (int)(top - MIST_FADE); y <= bottom; y++) {
            double above = top - y;
            if (above <= 0 || dither(x, y, 1 - above / MIST_FADE))
                img.put(x, y, veiled(img.get(x, y)));
        }
    }
    // Wisps drifting above the bank, thinning toward their ends.
    for (int i = 0; i < img.w / 24; i++) {
        double cx = noise_hash(i, 1, seed) * img.w, cy = MIST_TOP - 10 - noise_hash(i, 2, seed) * 14;
        double half = 12 + noise_hash(i, 3, seed) * 26;
        int rows = noise_hash(i, 4, seed) < 0.5 ? 1 : 2;
        for (int x = (int)(cx - half); x <= (int)(cx + half); x++)
            for (int y = (int)cy; y < (int)cy + rows; y++) {
                int wx = ((x % img.w) + img.w) % img.w; // the picture wraps round
                if (dither(wx, y, 0.8 * (1 - std::fabs(x - cx) / half)))
                    img.put(wx, y, veiled(img.get(wx, y)));
            }
    }
}

// The bottom band, what a pit shows of the background: a drop into the
// dark, under a broken lip of the ground's colour, so that a gap reads as
// deadly. Its colours fade from wall to deep and its floor holds ice spikes.
constexpr int DROP_TOP = 210; // the map's lowest row starts here

// Draws the ragged edge from DROP_TOP down, a few rows deep and varying smoothly along x, with one
// row of shade beneath. It must follow the gradient of the pit, which would paint it over.
static void drop_lip(Image &img, int seed, Rgb lip, Rgb shade)
{
    for (int x = 0; x < img.w; x++) {
        int depth = 1 + (int)(noise_smooth(x, 9, seed) * 4);
        for (int y = DROP_TOP; y < DROP_TOP + depth; y++)
            img.put(x, y, lip);
        img.put(x, DROP_TOP + depth, shade);
    }
}

// Divides the width into count equal slots with one spike in each, so spikes are irregular but
// never bunch up. At 640 columns and 44 spikes a slot is about 14.5 wide and a spike starts within
// its first 80%. They rise 8 to 20 rows from the bottom edge.
static void ice_spikes(Image &img, int seed, int count, Rgb body, Rgb lit, Rgb edge)
{
    for (int i = 0; i < count; i++) {
        double x = (i + noise_hash(i, 1, seed) * 0.8) * img.w / count;
        double h = 8 + noise_hash(i, 2, seed) * 12, half = 2.5 + noise_hash(i, 3, seed) * 2.5;
        double base = img.h;
        fill_polygon(img, {x - half, base, x, base - h, x + half, base}, body);
        fill_polygon(img, {x - half * 0.2, base, x, base - h, x + half * 0.6, base}, lit);
        draw_line(img, (int)(x - half), (int)base, (int)x, (int)(base - h), edge);
        draw_line(img, (int)x, (int)(base - h), (int)(x + half), (int)base, edge);
    }
}

// Replaces everything from DROP_TOP down, so it has to come after the hills and the snowfall. The
// lip and the spikes then go over the gradient.
static void chasm(Image &img, int seed, Rgb lip, Rgb wall, Rgb deep, Rgb spike, Rgb spike_lit)
{
    gradient_rows(img, DROP_TOP, img.h, {wall, deep, pal("night0"), pal("outline")});
    drop_lip(img, seed, lip, wall);
    ice_spikes(img, seed, 44, spike, spike_lit, pal("outline"));
}

// Black water far down, with the moon's glints on it.
static void dark_water(Image &img, int seed, Rgb lip, Rgb wall)
{
    // The wall fades down to row 226 and the water begins there. The second gradient and the line
    // below both overwrite that shared row, so the line must come last to show as the water's
    // edge.
    gradient_rows(img, DROP_TOP, 226, {wall, pal("night1"), pal("night0")});
    gradient_rows(img, 226, img.h, {pal("outline"), pal("night0")});
    drop_lip(img, seed, lip, wall);
    draw_line(img, 0, 226, img.w - 1, 226, pal("night2"));
    for (int i = 0; i < 70; i++) {
        // Glints lie on rows 228 to 239, below the water's edge and within a picture 240 rows
        // high. Roughly three in ten take the moon's colour.
        int x = (int)(noise_hash(i, 1, seed) * img.w), y = 228 + (int)(noise_hash(i, 2, seed) * 11);
        int len = 2 + (int)(noise_hash(i, 3, seed) * 6);
        draw_line(img, x, y, x + len, y, noise_hash(i, 4, seed) < 0.3 ? pal("moon") : pal("night3"));
    }
    ice_spikes(img, seed, 16, pal("night2"), pal("night3"), pal("outline"));
}

Image scene_background(int group)
{
    Image img(640, SCREEN_H);
    if (group == 1) { // a bright winter day
        gradient_rows(img, 0, 160, {pal("sky0"), pal("sky1"), pal("sky2"), pal("sky3")});
        glow_disc(img, 470, 46, 11, pal("yellow2"), pal("snow0"), 26);
        clouds(img, 3, 9, 20, 80, pal("snow0"), pal("snow1"), pal("sky2"));
        mountains(img, 165, 100, 150, 41, pal("snow3"), pal("snow2"), pal("snow0"), pal("snow1"), 100);
        hills(img, 196, 40, 110, 52, pal("snow1"), pal("snow2"), pal("snow0"));
        for (int i = 0; i < 26; i++) {
            double x = i * 25 + noise_hash(i, 1, 7) * 20, h = 24 + noise_hash(i, 2, 7) * 22;
            double base = 200 - ridge_height(x, 40, 110, 52) + 6;
            pine(img, x, base, h, pal("pine1"), pal("pine2"), pal("snow0"), pal("wood0"));
        }
        hills(img, 226, 16, 70, 63, pal("snow0"), pal("snow1"), pal("snow0"));
        snowfall(img, 9, 140, pal("snow0"), pal("sky3"), 0, 200);
        chasm(img, 8, pal("snow1"), pal("snow4"), pal("night2"), pal("ice1"), pal("ice0"));
    } else if (group == 2) { // a dark, threatening sky for the chase
        gradient_rows(img, 0, 170,
                      {pal("storm0"), pal("storm1"), pal("dusk0"), pal("dusk1"), pal("dusk2"), pal("dusk2")});
        clouds(img, 5, 16, 8, 70, pal("storm2"), pal("storm1"), pal("storm0"));
        clouds(img, 6, 7, 40, 110, pal("storm3"), pal("storm2"), pal("storm1"));
        lightning(img, 430, 60, 150, 21);
        mountains(img, 178, 100, 110, 71, pal("rock0"), pal("rock1"), pal("snow3"), pal("snow4"), 100);
        mist(img, 200, 72, STORM_MIST, 0.65); // storm mist drifting up the valley
        hills(img, 200, 34, 80, 82, pal("storm2"), pal("storm1"), pal("storm3"));
        for (int i = 0; i < 16; i++) {
            double x = i * 40 + noise_hash(i, 1, 9) * 30, h = 30 + noise_hash(i, 2, 9) * 28;
            double base = 204 - ridge_height(x, 34, 80, 82) + 4;
            bare_tree(img, x, base, h, pal("night0"), i);
        }
        hills(img, 228, 14, 60, 93, pal("storm3"), pal("storm2"), pal("storm4"));
        snowfall(img, 11, 260, pal("storm4"), pal("storm3"), 1.5, DROP_TOP);
        chasm(img, 10, pal("storm3"), pal("rock1"), pal("rock0"), pal("snow4"), pal("snow3"));
    } else { // dusk into night over the kid's house
        gradient_rows(
            img, 0, 175,
            {pal("night0"), pal("night1"), pal("night2"), pal("dusk0"), pal("dusk1"), pal("dusk2")});
        stars(img, 13, 160, 100, pal("snow0"), pal("snow3"));
        glow_disc(img, 120, 40, 10, pal("moon"), pal("night3"), 22);
        fill_circle(img, 116, 37, 2, pal("snow1"));
        mountains(img, 180, 90, 130, 101, pal("night1"), pal("night2"), pal("dusk1"), pal("dusk0"), 112);
        mist(img, 206, 102, DUSK_HAZE, 0.65); // the last of the dusk glowing in the valley's haze
        hills(img, 206, 30, 100, 112, pal("night2"), pal("night1"), pal("dusk0"));
        for (int i = 0; i < 30; i++) {
            double x = i * 22 + noise_hash(i, 1, 15) * 16, h = 28 + noise_hash(i, 2, 15) * 26;
            if (x > 470 && x < 560)
                continue;
            double base = 210 - ridge_height(x, 30, 100, 112) + 6;
            pine(img, x, base, h, pal("pine0"), pal("pine1"), pal("night3"), pal("earth0"));
        }
        double hb = 210 - ridge_height(505, 30, 100, 112) + 4;
        house(img, 492, (int)hb, 34, 22, true);
        hills(img, 230, 12, 60, 123, pal("night3"), pal("night2"), pal("snow3"));
        snowfall(img, 17, 90, pal("snow2"), pal("night3"), 0, DROP_TOP);
        dark_water(img, 18, pal("snow3"), pal("night2"));
    }
    return img;
}

// ---------------------------------------------------------------- title screens

Image scene_title(int which)
{
    Image img(SCREEN_W, SCREEN_H);
    gradient_rows(img, 0, 170, {pal("night0"), pal("night1"), pal("night2"), pal("night3"), pal("sky0")});
    stars(img, 31, 90, 120, pal("snow0"), pal("snow3"));
    glow_disc(img, 262, 96, 13, pal("moon"), pal("night3"), 26);
    mountains(img, 190, 70, 110, 33, pal("night2"), pal("night3"), pal("snow3"), pal("snow4"), 140);
    hills(img, 208, 26, 90, 34, pal("snow2"), pal("snow3"), pal("snow1"));
    for (int i = 0; i < 9; i++) {
        double x = 8 + i * 38 + noise_hash(i, 1, 35) * 18, h = 26 + noise_hash(i, 2, 35) * 16;
        if (x > 180 && x < 290)
            continue;
        pine(img, x, 212 - ridge_height(x, 26, 90, 34), h, pal("pine0"), pal("pine1"), pal("snow1"),
             pal("wood0"));
    }
    hills(img, 232, 10, 70, 36, pal("snow0"), pal("snow1"), pal("snow0"));
    draw_snowman_big(img, 258, 224, 3.8, false);
    snowfall(img, 37, 120, pal("snow0"), pal("snow3"), 0, 236);
    title_text(img, 22, "Tilko's Revenge", 4, pal("carrot2"), pal("carrot0"));
    if (which == 2) {
        text_at(img, 104, 150, "Press S to start", pal("yellow2"));
        text_at(img, 104, 166, "Esc to quit", pal("snow0"));
        text_at(img, 104, 182, "O for options", pal("snow0"));
        text_at(img, 104, 198, "L for levels", pal("snow0"));
    }
    return img;
}

// ---------------------------------------------------------------- story pictures

// The carrot standing upright in its cave (tip down), with a friendly face.
static void big_carrot(Image &img, double cx, double top, double len, double width, bool face)
{
    // The leaves are drawn straight onto img before the body, which then covers their lower ends.
    // They get no outline, since only layer c is outlined.
    thick_line(img, cx, top, cx - width * 0.5, top - len * 0.35, width * 0.22, pal("leaf0"));
    thick_line(img, cx, top, cx + width * 0.1, top - len * 0.45, width * 0.22, pal("leaf1"));
    thick_line(img, cx, top, cx + width * 0.55, top - len * 0.32, width * 0.22, pal("leaf0"));
    Image c(img.w, img.h);
    fill_polygon(
        c,
        {cx - width / 2, top, cx + width / 2, top, cx + width * 0.1, top + len, cx - width * 0.1, top + len},
        pal("carrot1"));
    fill_ellipse(c, cx, top + 1, width / 2, width * 0.2, pal("carrot1"));
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++)
            if (c.get(x, y) != MASK) {
                // rel is -1 at the left edge of the carrot's top and 1 at the right. For a width
                // of 26 the light band lies more than 5.85 columns left of cx and the dark one
                // more than 5.2 right. At the tip rel stays within 0.2 of zero, so only the middle
                // colour is left.
                double rel = (x - cx) / (width / 2);
                if (rel < -0.45)
                    c.put(x, y, pal("carrot2"));
                else if (rel > 0.4)
                    c.put(x, y, pal("carrot0"));
            }
    for (int k = 1; k < 6; k++) { // rings of the carrot's skin
        // half follows the taper of the body, which narrows to a fifth of its top width at the
        // tip. A third of the way down the seven steps, the rings shrink with it and stay inside
        // the outline.
        double y = top + len * k / 7.0, half = width / 2 * (1 - 0.8 * k / 7.0);
        draw_line(c, (int)(cx - half * 0.3), (int)y, (int)(cx + half * 0.6), (int)y + 1, pal("carrot0"));
    }
    outline(c, pal("outline"));
    draw_sprite(img, c, 0, 0);
    if (face) {
        // The face is measured from the top and width, so it scales with the carrot. It goes onto
        // img after the body has been copied, or the body would hide it.
        double ey = top + len * 0.18;
        fill_rect(img, (int)(cx - width * 0.22), (int)ey, (int)(cx - width * 0.22) + 1, (int)ey + 2,
                  pal("coal"));
        fill_rect(img, (int)(cx + width * 0.1), (int)ey, (int)(cx + width * 0.1) + 1, (int)ey + 2,
                  pal("coal"));
        draw_line(img, (int)(cx - width * 0.2), (int)(ey + 5), (int)(cx - width * 0.05), (int)(ey + 6),
                  pal("carrot0"));
        draw_line(img, (int)(cx - width * 0.05), (int)(ey + 6), (int)(cx + width * 0.15), (int)(ey + 5),
                  pal("carrot0"));
    }
}

// Draws story picture 1, 2 or, for any other value, the snowman scene. All three share the
// snowfall and the text band at the end, so the lowest rows of each scene are seen only as a dark
// shadow.
Image scene_intro(int which)
{
    Image img(SCREEN_W, SCREEN_H);
    if (which == 1) { // the carrot's cave under the earth
        gradient_rows(img, 0, 40, {pal("sky1"), pal("sky2"), pal("sky3")});
        clouds(img, 41, 3, 6, 20, pal("snow0"), pal("snow1"), pal("sky2"));
        // The bottom limit of 52 stops the snow where the earth begins on the next rows.
        hills(img, 40, 4, 60, 42, pal("snow0"), pal("snow1"), pal("snow0"), 52);
        // Layers of earth, darker the deeper.
        for (int y = 52; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++) {
                // depth goes from 0 at row 52 to almost 1 at the last row. earth2 blends into
                // earth1 down to about row 108, then into earth0 down to about row 184, and below
                // that earth0 is plain.
                double depth = (y - 52) / 188.0;
                Rgb c = depth < 0.3 ? dither_pick(x, y, depth / 0.3, pal("earth2"), pal("earth1"))
                                    : dither_pick(x, y, std::min(1.0, (depth - 0.3) / 0.4), pal("earth1"),
                                                  pal("earth0"));
                // Halving x gives each pair of columns the same value, so the grains are two
                // pixels wide.
                if (noise_hash(x / 2, y, 44) > 0.975)
                    c = pal("earth3");
                img.put(x, y, c);
            }
        for (int x = 0; x < SCREEN_W; x++) { // the blanket of snow ends in a soft edge
            // The edge wanders between rows 52 and 56. Repainting from row 48 hides the straight
            // seam where hill and earth meet.
            int edge = 52 + (int)(4 * noise_smooth(x, 9, 43));
            for (int y = 48; y <= edge; y++)
                img.put(x, y,
                        y == edge ? pal("snow3")
                                  : dither_pick(x, y, (y - 48) / 6.0, pal("snow1"), pal("snow2")));
        }
        for (int i = 0; i < 18; i++) { // stones in the earth
            double x = noise_hash(i, 1, 45) * SCREEN_W, y = 60 + noise_hash(i, 2, 45) * 170;
            double r = 3 + noise_hash(i, 3, 45) * 5;
            fill_ellipse(img, x, y, r * 1.3, r, pal("rock1"));
            fill_ellipse(img, x - r * 0.3, y - r * 0.3, r * 0.7, r * 0.45, pal("rock2"));
        }
        // The cave, lit softly from inside.
        fill_ellipse(img, 160, 122, 96, 50, pal("rock0"));
        // This ellipse is smaller than the rock behind it and two rows higher, which leaves a rim
        // about 2 rows thick at the roof, 4 columns at the sides and 6 rows at the floor.
        fill_ellipse(img, 160, 120, 92, 46, pal("earth0"));
        for (int y = 74; y < 168; y++)
            for (int x = 68; x < 252; x++) {
                // d is 0 at the light's centre and 1 on an ellipse the size of the cave. The
                // dither level is 0.9 - d, so it is 0.4 halfway out and stops at 0.15, where d
                // reaches 0.75. Pixels no longer in earth0 are left alone.
                double d = std::hypot((x - 160) / 92.0, (y - 125) / 46.0);
                if (d < 0.75 && img.get(x, y) == pal("earth0") && dither(x, y, 0.9 - d))
                    img.put(x, y, pal("earth1"));
            }
        fill_ellipse(img, 160, 160, 80, 8, pal("ice1")); // a pool of water on the floor
        fill_ellipse(img, 150, 159, 60, 4, pal("ice0"));
        for (int i = 0; i < 5; i++) { // drops falling from the roof
            // The remainder spreads the drops unevenly over the height: their rows are 84, 101,
            // 118, 95 and 112.
            int x = 100 + i * 29, y = 84 + (i * 17) % 40;
            fill_rect(img, x, y, x, y + 2, pal("ice0"));
        }
        // Roots hanging into the cave.
        for (int i = 0; i < 6; i++) {
            double x = 90 + i * 28;
            thick_line(img, x, 76, x + 5, 92 + (i % 3) * 5, 1.2, pal("earth3"));
        }
        // Tilko in the middle, its hair reaching up to the surface.
        for (int y = 44; y < 96; y++)
            img.put(160 + (int)(2 * std::sin(y * 0.3)), y, pal("leaf1"));
        fill_polygon(img, {156, 44, 160, 38, 164, 44}, pal("leaf1"));
        fill_polygon(img, {160, 44, 165, 36, 168, 43}, pal("leaf0"));
        big_carrot(img, 160, 100, 56, 26, true);
    } else if (which == 2) { // the kid digs the carrot up
        gradient_rows(img, 0, 140, {pal("sky0"), pal("sky1"), pal("sky2"), pal("sky3")});
        clouds(img, 51, 5, 14, 60, pal("snow0"), pal("snow1"), pal("sky2"));
        mountains(img, 130, 50, 100, 52, pal("snow3"), pal("snow2"), pal("snow0"), pal("snow1"), 100);
        hills(img, 150, 14, 80, 53, pal("snow0"), pal("snow1"), pal("snow0"));
        house(img, 230, 142, 40, 26, false);
        for (int i = 0; i < 4; i++)
            pine(img, 24 + i * 52, 152, 34 + i * 3, pal("pine1"), pal("pine2"), pal("snow0"), pal("wood0"));
        // A hole dug through the snow into the earth, with a pile beside it.
        fill_ellipse(img, 160, 178, 34, 12, pal("earth0"));
        fill_ellipse(img, 160, 176, 30, 9, pal("earth1"));
        fill_ellipse(img, 160, 178, 24, 7, pal("earth0"));
        fill_ellipse(img, 222, 174, 22, 9, pal("earth2"));
        fill_ellipse(img, 218, 170, 14, 5, pal("earth3"));
        // The carrot held up high by its leaves, just pulled out of the ground.
        big_carrot(img, 157, 98, 40, 17, true);
        // The kid comes after the carrot so that it is in front where they overlap.
        draw_kid_big(img, 118, 178, 4.2, true, true, true);
        for (int k = 0; k < 3; k++) // earth still falling off it
            fill_rect(img, 150 + k * 7, 146 + (k % 2) * 6, 151 + k * 7, 147 + (k % 2) * 6, pal("earth1"));
    } else { // the snowman with the carrot in its face
        gradient_rows(img, 0, 150, {pal("night1"), pal("night2"), pal("dusk0"), pal("dusk1"), pal("dusk2")});
        stars(img, 61, 40, 60, pal("snow0"), pal("snow3"));
        mountains(img, 150, 50, 120, 62, pal("night2"), pal("night3"), pal("dusk1"), pal("dusk0"), 112);
        hills(img, 170, 20, 90, 63, pal("snow2"), pal("snow3"), pal("snow1"));
        house(img, 30, 162, 40, 26, true);
        pine(img, 270, 168, 50, pal("pine0"), pal("pine1"), pal("snow1"), pal("wood0"));
        pine(img, 300, 172, 38, pal("pine0"), pal("pine1"), pal("snow1"), pal("wood0"));
        // Telepathic rings from the nose.
        for (int k = 0; k < 3; k++) {
            double r = 16 + k * 10;
            // Only the arc from -40 to 40 degrees is drawn, opening to the right. At the largest
            // radius, 36, steps of 2 degrees are about 1.3 pixels apart, close enough to read as a
            // line.
            for (int a = -40; a <= 40; a += 2) {
                double t = a * M_PI / 180;
                img.put((int)(212 + r * std::cos(t)), (int)(96 + r * std::sin(t)),
                        pal(k == 1 ? "green2" : "leaf1"));
            }
        }
        draw_snowman_big(img, 160, 182, 6.0, true);
        // Footprints of the kid walking home.
        for (int i = 0; i < 6; i++)
            fill_ellipse(img, 90 - i * 11, 176 - i * 2 + (i % 2) * 3, 2.5, 1.2, pal("snow3"));
    }
    // The seed differs for each picture, and the cave scene asks for no flakes.
    snowfall(img, 70 + which, which == 1 ? 0 : 80, pal("snow0"), pal("snow2"), 0, 180);
    text_band(img);
    return img;
}

// Builds the closing picture like the story ones, with text_band last for the same reason.
Image scene_outro()
{
    Image img(SCREEN_W, SCREEN_H);
    gradient_rows(img, 0, 160, {pal("night0"), pal("night1"), pal("night2"), pal("night3")});
    // A calm northern light.
    for (int x = 0; x < SCREEN_W; x++) {
        // The upper edge of the light waves between rows 14 and 66, the sum of two sines of
        // different length so that it does not look regular.
        double c = 40 + 18 * std::sin(x * 0.02) + 8 * std::sin(x * 0.051 + 1);
        for (int y = (int)c; y < c + 34; y++) {
            // f is 1 at 14 rows below the edge, 0.3 at the edge and 0 at 34 rows below. The
            // brighter green is used within 6 rows of the middle, and even there the dither covers
            // at most 60% of the pixels.
            double f = 1 - std::fabs(y - c - 14) / 20.0;
            if (f > 0 && dither(x, y, f * 0.6))
                img.put(x, y, f > 0.7 ? pal("green2") : pal("pine3"));
        }
    }
    // The stars follow the northern light so that they shine through it, and the mountains then
    // cover those too low in the sky.
    stars(img, 81, 120, 130, pal("snow0"), pal("snow3"));
    glow_disc(img, 58, 50, 12, pal("moon"), pal("night3"), 24);
    mountains(img, 160, 60, 120, 82, pal("night2"), pal("night3"), pal("snow3"), pal("snow4"), 120);
    hills(img, 176, 22, 100, 83, pal("snow2"), pal("snow3"), pal("snow1"));
    for (int i = 0; i < 7; i++) {
        double x = 10 + i * 48 + noise_hash(i, 1, 85) * 20;
        // Keeps the middle clear for the carrot at column 160.
        if (x > 120 && x < 210)
            continue;
        pine(img, x, 182 - ridge_height(x, 22, 100, 83), 30 + noise_hash(i, 2, 85) * 14, pal("pine0"),
             pal("pine1"), pal("snow1"), pal("wood0"));
    }
    // Tilko, free, planted in the snow; the snowman's scarf and coal lie beside it.
    fill_ellipse(img, 160, 172, 30, 7, pal("snow1"));
    big_carrot(img, 160, 140, 34, 16, true);
    // The carrot's tip ends at row 174. This patch of snow over rows 169 to 175 covers it, so the
    // carrot looks planted.
    fill_ellipse(img, 160, 172, 14, 3, pal("snow0"));
    thick_line(img, 186, 172, 204, 170, 3, pal("red1"));
    thick_line(img, 198, 171, 208, 175, 3, pal("red0"));
    fill_circle(img, 120, 172, 2, pal("coal"));
    fill_circle(img, 128, 174, 2, pal("coal"));
    snowfall(img, 87, 50, pal("snow0"), pal("snow3"), 0, 176);
    text_band(img);
    return img;
}

// ---------------------------------------------------------------- close-ups

Image scene_closeup(int which)
{
    Image img(SCREEN_W, SCREEN_H); // all mask: the scene shows through
    Image panel(SCREEN_W, SCREEN_H);
    // Corner points as x, y pairs. The panel has one slanted side, leaning from column 184 to 150
    // for the snowman and from 172 to 140 for the kid; its other sides lie on the picture's
    // borders.
    std::vector<double> shape = which == 1 ? std::vector<double>{0, 0, 184, 0, 150, 240, 0, 240}
                                           : std::vector<double>{172, 0, 320, 0, 320, 240, 140, 240};
    fill_polygon(panel, shape, pal("sky1"));
    // A stripe is 6 pixels wide out of every 30 and shifts 2 columns left per row, which gives the
    // slant. Pixels outside the panel are still mask and stay so.
    for (int y = 0; y < SCREEN_H; y++) // speed lines behind the face
        for (int x = 0; x < SCREEN_W; x++)
            if (panel.get(x, y) != MASK)
                panel.put(x, y,
                          ((x + y * 2) / 6) % 5 == 0 ? pal("sky2")
                                                     : (which == 1 ? pal("sky0") : pal("dusk1")));
    if (which == 1) { // the snowman, determined
        // The ball is wider than the panel at this height. It may spill over here because the
        // clipping at the end cuts it off.
        shaded_ball(panel, 64, 130, 110, pal("snow3"), pal("snow1"), pal("snow0"), pal("outline"));
        fill_ellipse(panel, 52, 100, 13, 16, pal("coal"));
        fill_ellipse(panel, 112, 100, 12, 15, pal("coal"));
        fill_circle(panel, 48, 94, 4, pal("snow2"));
        fill_circle(panel, 108, 94, 4, pal("snow2"));
        // The inner ends of the brows are the lower ones, which makes the look stern; the kid's
        // brows have them higher.
        thick_line(panel, 30, 72, 70, 84, 6, pal("wood0")); // frowning twig brows
        thick_line(panel, 95, 84, 130, 74, 6, pal("wood0"));
        Image nose(SCREEN_W, SCREEN_H);
        // The whole nose is filled first, then its upper and lower edges are repainted as light
        // and shade. All three wedges share the tip at (176, 136).
        fill_polygon(nose, {100, 118, 176, 136, 100, 152}, pal("carrot1"));
        fill_polygon(nose, {100, 118, 176, 136, 100, 126}, pal("carrot2"));
        fill_polygon(nose, {100, 146, 176, 136, 100, 152}, pal("carrot0"));
        for (int k = 0; k < 4; k++)
            thick_line(nose, 112 + k * 14, 124 + k * 3, 112 + k * 14, 146 - k * 3, 1.5, pal("carrot0"));
        // The nose is on its own layer because outline only colours mask pixels, and the panel
        // around the nose is already painted.
        outline(nose, pal("outline"));
        draw_sprite(panel, nose, 0, 0);
        for (int k = 0; k < 6; k++) { // a grim mouth of coal
            // The outer two coals are 3 rows lower, which turns the row into a frown.
            double x = 36 + k * 15, y = 184 + (k == 0 || k == 5 ? 3 : 0);
            fill_circle(panel, x, y, 5.5, pal("coal"));
            fill_circle(panel, x - 1.5, y - 2, 1.5, pal("rock2"));
        }
        thick_line(panel, 0, 226, 150, 214, 14, pal("red1"));
        thick_line(panel, 0, 236, 150, 226, 8, pal("red0"));
    } else { // the kid, frightened
        shaded_ball(panel, 258, 132, 92, pal("skin0"), pal("skin1"), pal("skin2"), pal("outline"));
        fill_polygon(panel, {290, 60, 330, 60, 330, 150, 318, 128, 306, 100}, pal("hair0"));
        // A knitted bobble hat pulled over the head.
        Image hat(SCREEN_W, SCREEN_H);
        // The hat starts as a full ellipse and is cut at row 70, leaving a dome with vertical ribs
        // 3 pixels wide in every 16.
        fill_ellipse(hat, 258, 70, 100, 86, pal("blue0"));
        for (int y = 0; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++) {
                if (y >= 70)
                    hat.put(x, y, MASK);
                else if (hat.get(x, y) != MASK && (x + 400) % 16 < 3)
                    hat.put(x, y, pal("blue1"));
            }
        // The brim is added after the cut, which would otherwise remove its lower half.
        fill_ellipse(hat, 258, 70, 102, 13, pal("blue2"));
        for (int x = 160; x < 360; x += 8)
            fill_rect(hat, x, 62, x + 1, 78, pal("blue1"));
        outline(hat, pal("outline"));
        draw_sprite(panel, hat, 0, 0);
        fill_ellipse(panel, 206, 112, 16, 19, pal("snow0"));
        fill_ellipse(panel, 262, 112, 16, 19, pal("snow0"));
        fill_circle(panel, 201, 114, 6, pal("coal"));
        fill_circle(panel, 257, 114, 6, pal("coal"));
        // The brows start at row 82, where the brim still reaches, so they have to be drawn after
        // the hat.
        thick_line(panel, 190, 90, 216, 82, 4, pal("hair0")); // brows raised in fright
        thick_line(panel, 250, 82, 276, 90, 4, pal("hair0"));
        fill_ellipse(panel, 232, 178, 16, 20, pal("red0"));
        fill_ellipse(panel, 232, 184, 10, 10, pal("coal"));
        fill_circle(panel, 190, 150, 9, pal("red2"));
        fill_ellipse(panel, 296, 90, 3, 6, pal("ice0")); // a drop of sweat
    }
    // Clip to the panel and frame it.
    Image mask(SCREEN_W, SCREEN_H);
    // Colour 0 serves only as something other than MASK. The shape is filled again on a fresh
    // layer because panel now also holds drawing outside it.
    fill_polygon(mask, shape, 0);
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
            if (mask.get(x, y) != MASK)
                img.put(x, y, panel.get(x, y));
    Image frame = img;
    // Each pass adds a ring one pixel wide outside the last: one of snow, then two dark. The ring
    // can only grow into mask pixels, so the frame runs along the slanted side.
    outline(frame, pal("snow0"));
    outline(frame, pal("outline"));
    outline(frame, pal("outline"));
    return frame;
}
