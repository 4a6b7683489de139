// The game's bitmap font: read from its text source, drawn into pictures,
// and laid out as the glyph sheet that `dat` grabs as FONT_MAIN.
#include "art_font.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "safefile.h"

// Turns a text font into a table of equal-height glyphs, then measures text, draws it or writes
// the whole set as one indexed sheet from that table. font_load has to run first, because it fills
// the shared glyphs and height that everything else reads. Characters outside 32 to 126 are
// measured and drawn as '?'.
const int FIRST_CHAR = 32; // space
const int LAST_CHAR = 126; // tilde
const int GLYPH_COUNT = LAST_CHAR - FIRST_CHAR + 1;

// One glyph: rows of '#' (ink) and '.', all of the glyph's width (spacing included).
struct Glyph {
    int w = 0;
    std::vector<std::string> rows;
};

static std::vector<Glyph> glyphs; // index: character - FIRST_CHAR
static int height = 0;            // rows per glyph

void font_load(const std::string &path)
{
    std::string text, reason;
    if (!safefile_read(path.c_str(), 16 * 1024 * 1024, &text, &reason))
        art_fail(errno == EINVAL || errno == EFBIG ? reason : "Couldn't open '" + path + "'");
    std::istringstream in(text);
    glyphs.assign(GLYPH_COUNT, Glyph());
    std::vector<bool> seen(GLYPH_COUNT, false);
    std::string line;
    int number = 0, current = -1;
    while (std::getline(in, line)) {
        number++;
        std::string where = path + ":" + std::to_string(number);
        // Tested before the comment skip below, since inside a glyph a line starting with '#' is
        // ink. An empty line there counts as a blank row.
        if (current >= 0) {
            if (line == "end") {
                current = -1;
                continue;
            }
            if (line.find_first_not_of(".#") != std::string::npos)
                art_fail(where + ": glyph rows hold only '#' and '.'");
            glyphs[current].rows.push_back(line);
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        if (line.compare(0, 7, "height ") == 0) {
            height = atoi(line.c_str() + 7);
        } else if (line.compare(0, 6, "glyph ") == 0) {
            std::string name = line.substr(6);
            int c = name == "space" ? ' ' : (name.size() == 1 ? (unsigned char)name[0] : -1);
            // The range tests come first so that seen is never indexed outside the table; a name
            // that is neither "space" nor one character arrives as -1 and fails here.
            if (c < FIRST_CHAR || c > LAST_CHAR || seen[c - FIRST_CHAR])
                art_fail(where + ": bad or repeated glyph '" + name + "'");
            current = c - FIRST_CHAR;
            seen[current] = true;
        } else {
            art_fail(where + ": unknown line '" + line + "'");
        }
    }
    if (height <= 0)
        art_fail(path + ": no height");
    for (int i = 0; i < GLYPH_COUNT; i++) {
        Glyph &g = glyphs[i];
        if (!seen[i] || g.rows.empty() || (int)g.rows.size() > height)
            art_fail(path + ": glyph " + std::to_string(i + FIRST_CHAR) + " missing or too tall");
        // Short rows are padded on the right and missing ones added at the bottom, so drawing can
        // index any row below height and any column below w. With height 4, rows "##" and "#" give
        // w = 3 and become "##.", "#..", "...", "...".
        size_t w = 0;
        for (const std::string &r : g.rows)
            w = std::max(w, r.size());
        g.w = (int)w + 1; // one column of letter spacing
        for (std::string &r : g.rows)
            r.resize(g.w, '.');
        g.rows.resize(height, std::string(g.w, '.'));
    }
}

int font_height()
{
    return height;
}

static const Glyph &glyph_of(char ch)
{
    int c = (unsigned char)ch;
    if (c < FIRST_CHAR || c > LAST_CHAR)
        c = '?';
    return glyphs[c - FIRST_CHAR];
}

// Width at scale 1, including the spacing column after the last character.
int font_text_width(const std::string &text)
{
    int w = 0;
    for (char ch : text)
        w += glyph_of(ch).w;
    return w;
}

void font_draw(Image &img, int x, int y, const std::string &text, Rgb c, int scale)
{
    for (char ch : text) {
        const Glyph &g = glyph_of(ch);
        for (int row = 0; row < height; row++)
            for (int col = 0; col < g.w; col++)
                if (g.rows[row][col] == '#')
                    fill_rect(img, x + col * scale, y + row * scale, x + col * scale + scale - 1,
                              y + row * scale + scale - 1, c);
        // The spacing scales too: a glyph of w 3 at scale 2 advances 6 pixels.
        x += g.w * scale;
    }
}

void font_write_sheet(const std::string &path)
{
    // Layout read by the font grabber: every glyph framed by colour 255, with
    // one shared border column between neighbours; 0 is blank and 1 is ink.
    int w = 1;
    // Each glyph adds its width and the border to its right; the initial 1 is the leftmost border.
    // Widths 3 and 4 give 10 columns, with glyphs starting at 1 and 5.
    for (const Glyph &g : glyphs)
        w += g.w + 1;
    int h = height + 2;
    // Starting from 255 everywhere leaves the borders in place, as the loop writes only glyph
    // cells.
    std::vector<uint8_t> index(w * h, 255);
    int x = 1;
    for (const Glyph &g : glyphs) {
        for (int row = 0; row < height; row++)
            for (int col = 0; col < g.w; col++)
                index[(row + 1) * w + x + col] = g.rows[row][col] == '#' ? 1 : 0;
        x += g.w + 1;
    }
    bmp_write8(w, h, index, {0x000000, 0xFFFFFF}, path);
}
