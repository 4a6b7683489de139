// The game's bitmap font: read from its text source, drawn into pictures,
// and laid out as the glyph sheet that `dat` grabs as FONT_MAIN.
#ifndef SNOW_ART_FONT_H
#define SNOW_ART_FONT_H

#include <string>

#include "art_image.h"

// Reads the glyphs of ASCII 32..126; a malformed file ends the program.
void font_load(const std::string &path);
// Height of every glyph in pixels.
int font_height();
// Width of a text in pixels at scale 1 (letter spacing included).
int font_text_width(const std::string &text);
// Draws a text with its top-left at (x, y), each font pixel a scale x scale block.
void font_draw(Image &img, int x, int y, const std::string &text, Rgb c, int scale = 1);
// Writes the glyph sheet: an 8-bit BMP, glyphs in one row, framed by colour 255.
void font_write_sheet(const std::string &path);

#endif
