#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <functional>

// A file after the SeaDataNet netCDF (CF) format description: instances along INSTANCE, the
// samples of an instance along MAXZ (profiles) or MAXT (time series and trajectories), texts as
// 80-character arrays, flags as the byte codes of their characters.
struct SdnCdl
{
    QByteArray feature = "profile";
    QByteArray conventions = "SeaDataNet_1.0 CF-1.6";
    int instances = 3;
    int samples = 100;
    bool withEdmo = true;
    bool withCdiId = true;
    bool blankCdiId = false;
    QByteArray zName = "DEPTH";
    int unplaced = -1; // a station whose longitude is a fill

    QByteArray text() const
    {
        const bool profile = feature == "profile";
        const bool series = feature == "timeSeries";
        const QByteArray along = profile ? "MAXZ" : "MAXT";
        // A trajectory is one instance whose points are the stations.
        const int perStation = series || profile ? instances : 1;
        const int metaCount = feature == "trajectory" ? samples : instances;
        const QByteArray metaDims = feature == "trajectory" ? "INSTANCE, MAXT" : "INSTANCE";
        QByteArray t = "netcdf sdn {\ndimensions:\n\tINSTANCE = " + QByteArray::number(perStation) + " ;\n\t" + along
            + " = " + QByteArray::number(samples) + " ;\n\tSTRING80 = 80 ;\n\tREFMAX = 2 ;\n";
        t += "variables:\n";
        t += "\tchar SDN_CRUISE(INSTANCE, STRING80) ;\n\tchar SDN_STATION(INSTANCE, STRING80) ;\n";
        if (withCdiId)
            t += "\tchar SDN_LOCAL_CDI_ID(INSTANCE, STRING80) ;\n";
        if (withEdmo)
            t += "\tint SDN_EDMO_CODE(INSTANCE) ;\n";
        t += "\tfloat SDN_BOT_DEPTH(INSTANCE) ;\n\t\tSDN_BOT_DEPTH:_FillValue = -999.f ;\n";
        t += "\tchar SDN_XLINK(INSTANCE, REFMAX, STRING80) ;\n";
        t += "\tdouble LONGITUDE(" + metaDims + ") ;\n\t\tLONGITUDE:_FillValue = -99999. ;\n";
        t += "\tdouble LATITUDE(" + metaDims + ") ;\n\t\tLATITUDE:_FillValue = -99999. ;\n";
        t += "\tdouble TIME(" + (series ? QByteArray("INSTANCE, MAXT") : metaDims)
            + ") ;\n\t\tTIME:units = \"days since -4713-01-01T00:00:00Z\" ;\n"
              "\t\tTIME:sdn_parameter_urn = \"SDN:P01::CJDY1101\" ;\n\t\tTIME:sdn_uom_urn = \"SDN:P06::UTAA\" ;\n"
              "\t\tTIME:_FillValue = -99999. ;\n";
        if (!series) {
            t += "\tfloat " + zName + "(INSTANCE, " + along + ") ;\n\t\t" + zName
                + ":sdn_parameter_urn = \"SDN:P01::ADEPZZ01\" ;\n\t\t" + zName
                + ":sdn_uom_urn = \"SDN:P06::ULAA\" ;\n\t\t" + zName + ":units = \"m\" ;\n\t\t" + zName
                + ":_FillValue = -999.f ;\n";
            t += "\tbyte " + zName + "_SEADATANET_QC(INSTANCE, " + along + ") ;\n";
        }
        t += "\tfloat TEMP(INSTANCE, " + along
            + ") ;\n\t\tTEMP:sdn_parameter_urn = \"SDN:P01::TEMPPR01\" ;\n"
              "\t\tTEMP:sdn_uom_urn = \"SDN:P06::UPAA\" ;\n\t\tTEMP:units = \"Celsius\" ;\n"
              "\t\tTEMP:sdn_instrument_urn = \"SDN:L22::TOOL0022\" ;\n\t\tTEMP:_FillValue = -999.f ;\n";
        t += "\tbyte TEMP_SEADATANET_QC(INSTANCE, " + along + ") ;\n";
        t += "\tshort PSAL(INSTANCE, " + along + ") ;\n\t\tPSAL:sdn_parameter_urn = \"SDN:P01::PSALPR01\" ;\n";
        t += "\tint crs ;\n\t\tcrs:sdn_parameter_urn = \"SDN:P01::X\" ;\n";
        t += "\n// global attributes:\n";
        if (!conventions.isEmpty())
            t += "\t\t:Conventions = \"" + conventions + "\" ;\n";
        if (!feature.isEmpty())
            t += "\t\t:featureType = \"" + feature + "\" ;\n";
        t += "data:\n";
        const auto texts = [](const QByteArray& prefix, int n) {
            QByteArrayList v;
            for (int i = 0; i < n; ++i)
                v << "\"" + prefix + QByteArray::number(i + 1) + "\"";
            return v.join(", ");
        };
        const auto numbers = [](int n, const std::function<QByteArray(int)>& f) {
            QByteArrayList v;
            for (int i = 0; i < n; ++i)
                v << f(i);
            return v.join(", ");
        };
        t += "\tSDN_CRUISE = " + texts("CR", perStation) + " ;\n";
        t += "\tSDN_STATION = " + texts("ST", perStation) + " ;\n";
        if (withCdiId)
            t += "\tSDN_LOCAL_CDI_ID = "
                + (blankCdiId ? numbers(perStation, [](int) { return QByteArray("\"  \""); })
                              : texts("CDI", perStation))
                + " ;\n";
        if (withEdmo)
            t += "\tSDN_EDMO_CODE = " + numbers(perStation, [](int) { return QByteArray("486"); }) + " ;\n";
        t += "\tSDN_BOT_DEPTH = " + numbers(perStation, [](int i) { return QByteArray::number(1000.5 + i); }) + " ;\n";
        t += "\tSDN_XLINK = "
            + numbers(perStation * 2,
                      [](int i) {
                          return i % 2
                              ? QByteArray("\"\"")
                              : "\"<sdn_reference xlink:href=\\\"https://cdi/" + QByteArray::number(i / 2) + "\\\"/>\"";
                      })
            + " ;\n";
        t += "\tLONGITUDE = "
            + numbers(metaCount,
                      [this](int i) { return i == unplaced ? QByteArray("-99999") : QByteArray::number(5 + 0.5 * i); })
            + " ;\n";
        t += "\tLATITUDE = " + numbers(metaCount, [](int i) { return QByteArray::number(40 + 0.25 * i); }) + " ;\n";
        // 2451545 is the Chronological Julian Date of 2000-01-01, a day counted from midnight.
        const int times = series ? perStation * samples : metaCount;
        t += "\tTIME = " + numbers(times, [](int i) { return QByteArray::number(2451545.0 + i * 0.25, 'f', 4); })
            + " ;\n";
        const int n = perStation * samples;
        if (!series) {
            t += "\t" + zName + " = "
                + numbers(n, [this](int e) { return QByteArray::number(e % samples + 1000 * (e / samples)); }) + " ;\n";
            t += "\t" + zName + "_SEADATANET_QC = " + numbers(n, [](int) { return QByteArray("49"); }) + " ;\n";
        }
        // Element 3 is a fill and element 4 not a number.
        t += "\tTEMP = "
            + numbers(n,
                      [](int e) {
                          return e == 3 ? QByteArray("-999")
                              : e == 4  ? QByteArray("NaNf")
                                        : QByteArray::number(10 + 0.01 * e);
                      })
            + " ;\n";
        t += "\tTEMP_SEADATANET_QC = " + numbers(n, [](int e) { return QByteArray(e == 2 ? "51" : "49"); }) + " ;\n";
        t += "\tPSAL = " + numbers(n, [](int e) { return QByteArray::number(30 + e % 7); }) + " ;\n";
        t += "}\n";
        return t;
    }
};
