/*
 * Fills a netCDF variable's record and composes its labels. Texts go into fixed, terminated
 * fields, and the labels are joined from those fields on each request. A new record has empty
 * texts and no values; its creator sets the rest. Preloaded values come from the bulk allocator
 * and go back to it, while the row offsets are released as an ordinary array.
 */
#include "import/netcdf/RNcVariable.h"

#include "util/BulkAllocator.h"

#include <QStringList>

#include <netcdf.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

void ncCopyRecordText(char* field, const char* text)
{
    const size_t n = text ? std::min(std::strlen(text), size_t(ncRecordTextLength)) : 0;
    if (n)
        std::memcpy(field, text, n);
    field[n] = '\0';
}

void ncCopyRecordText(char* field, const QString& text)
{
    ncCopyRecordText(field, text.toUtf8().constData());
}

RNcVariable::RNcVariable(const QString& varName, const QVector<int>& ids)
{
    for (char* text : {name, longName, units, standardName, conventions, comment, ancillaryVariables, sampleDimension})
        text[0] = '\0';
    axis[0] = axis[1] = positive[0] = positive[1] = '\0';
    ncCopyRecordText(name, varName);
    // Dimensions beyond ncMaxDims are dropped; unused slots keep -1.
    dimCount = std::min(int(ids.size()), ncMaxDims);
    std::fill(std::begin(dimIds), std::end(dimIds), -1);
    std::copy(ids.begin(), ids.begin() + dimCount, dimIds);
}

RNcVariable::~RNcVariable()
{
    releaseData();
    delete[] rowOffsets;
}

bool RNcVariable::allocateData(uint64_t n)
{
    // Dividing the limit tests the byte count before the multiplication below could wrap round.
    if (data || n > std::numeric_limits<size_t>::max() / sizeof(double))
        return false;
    try {
        // At least one element is requested, so n = 0 also succeeds with a non-null pointer.
        data = static_cast<double*>(bulkmemory::allocate(size_t(std::max<uint64_t>(n, 1)) * sizeof(double)));
    } catch (const std::bad_alloc&) {
        data = nullptr;
    }
    return data;
}

void RNcVariable::releaseData()
{
    bulkmemory::deallocate(data);
    data = nullptr;
}

static bool isExportName(const char* name)
{
    return std::strncmp(name, "var", 3) == 0 || std::strncmp(name, "metavar", 7) == 0;
}

QString RNcVariable::nameLabel() const
{
    return QString::fromUtf8(isExportName(name) ? longName : name);
}

QString RNcVariable::fullLabel() const
{
    QString label = nameLabel();
    if (units[0])
        label += QStringLiteral(" [%1]").arg(QString::fromUtf8(units));
    return label;
}

QString RNcVariable::commentLabel() const
{
    QStringList parts;
    for (const char* part : {isExportName(name) ? name : longName, comment, conventions})
        if (part[0])
            parts << QString::fromUtf8(part);
    return parts.join(QStringLiteral(" | "));
}

// The order of the two matters: a number with dimensions {0, 1} matches a text with {0, 1, 5}, but
// the text asked about the number reports a difference.
bool RNcVariable::compareDimensions(const RNcVariable& other) const
{
    if (other.ncType != NC_CHAR && dimCount != other.dimCount)
        return true;
    for (int i = 0; i < dimCount; ++i)
        if (i >= other.dimCount || dimIds[i] != other.dimIds[i])
            return true;
    return false;
}
