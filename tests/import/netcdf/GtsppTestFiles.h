#pragma once

#include "collection/QELCollectionInfo.h"
#include "collops/RCollectionTemplates.h"
#include "import/RImportStation.h"
#include "import/RImporter.h"
#include "import/netcdf/RGtsppFileReader.h"
#include "util/RMessageList.h"

#include <QByteArray>
#include <QString>

#include <memory>

// A GTSPP 4.0 profile as CDL: one station of four levels, the third depth missing and the
// fourth temperature at its fill value. Each field changes one aspect of the layout.
struct GtsppFile
{
    QString version = QStringLiteral("GTSPP4.0");
    QString zUnits = QStringLiteral("meters");
    // The type of every quality-flag variable: byte, short, int or char.
    QString flagType = QStringLiteral("int");
    QString dataType = QStringLiteral("XB");
    int stations = 1;
    QString latitudeDim = QStringLiteral("latitude");
    QString zDim = QStringLiteral("z");
};

inline QByteArray gtsppCdl(const GtsppFile& f)
{
    const bool chars = f.flagType == QLatin1String("char");
    auto flags = [chars](const char* digits) {
        if (chars)
            return QStringLiteral("\"%1\"").arg(QString::fromLatin1(digits));
        QStringList list;
        for (const char* d = digits; *d; ++d)
            list << QString(QLatin1Char(*d));
        return list.join(QStringLiteral(", "));
    };
    QStringList lats, lons;
    for (int i = 0; i < f.stations; ++i) {
        lats << QString::number(-30.5 + i);
        lons << QString::number(-20.25 + i);
    }
    const QString lat = f.latitudeDim;
    QString cdl = QStringLiteral(R"(netcdf gtspp {
dimensions:
    time = 1 ;
    %LAT% = %NST% ;
    longitude = %NST% ;
    %Z% = 4 ;
    string2 = 2 ;
    string8 = 8 ;
    string10 = 10 ;
variables:
    char format_version(string8) ;
    char data_type(string2) ;
    char cruise_id(string10) ;
    int gtspp_station_id ;
    double time(time) ;
        time:units = "days since 1900-01-01 00:00:00" ;
    %FT% time_quality_flag(time) ;
    float latitude(%LAT%) ;
    float longitude(longitude) ;
    %FT% position_quality_flag(time, %LAT%, longitude) ;
    float z(%Z%) ;
        z:units = "%ZU%" ;
        z:_FillValue = 99999.f ;
    %FT% z_variable_quality_flag(%Z%) ;
    float temperature(time, %Z%, %LAT%, longitude) ;
        temperature:_FillValue = 99999.f ;
    %FT% temperature_quality_flag(time, %Z%, %LAT%, longitude) ;
    float salinity(time, %Z%, %LAT%, longitude) ;
        salinity:_FillValue = 99999.f ;
data:
    format_version = "%VER%" ;
    data_type = "%DT%" ;
    cruise_id = "AB1234" ;
    gtspp_station_id = 4711 ;
    time = 40617.5 ;
    time_quality_flag = %TQF% ;
    latitude = %LATS% ;
    longitude = %LONS% ;
    position_quality_flag = %PQF% ;
    z = 1000, 1500, 99999, 2500 ;
    z_variable_quality_flag = %ZQF% ;
)");
    if (f.stations == 1)
        cdl += QStringLiteral("    temperature = 20.5, 19.25, 18, 99999 ;\n    temperature_quality_flag = %1 ;\n"
                              "    salinity = 35.5, 35.25, 35, 34.75 ;\n")
                   .arg(flags("1234"));
    cdl += QStringLiteral("}\n");
    cdl.replace("%LAT%", lat)
        .replace("%NST%", QString::number(f.stations))
        .replace("%Z%", f.zDim)
        .replace("%ZU%", f.zUnits)
        .replace("%FT%", f.flagType)
        .replace("%VER%", f.version)
        .replace("%DT%", f.dataType)
        .replace("%TQF%", flags("2"))
        .replace("%LATS%", lats.join(QStringLiteral(", ")))
        .replace("%LONS%", lons.join(QStringLiteral(", ")))
        .replace("%PQF%", f.stations == 1 ? flags("3") : QStringLiteral("_"))
        .replace("%ZQF%", flags("1111"));
    return cdl.toUtf8();
}

// One GTSPP import into the layout of the GTSPP template (or another), driven through the
// reader interface.
struct GtsppRun
{
    explicit GtsppRun(QELCollectionInfo layout = RCollectionTemplates::collectionInfoFor(9)) : info(std::move(layout))
    {
    }

    // The analysis result; the reader is connected and prepared when it is true.
    bool analyze(const QString& path)
    {
        reader = std::make_unique<RGtsppFileReader>(&importer, path, QString());
        bool confirmed = false;
        if (!reader->analyzeImportFile(&messages, true, true, true, confirmed))
            return false;
        reader->autoConnectTargetDataVars(&info);
        reader->autoConnectTargetMetaVars(&info);
        station.setActiveTargetVarIDs(reader->dataVarConnections().keys());
        return reader->prepareReadyRead();
    }

    RImporter importer {nullptr, 123};
    QELCollectionInfo info;
    RImportStation station {&info};
    RMessageList messages;
    std::unique_ptr<RGtsppFileReader> reader;
};
