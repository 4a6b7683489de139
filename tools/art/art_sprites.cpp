// Sprites and tiles of the game, drawn into strips of 30x30 cells.
// Figures are drawn in sprite units (one unit a pixel of a 30x30 cell) through a
// transform, so the same code draws them in the cells and large in the pictures.
#include "art_sprites.h"

#include <algorithm>
#include <cmath>

// Where sprite units land in a picture: x' = ox + (x - 15) * s (mirrored when
// flip), y' = oy + (y - 28) * s; row 28 of a cell is where a figure stands.
struct View {
    double ox = 15, oy = 28, s = 1;
    bool flip = false;
    double X(double x) const { return ox + (flip ? 15 - x : x - 15) * s; }
    double Y(double y) const { return oy + (y - 28) * s; }
};

static void v_ball(Image &img, const View &v, double x, double y, double r, Rgb dark, Rgb mid, Rgb light,
                   Rgb rim)
{
    shaded_ball(img, v.X(x), v.Y(y), r * v.s, dark, mid, light, rim);
}

static void v_ellipse(Image &img, const View &v, double x, double y, double rx, double ry, Rgb c)
{
    fill_ellipse(img, v.X(x), v.Y(y), rx * v.s, ry * v.s, c);
}

static void v_line(Image &img, const View &v, double x0, double y0, double x1, double y1, double width, Rgb c)
{
    if (v.s <= 1.01 && width <= 1.01)
        draw_line(img, (int)std::floor(v.X(x0)), (int)std::floor(v.Y(y0)), (int)std::floor(v.X(x1)),
                  (int)std::floor(v.Y(y1)), c);
    else
        thick_line(img, v.X(x0), v.Y(y0), v.X(x1), v.Y(y1), width * v.s, c);
}

static void v_poly(Image &img, const View &v, std::vector<double> xy, Rgb c)
{
    for (size_t i = 0; i < xy.size(); i += 2) {
        xy[i] = v.X(xy[i]);
        xy[i + 1] = v.Y(xy[i + 1]);
    }
    fill_polygon(img, xy, c);
}

static void v_dot(Image &img, const View &v, double x, double y, double r, Rgb c)
{
    if (v.s <= 1.01)
        img.put((int)std::floor(v.X(x)), (int)std::floor(v.Y(y)), c);
    else
        fill_circle(img, v.X(x), v.Y(y), r * v.s, c);
}

// ---------------------------------------------------------------- snowman

// A pose of the snowman, facing right. Arm angles in degrees: 0 points forward
// (front arm) or backward (back arm), 90 up, -90 down.
struct SnowPose {
    double lift = 0;    // whole figure up by this many units
    double squash = 0;  // >0 flattens the bottom ball, <0 stretches it
    double head_dx = 0; // head lean forward (+) or back (-)
    double head_dy = 0; // head up (-) or down (+)
    double front_arm = -35, back_arm = -35;
    double melt = 0; // 0 whole .. 1 a puddle
    bool scarf_flap = false;
};

static void draw_arm(Image &img, const View &v, double x, double y, double angle, double dir)
{
    double a = angle * M_PI / 180;
    double ex = x + dir * std::cos(a) * 7, ey = y - std::sin(a) * 7;
    Rgb wood = pal("wood0");
    v_line(img, v, x, y, ex, ey, 1, wood);
    // Two twig fingers at the end.
    double fx = x + dir * std::cos(a) * 5, fy = y - std::sin(a) * 5;
    double b = a + 0.7;
    v_line(img, v, fx, fy, fx + dir * std::cos(b) * 2.5, fy - std::sin(b) * 2.5, 1, wood);
}

static void draw_snowman(Image &img, const View &v, const SnowPose &p)
{
    Rgb d = pal("snow3"), m = pal("snow1"), l = pal("snow0"), rim = pal("outline");
    double m1 = p.melt;
    double body_ry = 7 * (1 - 0.08 * p.squash) * (1 - 0.72 * m1);
    double body_rx = 8 * (1 + 0.08 * p.squash) * (1 + 0.55 * m1);
    double base = 28 - p.lift;
    double body_cy = base - body_ry - 0.5;
    double head_r = 5.8 * (1 - 0.45 * m1);
    double head_cx = 15.5 + p.head_dx, head_cy = body_cy - body_ry - head_r + 2.6 + p.head_dy + 1.5 * m1;

    if (m1 > 0) { // meltwater spreading on the ground
        v_ellipse(img, v, 15, 28, 5 + 10 * m1, 1.2 + 1.3 * m1, pal("snow4"));
        v_ellipse(img, v, 15, 27.6, 4 + 9 * m1, 0.8 + 1.0 * m1, pal("ice0"));
        v_ellipse(img, v, 12, 27.2, 1.5 + 3 * m1, 0.6, pal("snow2"));
    }
    if (m1 < 0.75)
        draw_arm(img, v, 9.5 - p.head_dx * 0.2, body_cy - body_ry * 0.4, p.back_arm - 60 * m1, -1);
    // Bottom ball, wider and lower as it melts: a shaded ball squeezed in height.
    Image ball((int)std::ceil(body_rx * 2 * v.s) + 6, (int)std::ceil(body_rx * 2 * v.s) + 6);
    double c = ball.w / 2.0;
    shaded_ball(ball, c, c, body_rx * v.s, d, m, l, rim);
    double squeeze = body_ry / body_rx;
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++) {
            double ux = x + 0.5 - v.X(15), uy = (y + 0.5 - v.Y(body_cy)) / squeeze;
            if (v.flip)
                ux = -ux;
            Rgb col = ball.get((int)std::floor(c + ux), (int)std::floor(c + uy));
            if (col != MASK)
                img.put(x, y, col);
        }
    // Coal buttons.
    if (m1 < 0.6) {
        v_dot(img, v, 18.5 + p.head_dx * 0.3, body_cy - 2, 0.8, pal("coal"));
        v_dot(img, v, 19, body_cy + 1.5, 0.8, pal("coal"));
    }
    v_ball(img, v, head_cx, head_cy, head_r, d, m, l, rim);
    // Scarf round the neck, its tail hanging (or flying) at the back.
    if (m1 < 0.9) {
        double sy = head_cy + head_r - 1.2;
        double fly = p.scarf_flap ? 3 : 0;
        v_poly(img, v,
               {head_cx - 3.5, sy, head_cx - 1.5, sy, head_cx - 3 - fly - 0.5, sy + 4.5 - fly,
                head_cx - 5 - fly - 0.5, sy + 4 - fly},
               pal("red0"));
        v_ellipse(img, v, head_cx, sy, head_r * 0.95, 1.6, pal("red1"));
        v_line(img, v, head_cx - head_r * 0.6, sy - 0.6, head_cx + head_r * 0.5, sy - 0.6, 1, pal("red2"));
    }
    // Eyes of coal and the carrot nose, which shows in every frame.
    double eye_y = head_cy - 2.5 + 1.2 * m1;
    for (double ex : {head_cx + 0.6, head_cx + 3.2}) {
        v_dot(img, v, ex, eye_y, 0.9, pal("coal"));
        if (v.s <= 1.01)
            v_dot(img, v, ex, eye_y + 1, 0.9, pal("coal"));
    }
    double ny = head_cy + 0.8 + m1 * 1.5, nx = head_cx + head_r - 1.5;
    double len = 6.5 - 1.5 * m1, tilt = m1 * 3;
    v_poly(img, v, {nx - 0.5, ny - 1.5, nx + len, ny + 0.2 + tilt, nx - 0.5, ny + 1.3}, pal("carrot1"));
    v_line(img, v, nx, ny - 1, nx + len * 0.6, ny - 0.4 + tilt * 0.6, 1, pal("carrot2"));
    v_line(img, v, nx, ny + 1, nx + len * 0.7, ny + 0.8 + tilt * 0.7, 1, pal("carrot0"));
    // A smile of coal under the nose, where there is room for it.
    if (m1 < 0.5 && v.s > 1.5)
        for (int k = 0; k < 4; k++)
            v_dot(img, v, head_cx - 0.8 + k * 1.4, head_cy + 3.2 - (k == 0 || k == 3 ? 0.6 : 0), 0.45,
                  pal("coal"));
    if (m1 < 0.75)
        draw_arm(img, v, 20.5 + p.head_dx * 0.2, body_cy - body_ry * 0.4, p.front_arm - 60 * m1, 1);
}

static Image snowman_cell(const SnowPose &p)
{
    Image cell(CELL, CELL);
    View v;
    draw_snowman(cell, v, p);
    return cell;
}

static Image strip(const std::vector<Image> &cells)
{
    Image out((int)cells.size() * CELL, CELL);
    for (size_t i = 0; i < cells.size(); i++)
        draw_sprite(out, cells[i], (int)i * CELL, 0);
    return out;
}

Image sprite_player_right()
{
    std::vector<SnowPose> poses(8);
    // 0 rest: arms down a little.
    poses[0].front_arm = -30;
    poses[0].back_arm = -30;
    // 1, 2 walking: a waddle with swinging twig arms.
    poses[1].head_dx = 1;
    poses[1].squash = 1;
    poses[1].front_arm = 10;
    poses[1].back_arm = -60;
    poses[2].lift = 1;
    poses[2].head_dx = 0.5;
    poses[2].front_arm = -60;
    poses[2].back_arm = 10;
    // 3 take-off: crouched.
    poses[3].squash = 3;
    poses[3].head_dy = 1.5;
    poses[3].front_arm = -70;
    poses[3].back_arm = -70;
    // 4 rising: stretched, arms up.
    poses[4].squash = -2; // stretched as tall as the cell allows: the head just fits
    poses[4].head_dy = -1;
    poses[4].front_arm = 60;
    poses[4].back_arm = 60;
    poses[4].scarf_flap = false;
    // 5 falling: arms spread, scarf flying up.
    poses[5].squash = -1;
    poses[5].head_dy = -0.5;
    poses[5].front_arm = 25;
    poses[5].back_arm = 25;
    poses[5].scarf_flap = true;
    // 6 lean-back before the throw; 7 the throw.
    poses[6].head_dx = -3;
    poses[6].front_arm = 120;
    poses[6].back_arm = -20;
    poses[7].head_dx = 3;
    poses[7].head_dy = 0.5;
    poses[7].front_arm = 5;
    poses[7].back_arm = 30;
    std::vector<Image> cells;
    for (const SnowPose &p : poses)
        cells.push_back(snowman_cell(p));
    return strip(cells);
}

Image sprite_player_die_right()
{
    std::vector<Image> cells;
    for (int f = 0; f < 8; f++) {
        SnowPose p;
        p.melt = f / 7.0;
        p.front_arm = -30 - 8 * f;
        p.back_arm = -30 - 8 * f;
        cells.push_back(snowman_cell(p));
    }
    return strip(cells);
}

Image strip_mirror_cells(const Image &src, int cells)
{
    Image out(cells * CELL, CELL);
    for (int c = 0; c < cells; c++)
        for (int y = 0; y < CELL; y++)
            for (int x = 0; x < CELL; x++)
                out.put(c * CELL + x, y, src.get(c * CELL + CELL - 1 - x, y));
    return out;
}

void draw_snowman_big(Image &img, double cx, double base_y, double size, bool facing_right)
{
    View v;
    v.ox = cx;
    v.oy = base_y;
    v.s = size;
    v.flip = !facing_right;
    SnowPose p;
    draw_snowman(img, v, p);
}

// ---------------------------------------------------------------- enemy

Image sprite_enemy(int look)
{
    // A rolling ball of hard ice with an angry face; the face and the cracks
    // turn with the ball, so its roll reads.
    Image img(CELL, CELL);
    shaded_ball(img, 15, 15, 13, pal("ice1"), pal("ice0"), pal("snow1"), pal("outline"));
    Rgb crack = pal("snow4");
    draw_line(img, 5, 9, 9, 12, crack);
    draw_line(img, 9, 12, 8, 16, crack);
    draw_line(img, 20, 23, 24, 21, crack);
    draw_line(img, 17, 25, 20, 23, crack);
    fill_circle(img, 23, 7, 1.5, pal("snow0"));
    int fx = 15 + look * 3;
    // Eyebrows slanting down to the middle, eyes, a jagged mouth.
    draw_line(img, fx - 7, 9, fx - 2, 11, pal("outline"));
    draw_line(img, fx - 7, 10, fx - 2, 12, pal("outline"));
    draw_line(img, fx + 7, 9, fx + 2, 11, pal("outline"));
    draw_line(img, fx + 7, 10, fx + 2, 12, pal("outline"));
    fill_rect(img, fx - 5, 13, fx - 3, 15, pal("snow0"));
    fill_rect(img, fx + 3, 13, fx + 5, 15, pal("snow0"));
    fill_rect(img, fx - 4 + (look > 0), 14, fx - 4 + (look > 0), 15, pal("outline"));
    fill_rect(img, fx + 4 - (look < 0), 14, fx + 4 - (look < 0), 15, pal("outline"));
    fill_rect(img, fx - 5, 19, fx + 5, 22, pal("outline"));
    for (int x = fx - 4; x <= fx + 4; x += 2) {
        img.put(x, 19, pal("snow0"));
        img.put(x + 1, 22, pal("snow0"));
    }
    return img;
}

Image sprite_enemy_dead()
{
    Image img(CELL, CELL);
    fill_ellipse(img, 15, 23.5, 14, 3.8, pal("ice1"));
    fill_ellipse(img, 14, 22.8, 12, 2.4, pal("ice0"));
    fill_ellipse(img, 10, 22, 4, 1, pal("snow1"));
    outline(img, pal("outline"));
    // Dizzy crossed eyes.
    for (int e : {10, 19}) {
        img.put(e, 22, pal("outline"));
        img.put(e + 2, 22, pal("outline"));
        img.put(e + 1, 23, pal("outline"));
        img.put(e, 24, pal("outline"));
        img.put(e + 2, 24, pal("outline"));
    }
    return img;
}

// ---------------------------------------------------------------- kid

// The kid, standing, facing left (toward the snowman), in sprite units.
static void draw_kid(Image &img, const View &v, bool surprised, bool hat, bool shovel, bool raise_arm = false)
{
    Rgb o = pal("outline");
    // Boots and legs.
    v_poly(img, v, {11, 23, 14, 23, 14, 28, 10, 28, 10, 26}, pal("coat0"));
    v_poly(img, v, {16, 23, 19, 23, 19, 28, 15, 28, 15, 26}, pal("coat0"));
    v_poly(img, v, {9, 26, 14, 26, 14, 28.5, 9, 28.5}, pal("coal"));
    v_poly(img, v, {14.5, 26, 19.5, 26, 19.5, 28.5, 14.5, 28.5}, pal("coal"));
    // Coat.
    v_poly(img, v, {10, 14, 20, 14, 21, 24, 9, 24}, pal("red1"));
    v_poly(img, v, {17, 14, 20, 14, 21, 24, 18, 24}, pal("red0"));
    v_line(img, v, 10, 23.5, 20, 23.5, 1, pal("snow1"));
    // Arms.
    if (surprised) {
        v_line(img, v, 10, 16, 6, 10, 2, pal("red1"));
        v_line(img, v, 20, 16, 24, 10, 2, pal("red0"));
        v_dot(img, v, 6, 9.5, 1, pal("skin1"));
        v_dot(img, v, 24, 9.5, 1, pal("skin1"));
    } else {
        if (raise_arm) { // the front hand held up high
            v_line(img, v, 10, 15.5, 7, 7, 2, pal("red1"));
            v_dot(img, v, 6.8, 6, 1.1, pal("skin1"));
        } else {
            v_line(img, v, 10, 15.5, 8, 21, 2, pal("red1"));
            v_dot(img, v, 8, 21.5, 1, pal("skin1"));
        }
        v_line(img, v, 20, 15.5, 21, 21, 2, pal("red0"));
        v_dot(img, v, 21, 21.5, 1, pal("skin1"));
    }
    if (shovel) { // held in the back hand, blade in the snow
        v_line(img, v, 23, 9, 21.5, 24, 1.2, pal("wood1"));
        v_poly(img, v, {19.5, 23, 23.5, 23, 23, 28, 20, 28}, pal("rock2"));
        v_line(img, v, 20, 23.3, 23, 23.3, 0.6, pal("storm4"));
    }
    // Scarf and head.
    v_line(img, v, 11, 14, 19, 14, 2, pal("yellow1"));
    v_ball(img, v, 15, 9.5, 5, pal("skin0"), pal("skin1"), pal("skin2"), o);
    // Hair at the back (right, as the kid faces left), eyes and mouth on the left.
    v_poly(img, v, {17, 6, 20.5, 7, 20.5, 12, 18.5, 11}, pal("hair0"));
    if (surprised) {
        v_ellipse(img, v, 12, 9, 1.2, 1.4, pal("snow0"));
        v_dot(img, v, 11.7, 9, 0.6, pal("coal"));
        v_ellipse(img, v, 12.5, 12.5, 1, 1, pal("coal"));
    } else if (v.s > 1.5) { // room for a grin
        v_dot(img, v, 12, 8.6, 0.7, pal("coal"));
        v_dot(img, v, 14.8, 8.6, 0.7, pal("coal"));
        v_poly(img, v, {10.8, 11.2, 14.2, 11.2, 13.6, 12.6, 11.6, 12.8}, pal("red0"));
        v_line(img, v, 11.2, 11.4, 13.8, 11.4, 0.5, pal("snow0"));
        v_dot(img, v, 16.2, 11, 0.9, pal("red2"));
    } else {
        v_dot(img, v, 12, 9, 0.8, pal("coal"));
        v_dot(img, v, 14.8, 9, 0.8, pal("coal"));
        v_line(img, v, 11.5, 12, 13.5, 12.5, 1, pal("red0"));
    }
    v_dot(img, v, 10.4, 10.5, 0.8, pal("skin1"));
    if (hat) { // bobble hat
        v_poly(img, v, {9.8, 8, 20.2, 8, 19, 3.5, 15, 2, 11, 3.5}, pal("blue0"));
        v_line(img, v, 10, 7.5, 20, 7.5, 1.2, pal("blue2"));
        if (v.s > 1.5)
            v_ball(img, v, 15.5, 2, 1.8, pal("snow2"), pal("snow1"), pal("snow0"), o);
        else // a pixel ball; the figure's outline frames it
            v_poly(img, v, {14, 1, 17, 1, 17, 3, 14, 3}, pal("snow0"));
    }
}

Image sprite_boss()
{
    Image out(8 * CELL, CELL);
    // Frame 0 stands; 1 is hit; 2..4 topple backwards; 5..7 lie in the snow.
    const double angles[8] = {0, 0, 18, 40, 65, 90, 90, 90};
    for (int f = 0; f < 8; f++) {
        Image big(60, 60);
        View v;
        v.ox = 30;
        v.oy = 45;
        draw_kid(big, v, f >= 1, f <= 4, false); // the hat flies off as the kid lands
        outline(big, pal("outline"));
        // Toppling backwards = to the right, about the heels.
        Image turned = rotate(big, angles[f], 34, 45);
        outline(turned, pal("outline")); // close the gaps the rotation tore into the outline
        // Fit into the cell: lowest drawn row on row 28, shifted to stay inside.
        int minx = 99, maxx = -1, maxy = -1;
        for (int y = 0; y < 60; y++)
            for (int x = 0; x < 60; x++)
                if (turned.get(x, y) != MASK) {
                    minx = std::min(minx, x);
                    maxx = std::max(maxx, x);
                    maxy = std::max(maxy, y);
                }
        int dx = 15 - 30;
        if (minx + dx < 0)
            dx = -minx;
        if (maxx + dx > CELL - 1)
            dx = CELL - 1 - maxx;
        int dy = 28 - maxy;
        Image cell(CELL, CELL);
        draw_sprite(cell, turned, dx, dy);
        if (f >= 5) { // the hat lies beside the kid
            fill_ellipse(cell, 4, 26.5, 3.2, 1.6, pal("blue0"));
            cell.put(2, 25, pal("snow1"));
            cell.put(3, 25, pal("snow0"));
        }
        if (f == 1 || f == 7) { // stars of the hit and of the daze
            Rgb y = pal("yellow1");
            int sx = f == 1 ? 6 : 20, sy = f == 1 ? 4 : 16;
            for (int k = -1; k <= 1; k++) {
                cell.put(sx + k, sy, y);
                cell.put(sx, sy + k, y);
                cell.put(sx + 6 + k, sy + 2, y);
                cell.put(sx + 6, sy + 2 + k, y);
            }
        }
        draw_sprite(out, cell, f * CELL, 0);
    }
    return out;
}

void draw_kid_big(Image &img, double cx, double base_y, double size, bool facing_right, bool with_shovel,
                  bool raise_arm)
{
    View v;
    v.ox = cx;
    v.oy = base_y;
    v.s = size;
    v.flip = facing_right; // drawn facing left
    Image layer(img.w, img.h);
    draw_kid(layer, v, false, true, with_shovel, raise_arm);
    outline(layer, pal("outline"));
    draw_sprite(img, layer, 0, 0);
}

// ---------------------------------------------------------------- small items

Image sprite_carrot()
{
    Image img(20, 9);
    // Leaves at the back (left), the tip pointing right where it flies.
    thick_line(img, 5, 4.5, 1, 1, 1.6, pal("leaf1"));
    thick_line(img, 5, 4.5, 0.5, 4.5, 1.6, pal("leaf0"));
    thick_line(img, 5, 4.5, 1.5, 7.5, 1.6, pal("leaf1"));
    fill_polygon(img, {5, 1.5, 19, 4.5, 5, 7.5}, pal("carrot1"));
    draw_line(img, 6, 2, 12, 3, pal("carrot2"));
    draw_line(img, 6, 6, 14, 5, pal("carrot0"));
    img.put(9, 4, pal("carrot0"));
    img.put(13, 5, pal("carrot0"));
    outline(img, pal("outline"));
    return img;
}

// A snowman head with its carrot nose, in a square of `size` pixels.
static Image snow_head(int size, bool faded)
{
    Image img(size, size);
    double r = size * 0.36;
    double cx = size * 0.4, cy = size * 0.48;
    if (faded) {
        shaded_ball(img, cx, cy, r, pal("snow3"), pal("snow3"), pal("snow2"), pal("outline"));
    } else {
        shaded_ball(img, cx, cy, r, pal("snow3"), pal("snow1"), pal("snow0"), pal("outline"));
    }
    Rgb eye = faded ? pal("night2") : pal("coal");
    img.put((int)(cx + r * 0.15), (int)(cy - r * 0.3), eye);
    img.put((int)(cx + r * 0.6), (int)(cy - r * 0.3), eye);
    double nx = cx + r * 0.75, ny = cy + r * 0.1;
    fill_polygon(img, {nx - 1, ny - 1.5, nx + size * 0.32, ny + 0.3, nx - 1, ny + 1.5},
                 faded ? pal("storm2") : pal("carrot1"));
    img.put((int)nx, (int)ny - 1, faded ? pal("storm3") : pal("carrot2"));
    if (!faded)
        fill_rect(img, (int)(cx - r * 0.7), (int)(cy + r * 0.78), (int)(cx + r * 0.5), (int)(cy + r * 0.95),
                  pal("red1"));
    return img;
}

// The HUD's plate, as the game draws the emblem at (5, 5): the score is
// printed on it at (48, 7), the timer at (48, 20) and the life cells at
// (50..101, 32..47), so each reads the same over the day sky, the night and
// the collapsed ground.
const int HUD_PLATE_W = 101;
const int HUD_PLATE_H = 45;
const int HUD_PLATE_CORNER = 4; // radius of the rounded corners, pixels

// A dark rounded plate with a thin frost rim.
static Image hud_plate()
{
    Image img(HUD_PLATE_W, HUD_PLATE_H);
    const int r = HUD_PLATE_CORNER, right = HUD_PLATE_W - 1, bottom = HUD_PLATE_H - 1;
    for (int pass = 0; pass < 2; pass++) { // the rim, then the body one pixel inside it
        Rgb c = pass == 0 ? pal("snow3") : pal("outline");
        int in = pass;
        fill_rect(img, r, in, right - r, bottom - in, c);
        fill_rect(img, in, r, right - in, bottom - r, c);
        for (int cx : {r, right - r})
            for (int cy : {r, bottom - r})
                fill_circle(img, cx + 0.5, cy + 0.5, r + 0.5 - in, c);
    }
    return img;
}

Image sprite_hud_icon()
{
    // The emblem, the snowman's head, on the plate's left.
    Image img = hud_plate();
    draw_sprite(img, snow_head(24, false), 2, 2);
    return img;
}

Image sprite_lives()
{
    Image img(32, 16);
    draw_sprite(img, snow_head(16, false), 0, 0);
    draw_sprite(img, snow_head(16, true), 16, 0);
    return img;
}

static void star_points(std::vector<double> &xy, double cx, double cy, double r0, double r1, int points,
                        double turn)
{
    for (int i = 0; i < points * 2; i++) {
        double a = turn + i * M_PI / points;
        double r = (i % 2) ? r1 : r0;
        xy.push_back(cx + r * std::sin(a));
        xy.push_back(cy - r * std::cos(a));
    }
}

Image sprite_powerups()
{
    Image out(4 * CELL, CELL);
    // 0: a yellow star.
    {
        Image c(CELL, CELL);
        std::vector<double> xy;
        star_points(xy, 15, 15.5, 12, 5.2, 5, 0);
        fill_polygon(c, xy, pal("yellow1"));
        std::vector<double> in;
        star_points(in, 14.2, 14.5, 6, 2.6, 5, 0);
        fill_polygon(c, in, pal("yellow2"));
        c.put(13, 13, pal("snow0"));
        outline(c, pal("yellow0"));
        outline(c, pal("outline"));
        draw_sprite(out, c, 0, 0);
    }
    // 1: a red heart, an extra life.
    {
        Image c(CELL, CELL);
        fill_circle(c, 10.5, 11.5, 5.5, pal("red1"));
        fill_circle(c, 19.5, 11.5, 5.5, pal("red1"));
        fill_polygon(c, {5.2, 13, 24.8, 13, 15, 24}, pal("red1"));
        fill_circle(c, 10, 10.5, 2.2, pal("red2"));
        c.put(9, 9, pal("snow0"));
        fill_polygon(c, {16, 20, 22, 15, 24.6, 13, 15, 24}, pal("red0"));
        outline(c, pal("outline"));
        draw_sprite(out, c, CELL, 0);
    }
    // 2: a blue ice crystal, pale enough for black text beside it.
    {
        Image c(CELL, CELL);
        for (int k = 0; k < 6; k++) {
            double a = k * M_PI / 3;
            double ex = 15 + 12 * std::sin(a), ey = 15 - 12 * std::cos(a);
            thick_line(c, 15, 15, ex, ey, 2.2, pal("blue2"));
            double bx = 15 + 7 * std::sin(a), by = 15 - 7 * std::cos(a);
            for (int side = -1; side <= 1; side += 2) {
                double b = a + side * 0.8;
                thick_line(c, bx, by, bx + 4 * std::sin(b), by - 4 * std::cos(b), 1.6, pal("blue2"));
            }
        }
        fill_circle(c, 15, 15, 3.5, pal("snow1"));
        c.put(14, 14, pal("snow0"));
        outline(c, pal("blue1"));
        outline(c, pal("outline"));
        draw_sprite(out, c, 2 * CELL, 0);
    }
    // 3: a green gem, the big prize.
    {
        Image c(CELL, CELL);
        fill_polygon(c, {8, 7, 22, 7, 27, 13, 15, 26, 3, 13}, pal("green0"));
        fill_polygon(c, {8, 7, 22, 7, 24, 13, 6, 13}, pal("green1"));
        fill_polygon(c, {11, 8, 19, 8, 17, 12, 13, 12}, pal("green2"));
        fill_polygon(c, {6, 13, 24, 13, 15, 24}, pal("green1"));
        fill_polygon(c, {12, 13, 18, 13, 15, 22}, pal("green2"));
        c.put(10, 9, pal("snow0"));
        c.put(11, 9, pal("snow0"));
        outline(c, pal("outline"));
        draw_sprite(out, c, 3 * CELL, 0);
    }
    return out;
}

// ---------------------------------------------------------------- tiles

// Smooth noise on the 30x30 torus (a 3x3 lattice that wraps), so a texture
// built from it joins itself on every side.
static double torus_noise(int x, int y, int seed)
{
    const int G = 10; // lattice spacing in pixels
    double fx = (double)x / G, fy = (double)y / G;
    int ix = (int)std::floor(fx), iy = (int)std::floor(fy);
    double tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int i, int j) { return noise_hash(((i % 3) + 3) % 3, ((j % 3) + 3) % 3, seed); };
    double a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    double b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return a + (b - a) * ty;
}

// Frozen earth with patches, specks and a few pebbles; periodic in 30 on both
// axes, so closed sides join their neighbours without a seam. Light, sandy
// earth: black text over the ground (and over a screen the collapse has
// filled) keeps a contrast of well over 4.5 to 1.
static Rgb ground_texture(int x, int y)
{
    x = ((x % CELL) + CELL) % CELL;
    y = ((y % CELL) + CELL) % CELL;
    // Pebbles: centre x, centre y, half width, half height.
    const double stones[][4] = {
        {7, 9, 2.6, 1.8}, {22, 4, 1.8, 1.3}, {17, 19, 3.2, 2.2}, {3, 25, 1.6, 1.2}, {26, 16, 1.5, 1.1}};
    for (const auto &st : stones) {
        double dx = std::min(std::fabs(x + 0.5 - st[0]), CELL - std::fabs(x + 0.5 - st[0]));
        double dy = std::min(std::fabs(y + 0.5 - st[1]), CELL - std::fabs(y + 0.5 - st[1]));
        double d = (dx / st[2]) * (dx / st[2]) + (dy / st[3]) * (dy / st[3]);
        if (d <= 1.0) {
            bool upper_left = (x + 0.5 < st[0] - st[2] * 0.2) && (y + 0.5 < st[1]);
            bool lower = y + 0.5 > st[1] + st[3] * 0.3;
            return upper_left ? pal("storm3") : (lower ? pal("rock1") : pal("rock2"));
        }
        if (d <= 1.9 && y + 0.5 > st[1])
            return pal("ground1"); // the pebble's shadow
    }
    double patch = torus_noise(x, y, 5);
    double speck = noise_hash(x, y, 6);
    if (speck > 0.965)
        return pal("ground3");
    if (speck < 0.05)
        return pal("ground0");
    if (patch < 0.35)
        return dither_pick(x, y, (0.35 - patch) * 4, pal("ground2"), pal("ground1"));
    if (patch > 0.72)
        return dither_pick(x, y, (patch - 0.72) * 3, pal("ground2"), pal("ground3"));
    return pal("ground2");
}

// Height of the snow cap at column x (periodic in 30): rows 0..h-1 are snow.
static int snow_depth(int x)
{
    double t = x * 2 * M_PI / CELL;
    return 8 + (int)std::lround(1.2 * std::sin(t) + 0.8 * std::sin(2 * t + 1.3));
}

static Image tile_shape(bool open_left, bool open_right, bool open_top, bool open_bottom)
{
    Image img(CELL, CELL);
    const int R = 5; // corner radius where two open sides meet
    for (int y = 0; y < CELL; y++)
        for (int x = 0; x < CELL; x++) {
            // Rounded corners between two open sides.
            auto cut = [&](bool a, bool b, int cx, int cy) {
                if (!a || !b)
                    return false;
                double dx = (x + 0.5) - cx, dy = (y + 0.5) - cy;
                bool beyond = (cx < 15 ? x < cx : x >= cx) && (cy < 15 ? y < cy : y >= cy);
                return beyond && dx * dx + dy * dy > R * R;
            };
            if (cut(open_left, open_top, R, R) || cut(open_right, open_top, CELL - R, R) ||
                cut(open_left, open_bottom, R, CELL - R) || cut(open_right, open_bottom, CELL - R, CELL - R))
                continue;
            img.put(x, y, ground_texture(x, y));
        }
    // Dark earth rims on the open sides.
    Image body = img;
    for (int y = 0; y < CELL; y++)
        for (int x = 0; x < CELL; x++) {
            if (body.get(x, y) == MASK)
                continue;
            bool edge_l = open_left && body.get(x - 1, y) == MASK;
            bool edge_r = open_right && body.get(x + 1, y) == MASK;
            bool edge_b = open_bottom && body.get(x, y + 1) == MASK;
            bool edge_t = open_top && body.get(x, y - 1) == MASK;
            bool near_l = open_left && body.get(x - 2, y) == MASK;
            bool near_r = open_right && body.get(x + 2, y) == MASK;
            bool near_b = open_bottom && body.get(x, y + 2) == MASK;
            if (edge_l || edge_r || edge_b || edge_t)
                img.put(x, y, pal("earth1"));
            else if (near_r || near_b)
                img.put(x, y, pal("ground1"));
            else if (near_l)
                img.put(x, y, pal("ground3"));
        }
    // The snow cap on an open top, with its wavy lower edge and a bright crest.
    if (open_top) {
        for (int x = 0; x < CELL; x++) {
            int depth = snow_depth(x);
            for (int y = 0; y < depth + 1; y++) {
                if (body.get(x, y) == MASK && y < 5)
                    continue;
                Rgb c;
                if (y == depth)
                    c = pal("snow4");
                else if (y == 0)
                    c = pal("snow0");
                else if (y < 3)
                    c = pal("snow0");
                else if (y < depth - 2)
                    c = dither_pick(x, y, (y - 3) / 6.0, pal("snow1"), pal("snow2"));
                else
                    c = pal("snow2");
                img.put(x, y, c);
            }
        }
        // The cap's outline follows the tile's open sides.
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < CELL; x++) {
                if (img.get(x, y) == MASK)
                    continue;
                if ((open_left && img.get(x - 1, y) == MASK) || (open_right && img.get(x + 1, y) == MASK))
                    img.put(x, y, pal("snow3"));
            }
        // A thin lip of snow overhanging an open side.
        for (int y = 0; y < 3; y++) {
            if (open_left)
                img.put(0, y + 3, pal("snow1"));
            if (open_right)
                img.put(CELL - 1, y + 3, pal("snow2"));
        }
    }
    // Icicles and hanging roots under an open bottom.
    if (open_bottom) {
        for (int x = 7; x < CELL - 6; x += 8) {
            img.put(x, CELL - 2, pal("ground0"));
            img.put(x + 1, CELL - 3, pal("ground0"));
        }
    }
    return img;
}

Image sprite_tiles()
{
    // Open sides of each shape: left, right, top, bottom (the autotile table).
    const bool open[16][4] = {
        {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 1, 0},
        {0, 1, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 0}, {0, 0, 1, 1}, {1, 0, 1, 1},
        {0, 1, 1, 1}, {1, 1, 1, 0}, {1, 1, 0, 1}, {1, 1, 1, 1},
    };
    Image out(16 * CELL, CELL);
    for (int s = 0; s < 16; s++)
        draw_sprite(out, tile_shape(open[s][0], open[s][1], open[s][2], open[s][3]), s * CELL, 0);
    return out;
}
