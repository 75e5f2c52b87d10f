/*
 * Keeps a table of unit conversions in four parallel lists, where one index addresses the same row
 * in each, and answers look-ups by scanning it from the front. Rows enter through append, which
 * load calls once for each usable line of a file. conversionSpecs needs the complete unit pair,
 * while preferredUnitCodeFor starts from the source unit and finds a target. Because both take the
 * first qualifying row, the order of appending decides between competing rows.
 */
#include "manager/P06Converter.h"

#include "util/QEL.h"

#include <QFile>
#include <QTextStream>

#include <cmath>

namespace {

const QString anyParam = QStringLiteral("ANY");

double numberOrMissing(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : QEL::missDOUBLE;
}

} // namespace

P06Converter::P06Converter(const QString& path)
{
    load(path);
}

int P06Converter::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QString line;
    while (in.readLineInto(&line)) {
        if (line.startsWith(QLatin1String("//")) || line.startsWith(QLatin1String("P35 PARAMETER CODE")))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 5 || fields.at(0).isEmpty())
            continue;
        append(fields.at(0).simplified(), fields.at(1).simplified(), fields.at(2).simplified(),
               numberOrMissing(fields.at(3)), numberOrMissing(fields.at(4)));
    }
    return size();
}

int P06Converter::append(const QString& paramCode, const QString& fromUnit, const QString& toUnit, double factor,
                         double offset)
{
    paramCodes.append(paramCode);
    unitKeys.append(fromUnit + QLatin1Char(' ') + toUnit);
    factors.append(factor);
    offsets.append(offset);
    return size();
}

bool P06Converter::conversionSpecs(const QString& paramCode, const QString& fromUnit, const QString& toUnit,
                                   double& factor, double& offset) const
{
    if (fromUnit == toUnit) {
        factor = 1.0;
        offset = 0.0;
        return true;
    }
    const QString key = fromUnit + QLatin1Char(' ') + toUnit;
    for (int i = 0; i < unitKeys.size(); ++i) {
        if (unitKeys.at(i) != key)
            continue;
        const QString& code = paramCodes.at(i);
        if (code == anyParam || code == paramCode) {
            factor = factors.at(i);
            offset = offsets.at(i);
            return true;
        }
    }
    return false;
}

QString P06Converter::preferredUnitCodeFor(const QString& paramCode, const QString& fromUnit) const
{
    int found = -1;
    // A hit here ends the loop and also keeps the "ANY" pass below from starting, so a row of the
    // parameter itself wins even when an "ANY" row precedes it.
    for (int i = 0; i < paramCodes.size() && found < 0; ++i)
        if (paramCodes.at(i) == paramCode && unitKeys.at(i).startsWith(fromUnit))
            found = i;
    for (int i = 0; i < paramCodes.size() && found < 0; ++i)
        if (paramCodes.at(i) == anyParam && unitKeys.at(i).startsWith(fromUnit))
            found = i;
    if (found < 0)
        return QString();
    const QString& key = unitKeys.at(found);
    // For the key "AAAA BBBB" the blank is at 4, and mid(5) gives "BBBB".
    return key.mid(key.indexOf(QLatin1Char(' ')) + 1);
}
