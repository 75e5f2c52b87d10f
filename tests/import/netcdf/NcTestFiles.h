#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// netCDF fixtures written as CDL text and turned into files by ncgen at test time.

// The netCDF file made from cdl in dir as name + ".nc"; empty (and a test failure) when ncgen
// refuses it. kind is ncgen's -k: "nc4" for the unsigned and 64-bit types, "classic" otherwise.
inline QString ncgenFile(const QString& dir, const QString& name, const QByteArray& cdl,
                         const QString& kind = QStringLiteral("nc4"))
{
    const QString cdlPath = QDir(dir).filePath(name + ".cdl");
    const QString ncPath = QDir(dir).filePath(name + ".nc");
    QFile f(cdlPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(cdl) != cdl.size()) {
        ADD_FAILURE() << "cannot write " << cdlPath.toStdString();
        return QString();
    }
    f.close();
    QProcess ncgen;
    ncgen.setProcessChannelMode(QProcess::MergedChannels);
    ncgen.start(QStringLiteral("ncgen"), {"-k", kind, "-o", ncPath, cdlPath});
    if (!ncgen.waitForFinished(60000) || ncgen.exitStatus() != QProcess::NormalExit || ncgen.exitCode() != 0) {
        ADD_FAILURE() << "ncgen failed on " << name.toStdString() << ": " << ncgen.readAll().toStdString();
        return QString();
    }
    return ncPath;
}

// The output of ncdump with the arguments; empty (and a test failure) when it fails.
inline QString ncdumpText(const QStringList& arguments)
{
    QProcess ncdump;
    ncdump.start(QStringLiteral("ncdump"), arguments);
    if (!ncdump.waitForFinished(60000) || ncdump.exitStatus() != QProcess::NormalExit || ncdump.exitCode() != 0) {
        ADD_FAILURE() << "ncdump failed: " << ncdump.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(ncdump.readAllStandardOutput());
}

// The names of the root group's variables that "ncdump -h" lists.
inline QSet<QString> ncdumpVariableNames(const QString& path)
{
    QSet<QString> names;
    const QString header = ncdumpText({"-h", path});
    const int start = header.indexOf(QLatin1String("\nvariables:\n"));
    const int end = header.indexOf(QRegularExpression("\n(// global attributes:|group:|\\})"), start);
    if (start < 0)
        return names;
    const QStringList lines = header.mid(start, end < 0 ? -1 : end - start).split(QLatin1Char('\n'));
    // A declaration has one tab before its type; attributes have two.
    static const QRegularExpression declaration("^\\t(?!\\t)\\S+ ([^\\s(]+)( ;|\\()");
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = declaration.match(line);
        if (m.hasMatch())
            names.insert(m.captured(1));
    }
    return names;
}
