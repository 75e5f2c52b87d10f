#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// Turns a published colour-map table into a palette file of the program: the whole 256-position
// palette, the map resampled onto the value scale, its end colours darkened for values below and
// above the range, and every other position as in the built-in palette, so that symbols, frames
// and texts addressed by position keep their colours whatever palette is chosen.
namespace PaletteConversion {

using Rgb = std::array<double, 3>; // fractions 0..1

// One palette the build writes: the table below the colour-map folder and the palette's name.
struct PaletteSource
{
    const char* table;
    const char* name;
    const char* origin; // repository the table was published in
};

// The palettes of the installation, in the order of the source list.
const std::vector<PaletteSource>& paletteSources();

// The colour rows of a table: three numbers per line, separated by blanks or commas; a header
// line without numbers is skipped, CRLF line ends and a last line without line end are taken.
// Empty when a line holds something else or a value lies outside 0..1.
std::vector<Rgb> readTable(const QByteArray& text, QString& error);

// The 256 colours of the palette made from the rows (at least two).
std::vector<Rgb> paletteColours(const std::vector<Rgb>& rows);

// The palette file: one record "index red green blue" per position.
QByteArray paletteFileText(const std::vector<Rgb>& colours);

} // namespace PaletteConversion
