#include "import/netcdf/RGosudFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELQualityFlagSet.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/RImportStation.h"
#include "import/RImporter.h"
#include "import/RImportVariable.h"
#include "import/RVarConnector.h"
#include "import/netcdf/NcAccess.h"
#include "util/GeoHelpers.h"
#include "util/RMessageList.h"
#include "util/RSaveFile.h"

#include <QDir>
#include <QFileInfo>

#include <netcdf.h>

#include <algorithm>
#include <climits>

const QString RGosudFileReader::msgNGOSUD = QStringLiteral("Not a GOSUD 3.0 file.");

QELQualityFlagSet* RGosudFileReader::argoQfSet = nullptr;
QHash<QString, QString>* RGosudFileReader::refTable3 = nullptr;
QHash<QString, QString>* RGosudFileReader::refTable7 = nullptr;

namespace {


const char* const processingStates[][2] = {
    {"0A", "raw data"},
    {"0B", "automatic quality control"},
    {"0C", "not recommended"},
    {"1A", "climatology control"},
    {"1B", "application of quality code after visual inspection"},
    {"1C", "valided by PI"},
    {"2A", "not recommended"},
    {"2B", "not recommended"},
    {"2B+", "calibrated data"},
    {"2C", "not recommended"},
    {"2C+", "calibrated data validated by PI"},
    {"3A", "not recommended"},
    {"3B", "calibrated reduced data"},
    {"3C", "gridded reduced data"},
};

template<size_t N> QHash<QString, QString>* codeTable(const char* const (&rows)[N][2])
{
    auto* table = new QHash<QString, QString>;
    for (const auto& row : rows)
        table->insert(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
    return table;
}

// Label and attribute of each row of the meta-data page; the table, if any, looks the code up.
enum PageLookup { Plain, DataCentre, ProcessingState };
struct PageRow
{
    const char* label;
    const char* key;
    PageLookup lookup;
};
const PageRow pageRows[] = {
    {"Project Name", "project_name", Plain},
    {"Platform Name", "platform_name", Plain},
    {"Ship Call Sign", "ship_call_sign", Plain},
    {"Ship MMSI (ASN) Number", "ship_mmsi", Plain},
    {"Date of TSG Installation", "date_tsg", Plain},
    {"Thermosalinograph Model Number", "type_tsg", Plain},
    {"Thermosalinograph Serial Number", "number_tsg", Plain},
    {"Date of TINT Installation", "date_tint", Plain},
    {"Temperature Sensor Type at Intake", "type_tint", Plain},
    {"Intake Temperature Sensor Serial Number", "number_tint", Plain},
    {"Data Type", "data_type", Plain},
    {"Real Time R or Delayed Mode D Data", "data_mode", Plain},
    {"Sampling period [seconds]", "sampling_period", Plain},
    {"Date of First Measurements (UTC)", "date_start", Plain},
    {"Date of Last Measurements (UTC)", "date_end", Plain},
    {"South Limit of Measurements", "south_latx", Plain},
    {"North Limit of Measurements", "north_latx", Plain},
    {"West Limit of Measurements", "west_lonx", Plain},
    {"East Limit of Measurements", "east_lonx", Plain},
    {"GOSUD File Format Version", "format_version", Plain},
    {"GOSUD NetCDF File Format Conventions", "conventions", Plain},
    {"Date and Time (UTC) of Creation of this File", "date_creation", Plain},
    {"Date and Time (UTC) of Update of this File", "date_update", Plain},
    {"Restriction on use for these data", "data_restrictions", Plain},
    {"The Citation to be Used for Publications", "citation", Plain},
    {"Comment", "comment", Plain},
    {"Principal Investigator", "pi_name", Plain},
    {"Data Centre", "data_centre", DataCentre},
    {"Acquisition Data Centre", "data_acquisition", Plain},
    {"Processing data centre", "processing_centre", Plain},
    {"Processing States", "processing_states", ProcessingState},
    {"Model of Water Sample Bottle", "ws_type", Plain},
    {"Description of Navigation System", "type_position", Plain},
    {"History of modifications to the original data", "history", Plain},
};

QString lookedUp(const QString& code, const QHash<QString, QString>* table)
{
    return table ? RNcFileReader::tableValue(code, *table) : code;
}

} // namespace

RGosudFileReader::RGosudFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath)
    : RNcFileReader(importer, userFilePath, importFilePath)
{
}

void RGosudFileReader::createGosudResources()
{
    deleteGosudResources();
    RNcFileReader::createNcResources();
    *ncMetaVarNames << "REFERENCE_DATE_TIME"
                    << "DATE"
                    << "LATX"
                    << "LONX";
    argoQfSet = new QELQualityFlagSet(QELQualityFlagSet::ARGO);
    refTable3 = codeTable(processingStates);
    refTable7 = RImporter::gosudDataCentreTable();
    // Also lists the template's data variables by their names in the file.
    RNcFileReader::setCollectionInfoAndVarNameLists(8);
}

void RGosudFileReader::deleteGosudResources()
{
    if (!refTable3)
        return;
    RNcFileReader::deleteNcResources();
    delete argoQfSet;
    delete refTable3;
    delete refTable7;
    argoQfSet = nullptr;
    refTable3 = refTable7 = nullptr;
}

bool RGosudFileReader::isAcceptableFormatVersion(const QString& text)
{
    return text.endsWith(QLatin1String("GOSUD 3.0"));
}

bool RGosudFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    if (!ncMetaVarNames || !open())
        return false;
    ncLoadGlobalAttributes(ncId, globalAttributes);
    if (!isAcceptableFormatVersion(globalAttributes.value(QStringLiteral("conventions")))) {
        if (messages)
            messages->appendErrorMsg(msgNGOSUD);
        close();
        return false;
    }
    if (inquireDimInfos(messages) <= 0 || inquireVarInfos(messages) <= 0) {
        close();
        return false;
    }
    stationCount = int(std::min<uint64_t>(dimLengthByName.value(QStringLiteral("DAYD"), 0), uint64_t(INT_MAX)));
    stationIndex = -1;
    close();
    return createImportVarsFromImportFile(messages, nullptr);
}

bool RGosudFileReader::createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* settings)
{
    if (!ociNc || ociNc->dataVarCount() < 1)
        return false;
    // The dummy depth has no file variable, so the base finds no primary variable.
    RNcFileReader::createImportVarsFromImportFile(messages, settings);
    auto* depth = new RImportVariable(*ociNc->dataVar(0));
    importVars.append(depth);
    primaryImportVar = depth;
    return true;
}

bool RGosudFileReader::autoConnectTargetDataVars(const QELCollectionInfo* target)
{
    RFileReader::autoConnectTargetDataVars(target);
    // The dummy depth is the target's primary variable; a collection made by the import need not
    // hold it first.
    const int primary = target ? target->primaryVarID() : -1;
    RVarConnector* depth = dataVarConnector(primary >= 0 ? primary : 0);
    if (depth)
        depth->setDefault(QString::number(dummyDepth));
    return depth != nullptr;
}

bool RGosudFileReader::prepareReadyRead()
{
    if (readPrepared)
        return true;
    if (!loadAllVarData())
        return false;
    metaDataLink = createMetaDataFile();
    readPrepared = true;
    return true;
}

QString RGosudFileReader::metaDataPageName() const
{
    return QFileInfo(importPath).completeBaseName() + QStringLiteral(".html");
}

QString RGosudFileReader::createMetaDataFile()
{
    const RCollection* target = collection();
    return createMetaDataFile(target ? target->miscDir() : QString());
}

QString RGosudFileReader::createMetaDataFile(const QString& miscDir)
{
    const QString pageName = metaDataPageName();
    const QString link = QStringLiteral("lf:infos/") + pageName;
    // A relative folder would land wherever the program happens to run.
    if (miscDir.isEmpty() || QDir::isRelativePath(miscDir))
        return link;
    const QString folder = QDir(miscDir).filePath(QStringLiteral("infos"));
    QDir().mkpath(folder);

    const QString baseName = QFileInfo(importPath).completeBaseName().toHtmlEscaped();
    QString page = QStringLiteral("<html>\n\n<head>\n<title>%1</title>\n<style type=\"text/css\">\nh2, h3 { "
                                  "color:#4070AA; }\ntable, td, th { border: 1px solid black; }\n</style>\n</head>\n\n"
                                  "<body>\n\n<p>\n<h2>%2.nc</h2>\n</p>\n\n<table>\n")
                       .arg(baseName, baseName);
    // The values come from someone else's file and the page opens in a browser.
    for (const PageRow& row : pageRows) {
        QString value = globalAttributes.value(QString::fromLatin1(row.key));
        if (row.lookup == DataCentre)
            value = lookedUp(value, refTable7);
        else if (row.lookup == ProcessingState)
            value = lookedUp(value, refTable3);
        page += QStringLiteral("\n<tr>\n<td>%1:</td><td><b>%2</b></td>\n</tr>\n")
                    .arg(QString::fromLatin1(row.label).toHtmlEscaped(), value.toHtmlEscaped());
    }
    page += QStringLiteral("\n</table>\n\n</body>\n</html>\n");

    // The file name has no folder part, so the page stays inside the folder.
    RSaveFile::writeFile(QDir(folder).filePath(pageName), page.toUtf8());
    return link;
}

bool RGosudFileReader::extractMetaValues(RImportStation* station, int index)
{
    station->clearMetaData();
    RCoreMetaData& core = station->coreMetaData();
    double lon = loadedNumber(varIdByName.value(QStringLiteral("LONX"), -1), index);
    const double lat = loadedNumber(varIdByName.value(QStringLiteral("LATX"), -1), index);
    if (lon == QEL::missDOUBLE || lat == QEL::missDOUBLE)
        return false;
    adjustLongitudeCentered(&lon, 1);
    core.longitude = lon;
    core.latitude = lat;

    const QString date = ncStringValue(QStringLiteral("DATE"), index, QString());
    if (!date.isEmpty()) {
        int year = QEL::missINT32, month = QEL::missINT32, day = QEL::missINT32, hour = QEL::missINT32,
            minute = QEL::missINT32;
        double second = QEL::missDOUBLE;
        const QByteArray ymd = date.left(8).toLatin1();
        const QByteArray hms = date.mid(8).toLatin1();
        convertDate(ymd.constData(), CnvDateYyyymmdd, nullptr, year, month, day, hour, minute, second);
        hour = minute = QEL::missINT32;
        second = QEL::missDOUBLE;
        if (!hms.isEmpty())
            convertTime(hms.constData(), CnvTimeHhmmss, nullptr, hour, minute, second);
        setCoreDateTime(core, year, month, day, hour, minute, second);
    }

    core.cruise = importFileName();
    core.station = QString::number(index + 1);
    core.type = QStringLiteral("B");

    const QELCollectionInfo* info = station->collectionInfo();
    if (!info)
        return true;
    const char flag = argoQfSet ? argoQfSet->defaultQfVal(false) : '0';
    for (int i = RMetaVarInfoSet::mandatoryMetaVarCount(QELCF6); i < info->metaVarCount(); ++i) {
        const QString key = ncVarName(info->metaVar(i)).toLower();
        QString value;
        if (key == QLatin1String("metavar_link"))
            value = metaDataLink;
        else if (key == QLatin1String("processing_states"))
            value = lookedUp(globalAttributes.value(key), refTable3);
        else
            value = globalAttributes.value(key);
        station->setMetaValue(i, value, flag, nullptr);
    }
    return true;
}

double RGosudFileReader::fileValue(int varId, int64_t index) const
{
    const int type = varTypes.contains(varId) ? varTypes.value(varId) : (varId >= 0 ? typeOf(varId) : NC_FLOAT);
    int64_t n = 0;
    const char* raw = loadedData(varId, ncBytesPerValue(type), n);
    return ncDoubleValueFromRaw(index, raw, n, type, fillValues.value(varId, 99999.0));
}

int RGosudFileReader::readStation(RImportStation* station, RMessageList*)
{
    ++stationIndex;
    if (isAtEnd() || !station)
        return 0;
    const int k = stationIndex;
    station->clearData();
    extractMetaValues(station, k);
    station->setSampleCount(1);
    const QELCollectionInfo* target = station->collectionInfo();
    const int primary = target ? target->primaryVarID() : 0;

    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        const RNcConnection c(*this, it, station);
        if (!c.container || !c.isNumeric || !station->contains(c.targetID) || c.container->values.empty())
            continue;
        double value = c.defaultValue;
        // Connections the user chose carry no default: the primary variable without a file
        // variable is the dummy depth all the same.
        if (c.targetID == primary && c.infileID < 0 && value == QEL::missDOUBLE)
            value = dummyDepth;
        double error = QEL::missDOUBLE;
        char flag = 0;
        if (c.infileID >= 0 && loadedElementCount(c.infileID) > 0) {
            // A variable of a single element (a nominal intake depth) holds one value for every time step.
            const auto element = [&](int varId) { return loadedElementCount(varId) == 1 ? 0 : k; };
            value = fileValue(c.infileID, element(c.infileID));
            error = fileValue(c.errorID, element(c.errorID));
            flag = loadedFlag(c.flagID, element(c.flagID));
            // The file's flag 6 is read as flag 0, no quality control.
            if (flag == '6')
                flag = '0';
        }
        if (value != QEL::missDOUBLE) {
            c.container->values[0] = value * c.factor + c.offset;
            c.container->flags[0] = c.defaultFlag;
        }
        if (error != QEL::missDOUBLE && c.errorID >= 0) {
            c.container->errors[0] = error * c.factor + c.offset;
            c.container->hasErrors = true;
        }
        if (flag && argoQfSet)
            c.container->flags[0] = argoQfSet->mapTo(flag, c.qfSet);
        c.container->updateNonMissDataCount();
    }
    return 1;
}
