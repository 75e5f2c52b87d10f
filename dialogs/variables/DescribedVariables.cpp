/*
 * Turns the variable list of a description file into records from which new variables can be made.
 * The reader picks the group and the count by the meta flag, walks the numbered keys and hands
 * each entry's text to the parser. An entry with an unknown type still joins the list, marked
 * unreadable, so callers must look at that flag before calling newVariable().
 */
#include "dialogs/variables/DescribedVariables.h"

#include "util/RConfig.h"

#include <QSet>
#include <QStringList>

namespace {

const int maxEntries = 9999;

} // namespace

QELVariable* DescribedVariable::newVariable() const
{
    auto* v = new QELVariable(name, units, comment, decimals, scheme, varType, valueType, byteSize);
    v->setVarID(-1);
    return v;
}

DescribedVariable describedVariable(const QString& entry, bool meta)
{
    const QStringList fields = entry.split(QLatin1Char(';'));
    DescribedVariable d;
    d.name = fields.value(0);
    d.units = fields.value(1);
    d.varType = meta ? QELVariable::METABASIC : QELVariable::BASIC;
    // The result is ignored on purpose: an unknown name leaves the default set just above.
    QEL::lookUpEnum(fields.value(7).trimmed(), d.varType);
    const QString valueType = fields.value(2).trimmed();
    const QString scheme = fields.value(6).trimmed();
    if ((!valueType.isEmpty() && !QEL::lookUpEnum(valueType, d.valueType))
        || (!scheme.isEmpty() && !QEL::lookUpEnum(scheme, d.scheme)))
        return d;
    // Text that is no number gives 0, not the struct's default.
    d.byteSize = fields.value(3).trimmed().toInt();
    d.decimals = fields.value(4).trimmed().toInt();
    // The split also cut the comment, so its pieces are joined again: "a;b" arrives as fields 8
    // and 9.
    d.comment = fields.mid(8).join(QLatin1Char(';'));
    d.readable = true;
    return d;
}

QList<DescribedVariable> describedVariables(const QString& path, bool meta)
{
    RConfig config(path, "UTF-8", QStringLiteral("General"));
    // A missing count gives -1, and the loop below does not run.
    const int count
        = config.getIntEntry(meta ? QStringLiteral("NumberOfMetaVariables") : QStringLiteral("NumberOfVariables"), -1);
    config.setGroup(meta ? QStringLiteral("Meta Variables") : QStringLiteral("Variables"));
    QList<DescribedVariable> out;
    const QStringList keys = config.groupEntryKeys();
    const QSet<QString> present(keys.cbegin(), keys.cend());
    // Keys have four digits: a damaged count cannot run on past them. An absent entry describes
    // nothing and is not offered.
    for (int k = 1; k <= qMin(count, maxEntries); ++k) {
        const QString key = QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'));
        if (present.contains(key))
            out.append(describedVariable(config.getEntry(key), meta));
    }
    return out;
}
