#include "derived/DerivedKinds.h"

#include "collops/RStation.h"
#include "datawindows/RField.h"
#include "derived/RMacro.h"
#include "derived/RPatch.h"
#include "import/netcdf/RNcElevationFile.h"

#include <cmath>
#include <vector>

namespace {

constexpr double miss = QEL::missDOUBLE;

// The values of input slot j, null for an empty slot or one beyond the list.
const double* slotValues(const RDrvdInputs& in, int j)
{
    return j >= 0 && j < in.values.size() ? in.values.at(j) : nullptr;
}

// The flags that a scheme's generic table keeps as they are, as the one range around the scheme's good flag:
// its first flag and its length - 1; false when the table changes the good flag.
bool keptFlags(const GenericFlagTable& table, char good, unsigned char& lowest, unsigned char& width)
{
    const auto kept = [&table](int c) { return table[c] == static_cast<signed char>(c); };
    const int g = static_cast<unsigned char>(good);
    if (!kept(g))
        return false;
    int first = g;
    int last = g;
    while (first > 0 && kept(first - 1))
        --first;
    while (last < 255 && kept(last + 1))
        ++last;
    lowest = static_cast<unsigned char>(first);
    width = static_cast<unsigned char>(last - first);
    return true;
}

bool allWithin(const char* flags, int count, unsigned char lowest, unsigned char width)
{
    unsigned char outside = 0;
    for (int i = 0; i < count; ++i)
        outside |= static_cast<unsigned char>(static_cast<unsigned char>(flags[i]) - lowest) > width ? 1 : 0;
    return outside == 0;
}

} // namespace

int calcRatio(DerivedFrame& f)
{
    if (!f.inputs.hasValues(2))
        return 0;
    const double* numerator = f.inputs.values.at(0);
    const double* denominator = f.inputs.values.at(1);
    const double smallest = f.variable.fParam(0, 0.0);
    return computeSamples(f, [&](int i, double& v) {
        const double d = denominator[i];
        if (numerator[i] == miss || d == miss || d == 0.0 || !(std::fabs(d) > smallest))
            return false;
        v = numerator[i] / d;
        return std::isfinite(v);
    });
}

int calcMacroKind(DerivedFrame& f)
{
    RMacro* macro = f.variable.macro();
    if (!macro || !macro->compiled)
        return 0;
    std::vector<double>& memory = macro->memory;
    const int lastPlaceholder = std::max({macro->cellT, macro->cellD, macro->cellX, macro->cellY, macro->cellH});
    if (lastPlaceholder >= static_cast<int>(memory.size()))
        return 0;

    // A missing date stays missing rather than turning into a number far below it.
    const double year = f.station->metaValue(QELVariable::METATIME);
    memory[macro->cellT] = year == miss ? miss : year - 1900.0;
    memory[macro->cellD] = f.station->metaValue(QELVariable::METADAYOFYEAR);
    memory[macro->cellX] = f.station->metaValue(QELVariable::LONGITUDEID);
    memory[macro->cellY] = f.latitude;
    if (macro->expression.contains(QLatin1String("%H"))) {
        const QVector<QString> files = f.variable.sParams().mid(2);
        memory[macro->cellH] = ncGetElevation(QStringList(files.begin(), files.end()), memory[macro->cellX], f.latitude);
    }

    const QELQualityFlagSet generic(QELQualityFlagSet::QEL);
    const char good = generic.goodQfVal();
    const char missing = generic.missQfVal();

    // The inputs' flags go to the program in the generic scheme, mapped into the work area. Inputs handed over
    // as packed values the program converts a block at a time, so that no station-sized arrays are made for them.
    const RDrvdInputs& in = f.inputs;
    const int slotCount = in.values.size();
    const int n = f.sampleCount;
    int flagged = 0;
    for (int j = 0; j < slotCount; ++j)
        flagged += in.flags.at(j) && in.schemes.at(j) ? 1 : 0;
    RMemArea& work = f.variable.workArea();
    work.clear();
    char* mapped = flagged > 0 ? work.request(n * flagged) : nullptr;
    if (flagged > 0 && !mapped)
        return 0;
    std::vector<RMacro::BlockInput> blocks(static_cast<size_t>(slotCount));
    for (int j = 0, k = 0; j < slotCount; ++j) {
        blocks[j].values = in.values.at(j);
        if (!blocks[j].values && j < static_cast<int>(in.packed.size()) && in.packed[j].values) {
            blocks[j].packed = in.packed[j].values;
            blocks[j].packedType = in.packed[j].type;
            blocks[j].packedSize = in.packed[j].byteSize;
        }
        if (!in.flags.at(j) || !in.schemes.at(j))
            continue;
        const GenericFlagTable& table = genericFlags(*in.schemes.at(j));
        const char* flags = in.flags.at(j);
        // A station whose flags the table all keeps needs no mapped copy.
        unsigned char lowest = 0;
        unsigned char width = 0;
        if (keptFlags(table, in.schemes.at(j)->goodQfVal(), lowest, width) && allWithin(flags, n, lowest, width)) {
            blocks[j].flags = flags;
            continue;
        }
        char* out = mapped + static_cast<size_t>(k++) * n;
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<char>(table[static_cast<unsigned char>(flags[i])]);
        blocks[j].flags = out;
    }
    macro->evaluateBlock(n, blocks.data(), slotCount, f.values, f.flags, miss, good, missing);
    work.clear();
    return n;
}

int calcPatches(DerivedFrame& f)
{
    const QList<RPatch*>* patches = f.variable.patchesList();
    if (!patches)
        return 0;
    int number = 0;
    for (const RPatch* patch : *patches) {
        ++number;
        const double* x = patch ? slotValues(f.inputs, patch->xVarId) : nullptr;
        const double* y = patch ? slotValues(f.inputs, patch->yVarId) : nullptr;
        if (!x || !y)
            continue;
        // Later patches are drawn over earlier ones.
        for (int i = 0; i < f.sampleCount; ++i) {
            if (x[i] == miss || y[i] == miss || !patch->isInside(x[i], y[i]))
                continue;
            f.values[i] = number;
            f.flags[i] = f.flag(i);
        }
    }
    return f.sampleCount;
}

int calcReferenceDifference(DerivedFrame& f)
{
    const auto* field = static_cast<const RField*>(f.variable.vPointer(0));
    if (!field || field->nx < 2 || field->ny < 2 || !field->zData || !f.inputs.hasValues(3))
        return 0;
    const double x0 = field->xNodes[0], x1 = field->xNodes[field->nx - 1];
    const double y0 = field->yNodes[0], y1 = field->yNodes[field->ny - 1];
    const QELVariable* xVar = f.inputs.variables.at(0);
    const bool longitudes = xVar && xVar->isLongitude();
    const double* xs = f.inputs.values.at(0);
    const double* ys = f.inputs.values.at(1);
    const double* compared = f.inputs.values.at(2);
    const double* reference = field->zData;
    int count = 0;
    for (int i = 0; i < f.sampleCount; ++i) {
        double x = xs[i];
        const double y = ys[i];
        const double v = compared[i];
        double u = (x - x0) / (x1 - x0);
        // A longitude may lie one turn off the field's convention.
        if (longitudes && u > 1.0) {
            x -= 360.0;
            u = (x - x0) / (x1 - x0);
        }
        if (longitudes && u < 0.0) {
            x += 360.0;
            u = (x - x0) / (x1 - x0);
        }
        const double w = (y - y0) / (y1 - y0);
        if (v == miss || !(u >= 0.0 && u <= 1.0) || !(w >= 0.0 && w <= 1.0))
            continue;
        f.flags[i] = f.flag(i);
        const int k = field->findClosePoint(x, y, 0.001, 0.001);
        if (k >= 0) {
            f.values[i] = v - reference[k];
            ++count;
            continue;
        }
        double spread = 0.0, quality = 0.0;
        int used = 0;
        const double estimate = field->estimateValue(x, y, 0.2, 0.2, spread, quality, used);
        // No estimate is no reference, whatever quality came with it.
        if (estimate != miss && quality < 2.5) {
            f.values[i] = v - estimate;
            ++count;
        }
    }
    return count;
}
