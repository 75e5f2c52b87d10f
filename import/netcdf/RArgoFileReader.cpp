#include "import/netcdf/RArgoFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELVariable.h"
#include "import/RCoreMetaData.h"
#include "import/RImportStation.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "import/netcdf/NcAccess.h"
#include "import/netcdf/RNcVariable.h"
#include "util/QEL.h"
#include "util/Calendar.h"
#include "util/RMessageList.h"

#include <netcdf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

QELQualityFlagSet* RArgoFileReader::argoQfSet = nullptr;
QHash<QString, QString>* RArgoFileReader::refTable4 = nullptr;
QHash<QString, QString>* RArgoFileReader::refTable8 = nullptr;

namespace {


// The text of a character variable of at most maxLength characters; false when it is missing,
// not text, longer or unreadable.
bool readShortText(int ncid, const char* name, int maxLength, char* buffer)
{
    std::memset(buffer, 0, size_t(maxLength) + 1);
    int id = -1;
    nc_type type = NC_NAT;
    int dimCount = 0;
    if (nc_inq_varid(ncid, name, &id) != NC_NOERR || nc_inq_vartype(ncid, id, &type) != NC_NOERR || type != NC_CHAR
        || nc_inq_varndims(ncid, id, &dimCount) != NC_NOERR || dimCount < 0 || dimCount > NC_MAX_VAR_DIMS)
        return false;
    int dims[NC_MAX_VAR_DIMS];
    if (dimCount > 0 && nc_inq_vardimid(ncid, id, dims) != NC_NOERR)
        return false;
    size_t total = 1;
    for (int i = 0; i < dimCount; ++i) {
        size_t length = 0;
        if (nc_inq_dimlen(ncid, dims[i], &length) != NC_NOERR || length > size_t(maxLength))
            return false;
        total *= length;
        if (total > size_t(maxLength))
            return false;
    }
    return total == 0 || nc_get_var_text(ncid, id, buffer) == NC_NOERR;
}

} // namespace

void RArgoFileReader::createArgoResources()
{
    RNcFileReader::createNcResources();
    *ncMetaVarNames << QStringLiteral("PLATFORM_NUMBER") << QStringLiteral("CYCLE_NUMBER")
                    << QStringLiteral("DATA_MODE") << QStringLiteral("LONGITUDE") << QStringLiteral("LATITUDE");
    delete argoQfSet;
    argoQfSet = new QELQualityFlagSet(QELQualityFlagSet::ARGO);
    if (!refTable4) {
        refTable4 = RImporter::tbl_ArgoRefTbl4();
        delete refTable8;
        refTable8 = RImporter::tbl_WMO1770();
    }
}

void RArgoFileReader::deleteArgoResources()
{
    RNcFileReader::deleteNcResources();
    delete argoQfSet;
    delete refTable4;
    delete refTable8;
    argoQfSet = nullptr;
    refTable4 = refTable8 = nullptr;
}

int RArgoFileReader::fileTypeFromTexts(const QByteArray& lowerType, const QByteArray& version)
{
    static const char* const versions[] = {"2.1", "2.2", "2.3", "3.", "3.1"};
    int step = -1;
    for (int i = 0; i < 5; ++i)
        if (version == versions[i])
            step = i;
    if (lowerType.contains("argo profile")) {
        if (step < 0)
            return 0;
        return step == 4 && lowerType.contains("b-argo profile") ? 11 : 1 + 2 * step;
    }
    if (lowerType.contains("argo synthetic profile"))
        return version == "1." ? 13 : 0;
    if (lowerType.contains("argo trajectory")) {
        if (step < 0)
            return 0;
        return step == 4 && lowerType.contains("b-argo trajectory") ? 12 : 2 + 2 * step;
    }
    return 0;
}

int RArgoFileReader::getFileType()
{
    fileType = 0;
    bioFile = false;
    char type[maxTypeTextLength + 1];
    char version[maxTypeTextLength + 1];
    if (ncId < 0 || !readShortText(ncId, "DATA_TYPE", maxTypeTextLength, type)
        || !readShortText(ncId, "FORMAT_VERSION", maxTypeTextLength, version))
        return 0;
    char normalised[ncRecordTextLength + 1];
    const char* v = ncTextValueFromRaw(version, maxTypeTextLength, 0, 1, normalised);
    fileType = fileTypeFromTexts(QByteArray(type).toLower(), QByteArray(v ? v : ""));
    bioFile = fileType == 11 || fileType == 12 || fileType == 13;
    return fileType;
}

bool RArgoFileReader::analyzeArgoFile(RMessageList* messages, bool (*acceptable)(int), const QString& error,
                                      const QString& stationDim)
{
    readPrepared = false;
    if (!open()) {
        if (messages)
            messages->appendErrorMsg(msgNOPEN);
        return false;
    }
    if (!acceptable(getFileType())) {
        if (messages)
            messages->appendErrorMsg(error);
        close();
        return false;
    }
    if (inquireDimInfos(messages) <= 0 || inquireVarInfos(messages) <= 0) {
        close();
        return false;
    }
    // Argo names its times in capitals ("JULD", "JULD_LOCATION", "JULD_ASCENT_START", ...), which
    // the shared lower-case time names miss: without their units they would count from year 0.
    for (auto it = varIdByName.cbegin(); it != varIdByName.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("JULD")) || refTimes.contains(it.value()))
            continue;
        const QByteArray units = ncGetFirstAttributeValueAsString(ncId, it.value(), "units").left(256).toUtf8();
        RDateTime reference;
        if (reference.setDateTime(units.constData()))
            refTimes.insert(it.value(), reference);
    }
    stationCount = int(std::min<uint64_t>(dimLengthByName.value(stationDim, 0), uint64_t(INT_MAX)));
    stationIndex = -1;
    close();
    if (createImportVarsFromImportFile(messages, nullptr))
        return true;
    if (messages)
        messages->appendErrorMsg(msgNOPRIMV);
    return false;
}

bool RArgoFileReader::reopenForReading()
{
    if (!open())
        return false;
    if (memArea)
        memArea->clear();
    return true;
}

double RArgoFileReader::loadedValue(const QString& name, int64_t index, double dfltFill) const
{
    const int id = varIdByName.value(name, -1);
    const int type = typeOf(id);
    int64_t n = 0;
    const char* raw = loadedData(id, ncBytesPerValue(type), n);
    if (!raw)
        return QEL::missDOUBLE;
    return ncDoubleValueFromRaw(index, raw, n, type, fillValues.value(id, dfltFill));
}

void RArgoFileReader::setCoreDateTime(RCoreMetaData& core, double days, const RDateTime& ref)
{
    if (days == QEL::missDOUBLE)
        return;
    RDateTime reference = ref;
    int year, month, day, hour, minute;
    double seconds;
    if (!convertDate(days, CnvDaysSince, &reference, year, month, day, hour, minute, seconds)
        || year == QEL::missINT32)
        return;
    core.year = year;
    core.month = month;
    core.day = day;
    core.hour = hour;
    core.minute = minute;
    core.second = seconds;
}

double RArgoFileReader::decimalYearOf(double days, const RDateTime& ref)
{
    if (days == QEL::missDOUBLE)
        return QEL::missDOUBLE;
    RDateTime reference = ref;
    int year, month, day, hour, minute;
    double seconds;
    if (!convertDate(days, CnvDaysSince, &reference, year, month, day, hour, minute, seconds)
        || year == QEL::missINT32)
        return QEL::missDOUBLE;
    return decimalYear(year, month, day, hour, minute, seconds);
}

char RArgoFileReader::mappedFlag(int qcVarId, int64_t index, const QELQualityFlagSet& target, char dflt) const
{
    if (qcVarId < 0 || typeOf(qcVarId) != NC_CHAR || !argoQfSet)
        return dflt;
    int64_t n = 0;
    const char* raw = loadedData(qcVarId, 1, n);
    if (!raw || index < 0 || index >= n)
        return dflt;
    return argoQfSet->mapTo(raw[index], target);
}

void RArgoFileReader::extractExtendedMetaValues(RImportStation* station, int index)
{
    const QELCollectionInfo* info = station ? station->collectionInfo() : nullptr;
    if (!info)
        return;
    for (auto it = metaConnections.cbegin(); it != metaConnections.cend(); ++it) {
        const int target = it.key();
        const QELVariable* variable = target >= 11 ? info->metaVar(target) : nullptr;
        const RVarConnector* connector = it.value();
        if (!variable || !connector)
            continue;
        const int id = connector->infileID();
        QString value;
        if (id < 0 || loadedElementCount(id) == 0) {
            value = connector->defaultText();
        } else {
            // The file's own name of the variable: a target of another layout may comment it otherwise.
            const QString name = varIdByName.key(id);
            const int type = typeOf(id);
            int64_t n = 0;
            const char* raw = loadedData(id, ncBytesPerValue(type), n);
            const double fill = fillValues.value(id, 99999.0);
            if (type == NC_DOUBLE && name.startsWith(QLatin1String("JULD"))) {
                const double days = ncDoubleValueFromRaw(index, raw, n, type, fill);
                RCoreMetaData when;
                setCoreDateTime(when, days, refTimes.value(id, RDateTime()));
                if (when.year != QEL::missDOUBLE)
                    value = dateTimeIsoString(when.year, when.month, when.day, when.hour, when.minute, when.second);
            } else if (type == NC_FLOAT) {
                const double v = ncDoubleValueFromRaw(index, raw, n, type, fill);
                if (v != QEL::missDOUBLE)
                    value = QString::number(v, 'g', 6);
            } else if (type == NC_CHAR) {
                const int length = varStringLengths.value(id, 0);
                const int64_t element = varDimCounts.value(id, 1) == 1 && length > 1 ? 0 : index;
                char buffer[ncRecordTextLength + 1];
                const char* text = ncTextValueFromRaw(raw, length, element, length > 0 ? n / length : 0, buffer);
                value = text ? QString::fromLatin1(text) : QString();
                if (name == QLatin1String("DATA_CENTRE") && refTable4 && !value.isEmpty())
                    value = tableValue(value, *refTable4);
                else if (name == QLatin1String("WMO_INST_TYPE") && refTable8 && !value.isEmpty())
                    value = tableValue(value, *refTable8);
            }
        }
        if (!value.isEmpty())
            station->setMetaValue(target, value, variable->defaultQfVal(), connector);
    }
}
