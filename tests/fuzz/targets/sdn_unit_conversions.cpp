// SeaDataNet unit-conversion tables ("sdn_unit_conversions.txt"), loaded twice and asked for the
// conversions and preferred units of every row's codes.
#include "FuzzTarget.h"

#include "manager/P06Converter.h"

#include <QFile>
#include <QStringList>

QUELARA_FUZZ_TARGET(sdn_unit_conversions)
{
    fuzz::Scratch scratch;
    const QString path = scratch.write(QStringLiteral("sdn_unit_conversions.txt"), input);
    P06Converter table;
    if (table.load(path) == 0)
        return;
    table.load(path);
    // The codes the file names, as the exports ask for them.
    const QStringList lines = QString::fromUtf8(input).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size() && i < 200; ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char('\t'));
        const QString param = fields.value(0).simplified();
        const QString from = fields.value(1).simplified();
        const QString to = fields.value(2).simplified();
        double factor = 0;
        double offset = 0;
        table.conversionSpecs(param, from, to, factor, offset);
        table.conversionSpecs(QStringLiteral("ANY"), to, from, factor, offset);
        table.preferredUnitCodeFor(param, from);
        table.preferredUnitCodeFor(param, QString());
    }
}
