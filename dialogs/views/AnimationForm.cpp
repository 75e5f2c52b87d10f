#include "dialogs/views/AnimationForm.h"

#include "collops/RCollection.h"
#include "import/netcdf/RNcVariable.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "util/QEL.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace animform {

StyleGroup styleGroup(QWidget* parent, bool sideBySide)
{
    StyleGroup style;
    style.group = new QGroupBox(QStringLiteral("Style"), parent);
    style.group->setObjectName(QStringLiteral("gbStyle"));
    QBoxLayout* layout = sideBySide ? static_cast<QBoxLayout*>(new QHBoxLayout(style.group))
                                    : static_cast<QBoxLayout*>(new QVBoxLayout(style.group));
    style.adjustRange = new QCheckBox(QStringLiteral("Adjust Z value range"), style.group);
    style.adjustRange->setObjectName(QStringLiteral("cbAdjustRange"));
    style.adjustColors = new QCheckBox(QStringLiteral("Adjust Z color mapping"), style.group);
    style.adjustColors->setObjectName(QStringLiteral("cbAdjustColors"));
    layout->addWidget(style.adjustRange);
    layout->addWidget(style.adjustColors);
    if (sideBySide)
        layout->addStretch();
    return style;
}

QSpinBox* frameCountBox(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(1, 99999);
    return box;
}

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    return field;
}

bool readNumber(const QLineEdit* field, double& value)
{
    // An untouched field keeps the proposal in full precision (91/3 days, a coordinate spacing).
    if (field->text() == numberText(value))
        return true;
    bool ok = false;
    // QString reads numbers in the C locale whatever the program's locale.
    const double v = field->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

bool hasRange(double minimum, double maximum)
{
    const auto known = [](double v) { return v > QEL::missDOUBLE && v < QEL::largeDOUBLE; };
    return known(minimum) && known(maximum);
}

bool coordinateProposal(RCollection* collection, int coordinateVarId, int dataVarId, CoordinateProposal& proposal)
{
    // Only a netCDF-backed collection has a reader.
    auto* reader = collection ? dynamic_cast<RNetCdfFileReader*>(collection->ncFileReader()) : nullptr;
    int coordinate = -1;
    if (!reader || !reader->ncIndexOfDataVar(coordinateVarId, coordinate) || coordinate < 0
        || coordinate >= int(reader->variables.size()))
        return false;
    const RNcDimension* dimension = nullptr;
    if (dataVarId < 0) {
        dimension = reader->ncDimFromVarID(coordinate);
    } else {
        int data = -1;
        if (!reader->ncIndexOfDataVar(dataVarId, data) || data < 0 || data >= int(reader->variables.size()))
            return false;
        const RNcVariable& variable = *reader->variables[size_t(data)];
        for (int d = 0; d < variable.dimCount && !dimension; ++d) {
            const int index = variable.dimIds[d];
            if (index >= 0 && index < reader->dimensions.size() && reader->dimensions[index].coordVarId == coordinate)
                dimension = &reader->dimensions[index];
        }
    }
    if (!dimension || !reader->preloadDataOf(coordinate))
        return false;
    const double* values = reader->variables[size_t(coordinate)]->data;
    const int first = dimension->subsetStart;
    const int increment = std::max(dimension->subsetStride, 1);
    const int last = dimension->subsetEnd;
    if (!values || first < 0 || last < first
        || uint64_t(last) >= reader->dataCount(*reader->variables[size_t(coordinate)]))
        return false;
    proposal.start = values[first];
    proposal.step = values[std::min(first + increment, last)] - proposal.start;
    proposal.frameCount = (last - first) / increment + 1;
    return true;
}

} // namespace animform
