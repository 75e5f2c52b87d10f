/*
 * Builds the texts that a derived variable shows: its name and units from kind, parameters and
 * inputs, the full label joined from both, and a list of contributing codes. updateLabels treats
 * kinds with a form of their own in a switch, then the two carbonate families through range tests;
 * other kinds keep the name they have. Input names are copied into the text at the time of the
 * call, so it has to run again after an input or a parameter changes.
 */
#include "derived/RDrvdVariable.h"

#include "derived/DerivedKinds.h"

#include "collection/QELCompositeLabel.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "util/Formatting.h"
#include "util/XChoice.h"

#include <QLatin1Char>

#include <cmath>
#include <limits>

namespace {

using D = DRVDVART::VarType;

// Six significant digits, as a C "%g".
QString g(double x)
{
    return QString::number(x, 'g', 6);
}

// The number cut to an integer; numbers beyond an int keep their whole part.
QString truncated(double x)
{
    // Converting a double outside the int range is undefined, hence the test before the cast. The
    // cut goes towards zero: -12.7 gives -12. A value of 3e9 takes the next line and is written as
    // 3000000000, while NaN and infinity are written as words.
    if (std::isfinite(x) && std::fabs(x) < std::numeric_limits<int>::max())
        return QString::number(static_cast<int>(x));
    return std::isfinite(x) ? QString::number(std::trunc(x), 'f', 0) : QString::number(x);
}

QString sub(const QString& text)
{
    return toSubOrSuperscript(text, QStringLiteral("~_"));
}

// The reference pressure of a potential quantity as subscripts.
QString referenceSubscript(double pressure)
{
    return sub(truncated(pressure));
}

// An unknown code, the missing value included, adds no subscript, so the label reads plain pH.
QString phScale(int scale)
{
    switch (scale) {
    case 0:
        return sub(QStringLiteral("TOT"));
    case 1:
        return sub(QStringLiteral("SWS"));
    case 2:
        return sub(QStringLiteral("FREE"));
    default:
        return QString();
    }
}

// The name before its first bracket, which the carbonate settings replace.
QString baseName(const QString& name)
{
    // Makes repeated updates possible: the old settings in brackets are dropped before new ones
    // are appended, otherwise they would pile up. A name without a bracket is kept whole.
    const int bracket = name.indexOf(QLatin1Char('('));
    return (bracket < 0 ? name : name.left(bracket)).trimmed();
}

// Depends on the order of the enumeration; a kind inserted between these two would get the
// carbonate suffix too.
bool isAnyPairCarbonateKind(D type)
{
    return type >= D::CO2_ANYP && type <= D::TALK_ANYP;
}

} // namespace

QString RDrvdVariable::fullLabel(bool clean, bool withPrefix) const
{
    QString label = QELCompositeLabel(nameLabel(false), unitLabel(false)).label();
    if (withPrefix)
        label.prepend(QStringLiteral("drvd: "));
    // Cleaning comes last so that one pass covers name, units and prefix.
    if (clean)
        cleanString(label);
    return label;
}

void RDrvdVariable::updateLabels()
{
    // The three helpers give an empty text for an input that is not there, so a label can be built
    // while inputs are incomplete.
    const auto inputName = [this](int i) {
        const QELVariable* v = inputVar(i);
        return v ? v->nameLabel(false) : QString();
    };
    const auto inputUnits = [this](int i) {
        const QELVariable* v = inputVar(i);
        return v ? v->unitLabel(false) : QString();
    };
    const auto inputFull = [this](int i) {
        const QELVariable* v = inputVar(i);
        return v ? v->fullLabel(false, false) : QString();
    };
    // Float parameter 0 has a meaning of its own in each kind that uses it, such as the reference
    // pressure of the potential quantities.
    const double reference = fParam(0, 0.0);

    switch (kind) {
    case D::POTTEMP:
    case D::TEOS_POTTEMP: {
        QString name = kind == D::POTTEMP ? QStringLiteral("Potential Temperature (EOS80) ~$q~#")
                                          : QStringLiteral("Potential Temperature ~$q~#");
        // A surface reference goes without subscript.
        if (std::isfinite(reference) && std::trunc(reference) > 0.0)
            name += referenceSubscript(reference);
        setName(name);
        return;
    }
    // Unlike potential temperature, the density kinds show a reference of 0 as a subscript too.
    case D::POTDENSITY:
        setName(QStringLiteral("Potential Density Anomaly (EOS80) ~$s~#") + referenceSubscript(reference));
        return;
    case D::TEOS_POTDENSITY:
        setName(QStringLiteral("Potential Density Anomaly ~$s~#") + referenceSubscript(reference));
        return;
    case D::DYNHEIGHT:
        setName(QStringLiteral("Dynamic Height-%1").arg(truncated(reference)));
        return;
    case D::RATIO:
        setName(QStringLiteral("Ratio (") + inputFull(0) + QStringLiteral(" / ") + inputFull(1) + QLatin1Char(')'));
        return;
    case D::DERIVATIVE:
    case D::DERIVATIVE2: {
        const bool second = kind == D::DERIVATIVE2;
        // Input 0 is the coordinate and input 1 the quantity: Depth and Oxygen give d/d_Depth {
        // Oxygen }. Both names go in with a single arg call, so a percent sign and digit inside a
        // name are not taken for a place marker.
        setName(QLatin1String(second ? "d/d_%2~^2 { %1 }" : "d/d_%2 { %1 }").arg(inputName(1), inputName(0)));
        // The coordinate's units follow with a negative exponent, and are left out when input 0
        // has none.
        QString units = inputUnits(1);
        if (!inputUnits(0).isEmpty())
            units += QLatin1String(second ? " (%1)~^-~^2" : " (%1)~^-~^1").arg(inputUnits(0));
        setUnits(units);
        return;
    }
    case D::INTEGRAL: {
        setName(QStringLiteral("Integral_%1 { %2 } * d_%3").arg(g(reference), inputName(1), inputName(0)));
        QString units = inputUnits(1);
        if (!inputUnits(0).isEmpty())
            units += QStringLiteral(" * %1").arg(inputUnits(0));
        setUnits(units);
        return;
    }
    case D::TIME:
    case D::TIMEVAR: {
        static const char* const unitWords[] = {"years", "days", "hours"};
        // The unit indexes unitWords, and parameters 2 to 4 are year, month and day, which is why
        // five entries are needed before at() is used. Unit 1 with 1900, 1, 1 gives "days since
        // 1900-01-01"; with a bad unit or a short list the old units stay.
        const int unit = iParam(1, -1);
        if (intParams.size() < 5 || unit < 0 || unit > 2)
            return;
        setUnits(QStringLiteral("%1 since %2-%3-%4")
                     .arg(QLatin1String(unitWords[unit]))
                     .arg(intParams.at(2), 4, 10, QLatin1Char('0'))
                     .arg(intParams.at(3), 2, 10, QLatin1Char('0'))
                     .arg(intParams.at(4), 2, 10, QLatin1Char('0')));
        return;
    }
    case D::QUALITYFLAG:
        setName(QStringLiteral("QF_") + inputName(0));
        return;
    case D::SPECIFICVOLANOM:
        setName(QStringLiteral("Specific Volume Anomaly (EOS80) ~$d~#(%1,%2)").arg(g(reference), g(fParam(1, 0.0))));
        return;
    case D::INTERPOLATEDVAR:
        setName(QStringLiteral("Interpolated %1").arg(inputName(1)));
        setUnits(inputUnits(1));
        return;
    case D::DATAERRORVAR:
        setName(QStringLiteral("StandardDeviation ") + inputName(0));
        setUnits(inputUnits(0));
        return;
    case D::STRINGID: {
        const int source = iParam(0, QEL::missINT32);
        // Parameter 1 tells where the source index points: 0 means the metadata variables,
        // anything else, or no parameter, the data variables. If no variable is found the name
        // stays as it was.
        const QELVariable* v = !coll ? nullptr : iParam(1, 1) == 0 ? coll->metaVar(source) : coll->dataVar(source);
        if (v)
            setName(QStringLiteral("%1 String ID").arg(v->nameLabel(false)));
        return;
    }
    default:
        break;
    }

    if (isOlderCarbonateKind(kind)) {
        const double p = fParam(0, QEL::missDOUBLE);
        const double t = fParam(1, QEL::missDOUBLE);
        QString suffix = QStringLiteral("(P");
        if (p != QEL::missDOUBLE)
            suffix += QLatin1Char('=') + g(p);
        suffix += QLatin1Char(',');
        // XCHOICE1 stands for potential temperature and shows its symbol instead of a number. A
        // pressure of 0 with that choice gives "(P=0,~$Q~#,ALK,DIC)".
        suffix += t != XCHOICE1 ? QStringLiteral("T") : QStringLiteral("~$Q~#");
        if (t != QEL::missDOUBLE && t != XCHOICE1)
            suffix += QLatin1Char('=') + g(t);
        suffix += QStringLiteral(",ALK,DIC)");
        // The pH name is rebuilt from scratch because its scale subscript stands before the
        // bracket, where baseName would keep the old one.
        if (kind == D::PH_TCO2TALK)
            setName(QStringLiteral("pH") + phScale(iParam(1, QEL::missINT32)) + QLatin1Char(' ') + suffix);
        else
            setName(baseName(nameLabel(false)) + suffix);
        return;
    }
    if (isAnyPairCarbonateKind(kind)) {
        // Parameters 2 and 3 are the output conditions; the input conditions in 0 and 1 do not
        // appear in the label.
        const double p = fParam(2, XCHOICE0);
        const double t = fParam(3, XCHOICE0);
        QString suffix = QStringLiteral("(P");
        // Variable numbers are shown counting from 1, so id 4 reads =var5.
        if (p == XCHOICE1)
            suffix += QStringLiteral("=var") + QString::number(inputVarID(9) + 1);
        else if (p != XCHOICE0)
            suffix += QLatin1Char('=') + g(p);
        suffix += QStringLiteral(",T");
        // The codes differ from those of pressure: here XCHOICE1 is potential temperature and
        // XCHOICE2 points to a variable.
        if (t == XCHOICE1)
            suffix += QStringLiteral("~$Q~#");
        else if (t == XCHOICE2)
            suffix += QStringLiteral("=var") + QString::number(inputVarID(10) + 1);
        else if (t != XCHOICE0)
            suffix += QLatin1Char('=') + g(t);
        // A pair code beyond the table (a damaged view) names no pair.
        const int pair = iParam(1, QEL::missINT32);
        suffix += QLatin1Char(',');
        if (pair >= 0 && pair < ocsInputTypeCount)
            suffix += QLatin1String(ocsInputInfo[pair].label);
        suffix += QLatin1Char(')');
        if (kind == D::PH_ANYP)
            setName(QStringLiteral("pH") + phScale(iParam(4, QEL::missINT32)) + QLatin1Char(' ') + suffix);
        else
            setName(baseName(nameLabel(false)) + suffix);
    }
}

QString RDrvdVariable::p35ContributorP01Codes(RStation* station) const
{
    const QStringList own = codeListFromCommentLabel();
    if (kind != D::SDNAGGREGATEDVAR || own.isEmpty())
        return QString();
    QStringList contributors;
    // An input counts as a contributor only if its id is valid, the station holds data of it and
    // it carries a code; of several codes the first is taken. With a null station the brackets
    // stay empty.
    for (int id : inputIds) {
        const QELVariable* v = coll && id >= 0 ? coll->dataVar(id) : nullptr;
        if (!v || !station || station->dataCount(v) <= 0)
            continue;
        const QStringList codes = v->codeListFromCommentLabel();
        if (!codes.isEmpty())
            contributors.append(codes.first());
    }
    return QStringLiteral("%1 = [ %2 ]").arg(own.first(), contributors.join(QStringLiteral(" | ")));
}
