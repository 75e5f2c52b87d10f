#pragma once

#include "collection/QELCollectionInfo.h"
#include "collops/RCollectionTemplates.h"
#include "import/RImportStation.h"
#include "import/RImporter.h"
#include "import/netcdf/RGosudFileReader.h"
#include "util/RMessageList.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

#include "TestPaths.h"

// A GOSUD 3.0 file as CDL: steps time steps a minute apart from 2012-03-15 13:45:01, positions
// and salinities rising with the step, salinity flags cycling through 1, 6 and 4, the third
// step without latitude and the fourth salinity at its fill value.
struct GosudFile
{
    int steps = 5;
    // Global attributes by name as written; a value holding quotes must escape them for CDL.
    QMap<QString, QString> attributes {{"Conventions", "CF1.4, GOSUD 3.0"},
                                       {"PLATFORM_NAME", "Thalassa"},
                                       {"DATA_CENTRE", "IF"},
                                       {"PROCESSING_STATES", "2B+"}};
};

inline double gosudLongitude(int k)
{
    return -10 + 0.01 * k;
}
inline double gosudLatitude(int k)
{
    return 40 + 0.001 * k;
}
inline double gosudSalinity(int k)
{
    return 35 + 0.001 * k;
}
inline char gosudSalinityFlag(int k)
{
    return "164"[k % 3];
}
inline QDateTime gosudTime(int k)
{
    return QDateTime(QDate(2012, 3, 15), QTime(13, 45, 1), Qt::UTC).addSecs(60 * k);
}

inline QByteArray gosudCdl(const GosudFile& f)
{
    QStringList dates, lons, lats, ssps, flags, errors, sstp;
    for (int k = 0; k < f.steps; ++k) {
        dates << '"' + gosudTime(k).toString(QStringLiteral("yyyyMMddhhmmss")) + '"';
        lons << QString::number(gosudLongitude(k), 'f', 3);
        lats << (k == 2 ? QStringLiteral("99999") : QString::number(gosudLatitude(k), 'f', 4));
        ssps << (k == 3 ? QStringLiteral("99999") : QString::number(gosudSalinity(k), 'f', 4));
        flags << QString(QLatin1Char(gosudSalinityFlag(k)));
        errors << QStringLiteral("0.01");
        sstp << QString::number(15 + k);
    }
    QString cdl = QStringLiteral("netcdf gosud {\ndimensions:\n    DAYD = %1 ;\n    STRING14 = 14 ;\nvariables:\n"
                                 "    char DATE(DAYD, STRING14) ;\n"
                                 "    float LATX(DAYD) ;\n        LATX:_FillValue = 99999.f ;\n"
                                 "    float LONX(DAYD) ;\n        LONX:_FillValue = 99999.f ;\n"
                                 "    float SSPS(DAYD) ;\n        SSPS:_FillValue = 99999.f ;\n"
                                 "    byte SSPS_QC(DAYD) ;\n"
                                 "    float SSPS_ERROR(DAYD) ;\n"
                                 "    float SSTP(DAYD) ;\n        SSTP:_FillValue = 99999.f ;\n")
                      .arg(f.steps);
    cdl += QStringLiteral("\n// global attributes:\n");
    for (auto it = f.attributes.cbegin(); it != f.attributes.cend(); ++it)
        cdl += QStringLiteral("    :%1 = \"%2\" ;\n").arg(it.key(), it.value());
    cdl += QStringLiteral("data:\n    DATE = %1 ;\n    LATX = %2 ;\n    LONX = %3 ;\n    SSPS = %4 ;\n"
                          "    SSPS_QC = %5 ;\n    SSPS_ERROR = %6 ;\n    SSTP = %7 ;\n}\n")
               .arg(dates.join(", "), lats.join(", "), lons.join(", "), ssps.join(", "), flags.join(", "),
                    errors.join(", "), sstp.join(", "));
    return cdl.toUtf8();
}

// The netCDF files of a folder below the shared samples, in name order; none when it is missing.
inline QStringList ncSampleFiles(const QString& folder)
{
    QDir dir(sharedDataDir() + "samples/" + folder);
    QStringList paths;
    for (const QString& name : dir.entryList({"*.nc", "*.NC"}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

// One GOSUD import into the layout of the GOSUD template, driven through the reader interface.
struct GosudRun
{
    bool analyze(const QString& path)
    {
        reader = std::make_unique<RGosudFileReader>(&importer, path, QString());
        bool confirmed = false;
        return reader->analyzeImportFile(&messages, true, true, true, confirmed);
    }
    // Connects the variables and prepares the reader.
    bool prepare()
    {
        reader->autoConnectTargetDataVars(&info);
        reader->autoConnectTargetMetaVars(&info);
        station.setActiveTargetVarIDs(reader->dataVarConnections().keys());
        return reader->prepareReadyRead();
    }

    RImporter importer {nullptr, 133};
    QELCollectionInfo info = RCollectionTemplates::collectionInfoFor(8);
    RImportStation station {&info};
    RMessageList messages;
    std::unique_ptr<RGosudFileReader> reader;
};
