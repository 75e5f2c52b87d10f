/*
 * Builds Medatlas text in memory: cruiseHeader() gives the opening lines of a file and
 * stationBlock() the header and records of one Station. Fields pass through fixed(), which keeps
 * the columns in place whatever the length of the text, and parameterLine() lays out the parameter
 * lines inside a block. Both builders end their text with a newline, so a header and several
 * blocks can be joined as they are.
 */
#pragma once

// Medatlas files written in the format's fixed columns, for the reader tests.

#include <QString>
#include <QStringList>

namespace medatlas {

struct Parameter
{
    QString code;
    QString name;
    QString units; // as written, parentheses included
    QString marker; // the text after "def.="
};

struct Station
{
    QString stationNumber = "00001";
    QString typeCode = "H10";
    QString date = "01012000";
    QString time = "1200";
    QString lat = "N55 16.62";
    QString lon = "W042 28.20";
    QString depth = "  4000";
    QList<Parameter> parameters;
    QStringList extraHeaderLines; // after the parameter lines, each beginning with "*"
    QStringList records;
    // A count of 0 or more is written as it stands, so the header can disagree with the records
    // that follow.
    int recordCount = -1; // -1: the number of records
    bool closingLine = true;
};

inline QString fixed(const QString& text, int width)
{
    // The last argument also cuts longer text, so the result has exactly width characters: "TEMP1"
    // in 4 becomes "TEMP".
    return text.leftJustified(width, ' ', true);
}

inline QString parameterLine(const Parameter& p)
{
    return "*" + fixed(p.code, 4) + " " + fixed(p.name, 30) + fixed(p.units, 30) + " def.=" + p.marker;
}

inline QString stationBlock(const QString& cruiseId, const Station& s)
{
    QStringList lines;
    // A cruise id of 13 characters and a station number of 5 fill the 18 exactly; a longer id
    // pushes digits of the number out.
    lines << "*" + fixed(cruiseId + s.stationNumber, 18) + " Data Type=" + s.typeCode;
    lines << QString("*DATE=%1 TIME=%2 LAT=%3 LON=%4 DEPTH=%5 QC=1119")
                 .arg(fixed(s.date, 8), fixed(s.time, 4), fixed(s.lat, 9), fixed(s.lon, 10), fixed(s.depth, 6));
    const int records = s.recordCount < 0 ? s.records.size() : s.recordCount;
    lines << QString("*NB PARAMETERS=%1 RECORD LINES=%2")
                 .arg(s.parameters.size(), 2, 10, QChar('0'))
                 .arg(records, 5, 10, QChar('0'));
    for (const Parameter& p : s.parameters)
        lines << parameterLine(p);
    lines << "*GLOBAL PROFILE QUALITY FLAG=1";
    lines += s.extraHeaderLines;
    QStringList codes;
    for (const Parameter& p : s.parameters)
        codes << p.code;
    lines << "*" + codes.join("   ");
    lines += s.records;
    // These are the markers of profileParameters() in their order, then one flag digit for each
    // header quality flag, so the line fits stations with those three parameters.
    if (s.closingLine)
        lines << "-999.9 99.999 99.999 9999";
    return lines.join('\n') + '\n';
}

inline QString cruiseHeader(const QString& cruiseId, const QStringList& comments = {})
{
    QStringList lines;
    lines << "*" + fixed(cruiseId, 13) + " " + fixed("TEST CRUISE", 32) + " 35PK Pourquoi pas?";
    lines << "27/12/2010 25/01/2011 Gulf of Guinea";
    lines << "35 CNRS Brest";
    lines << fixed("MARSSET Tania", 40) + " Project=Deep Sea";
    lines << "Regional Archiving= FI                   Availability=P";
    lines << "Data Type=H10 n=   2 QC=Y";
    if (!comments.isEmpty()) {
        lines << "COMMENT ";
        lines += comments;
    }
    return lines.join('\n') + '\n';
}

inline const QList<Parameter>& profileParameters()
{
    static const QList<Parameter> p = {
        {"PRES", "SEA PRESSURE", "(decibar)", "-999.9"},
        {"TEMP", "SEA TEMPERATURE", "(Celsius degree)", "99.999"},
        {"PSAL", "PRACTICAL SALINITY", "(P.S.U.)", "99.999"},
    };
    return p;
}

} // namespace medatlas
