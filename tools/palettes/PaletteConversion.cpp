#include "PaletteConversion.h"

#include "drawing/RColorScale.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace PaletteConversion {

namespace {

// Below and above the range the map's end colours, darker, so that values outside the range
// stand apart from the scale's own ends.
constexpr double darkening = 0.6;

bool isNumberStart(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// A fraction written so that the program's reading (times 255, truncated) gives the component
// back: rounded up at the sixth decimal, never below the exact quotient.
double componentFraction(int component)
{
    return std::ceil(component * 1e6 / 255.0) / 1e6;
}

} // namespace

const std::vector<PaletteSource>& paletteSources()
{
    static const std::vector<PaletteSource> sources = {
        {"cmocean/thermal-rgb.txt", "Thermal", "matplotlib/cmocean"},
        {"cmocean/haline-rgb.txt", "Haline", "matplotlib/cmocean"},
        {"cmocean/solar-rgb.txt", "Solar", "matplotlib/cmocean"},
        {"cmocean/ice-rgb.txt", "Ice", "matplotlib/cmocean"},
        {"cmocean/oxy-rgb.txt", "Oxygen", "matplotlib/cmocean"},
        {"cmocean/deep-rgb.txt", "Deep", "matplotlib/cmocean"},
        {"cmocean/dense-rgb.txt", "Dense", "matplotlib/cmocean"},
        {"cmocean/algae-rgb.txt", "Algae", "matplotlib/cmocean"},
        {"cmocean/matter-rgb.txt", "Matter", "matplotlib/cmocean"},
        {"cmocean/turbid-rgb.txt", "Turbid", "matplotlib/cmocean"},
        {"cmocean/speed-rgb.txt", "Speed", "matplotlib/cmocean"},
        {"cmocean/balance-rgb.txt", "Balance", "matplotlib/cmocean"},
        {"cmocean/delta-rgb.txt", "Delta", "matplotlib/cmocean"},
        {"viridisLite/optionD.csv", "Viridis", "sjmgarnier/viridisLite"},
        {"viridisLite/optionH.csv", "Turbo", "sjmgarnier/viridisLite"},
    };
    return sources;
}

std::vector<Rgb> readTable(const QByteArray& text, QString& error)
{
    std::vector<Rgb> rows;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        if (rows.empty() && !isNumberStart(line.at(0)))
            continue; // the header
        line.replace(',', ' ');
        const QList<QByteArray> fields = line.simplified().split(' ');
        Rgb rgb {};
        bool ok = fields.size() == 3;
        for (int k = 0; ok && k < 3; ++k) {
            rgb[k] = fields.at(k).toDouble(&ok);
            ok = ok && rgb[k] >= 0.0 && rgb[k] <= 1.0;
        }
        if (!ok) {
            error = QStringLiteral("line %1 is no colour of three fractions 0..1").arg(i + 1);
            return {};
        }
        rows.push_back(rgb);
    }
    if (rows.size() < 2) {
        error = QStringLiteral("fewer than two colours");
        return {};
    }
    return rows;
}

std::vector<Rgb> paletteColours(const std::vector<Rgb>& rows)
{
    std::vector<Rgb> colours(RColorScale::maxColors, Rgb {0.0, 0.0, 0.0});
    for (int i = 0; i < RColorScale::dmyPalSize; ++i) {
        const QRgb c = RColorScale::dmyPal[i];
        colours[i] = {componentFraction(qRed(c)), componentFraction(qGreen(c)), componentFraction(qBlue(c))};
    }
    const int first = RColorScale::firstScalePosition;
    const int steps = RColorScale::lastScalePosition - first;
    const double last = double(rows.size() - 1);
    for (int i = 0; i <= steps; ++i) {
        // Linear in the row index, so that both ends are the map's own end colours.
        const double x = last * i / steps;
        const int lower = std::min(int(x), int(rows.size()) - 2);
        const double f = x - lower;
        for (int k = 0; k < 3; ++k)
            colours[first + i][k] = rows[lower][k] + f * (rows[lower + 1][k] - rows[lower][k]);
    }
    for (int k = 0; k < 3; ++k) {
        colours[RColorScale::belowRangePosition][k] = rows.front()[k] * darkening;
        colours[RColorScale::aboveRangePosition][k] = rows.back()[k] * darkening;
    }
    return colours;
}

QByteArray paletteFileText(const std::vector<Rgb>& colours)
{
    QByteArray text;
    for (size_t i = 0; i < colours.size(); ++i)
        text += QByteArray::number(int(i)) + ' ' + QByteArray::number(colours[i][0], 'f', 6) + ' '
            + QByteArray::number(colours[i][1], 'f', 6) + ' ' + QByteArray::number(colours[i][2], 'f', 6) + '\n';
    return text;
}

} // namespace PaletteConversion
