#include "ui/ComboBoxSetup.h"

#include "drawing/RColorScale.h"
#include "drawing/RWindow.h"
#include "util/XChoice.h"

#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMetaEnum>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// The box's item of the current value among the items from first on, else item 0.
template <typename T> void selectValue(QComboBox* box, const QList<T>& values, T current, int first = 0)
{
    const int i = values.indexOf(current);
    box->setCurrentIndex(i >= 0 ? first + i : 0);
}

template <typename T> struct Choice
{
    const char* text;
    T value;
};

template <typename T, std::size_t N>
QList<T> appendChoices(QComboBox* box, const Choice<T> (&choices)[N], T current)
{
    const int first = box->count();
    QList<T> values;
    for (const Choice<T>& choice : choices) {
        box->addItem(QLatin1String(choice.text));
        values << choice.value;
    }
    selectValue(box, values, current, first);
    return values;
}

template <typename T, std::size_t N>
QList<T> setupChoices(QComboBox* box, const Choice<T> (&choices)[N], T current)
{
    box->clear();
    return appendChoices(box, choices, current);
}

// Appends the enumerator names of the meta-enum in declaration order, negative values and those
// excluded skipped.
template <typename T> QList<T> appendEnumerators(QComboBox* box, T current, const QList<T>& excluded = QList<T>())
{
    const QMetaEnum meta = QMetaEnum::fromType<T>();
    const int first = box->count();
    QList<T> values;
    for (int i = 0; i < meta.keyCount(); ++i) {
        const T value = T(meta.value(i));
        if (meta.value(i) < 0 || excluded.contains(value))
            continue;
        box->addItem(QLatin1String(meta.key(i)));
        values << value;
    }
    selectValue(box, values, current, first);
    return values;
}

// Two-digit numbers from..to, value brought into that range and selected.
void setupNumbers(QComboBox* box, int from, int to, int value)
{
    box->clear();
    for (int i = from; i <= to; ++i)
        box->addItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    box->setCurrentIndex(std::clamp(value, from, to) - from);
}

void setCurrentOrFirst(QComboBox* box, int index)
{
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
}

// Optionally "(none)", then the names up to the first null one.
void setupNamed(QComboBox* box, int withNone, int index, QString (*name)(quint8))
{
    box->clear();
    if (withNone)
        box->addItem(QStringLiteral("(none)"));
    for (quint8 code = 0; !name(code).isNull(); ++code)
        box->addItem(name(code));
    setCurrentOrFirst(box, index);
}

// The choices, the last one's text replaced by a value that is none of them.
QList<double> setupValueChoices(QComboBox* box, const QStringList& texts, const QList<double>& values,
                                double value)
{
    box->clear();
    box->addItems(texts);
    const int i = values.indexOf(value);
    if (i >= 0) {
        box->setCurrentIndex(i);
    } else {
        box->setItemText(box->count() - 1, QString::number(value, 'g', 6));
        box->setCurrentIndex(box->count() - 1);
    }
    return values;
}

QIcon colorSwatch(const QColor& color, int width)
{
    QPixmap picture(width, width);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    // The one-pixel black frame stays.
    painter.fillRect(QRect(1, 1, width - 2, width - 2), color);
    painter.end();
    return QIcon(picture);
}

} // namespace

QList<int> setupColorCB(QComboBox* box, const RColorScale* colorScale, int first, int last, int withNone,
                        int withAutomatic, int numbered, int currentId)
{
    box->clear();
    QList<int> ids;
    if (withAutomatic) {
        box->addItem(QStringLiteral("(automatic)"));
        ids << -2;
    }
    if (withNone) {
        box->addItem(QStringLiteral("(none)"));
        ids << -1;
    }
    const int width = box->iconSize().width();
    for (int position = std::max(first, 0); position <= last && position < RColorScale::maxColors; ++position) {
        const QString text = numbered ? QString::number(position) : QString();
        if (colorScale)
            box->addItem(colorSwatch(colorScale->colors[position], width), text);
        else
            box->addItem(text);
        ids << position;
    }
    selectValue(box, ids, currentId);
    return ids;
}

QList<QELCollection::DataField> setupDataFieldCB(QComboBox* box, QELCollection::DataField current)
{
    return appendEnumerators(box, current);
}

QList<QELCollection::DataType> setupDataTypeCB(QComboBox* box, QELCollection::DataType current)
{
    return appendEnumerators(box, current);
}

QList<QELQualityFlagSet::QFSetID> setupQFSchemaCB(QComboBox* box, QELQualityFlagSet::QFSetID current)
{
    return appendEnumerators(box, current);
}

QList<QELVariable::ValueType> setupValueTypeCB(QComboBox* box, QELVariable::ValueType current)
{
    return appendEnumerators(box, current, {QELVariable::NCSTRING, QELVariable::UNKNOWN});
}

void setupDayCB(QComboBox* box, int day)
{
    setupNumbers(box, 1, 31, day);
}

void setupHourCB(QComboBox* box, int hour)
{
    setupNumbers(box, 0, 23, hour);
}

void setupMinuteCB(QComboBox* box, int minute)
{
    setupNumbers(box, 0, 59, minute);
}

void setupMonthCB(QComboBox* box, int month, bool shortNames)
{
    box->clear();
    const QLocale c = QLocale::c();
    for (int i = 1; i <= 12; ++i)
        box->addItem(c.monthName(i, shortNames ? QLocale::ShortFormat : QLocale::LongFormat));
    box->setCurrentIndex(std::clamp(month, 1, 12) - 1);
}

void setupGOCoordCB(QComboBox* box, int windowIndex, int coordinates)
{
    box->clear();
    box->addItem(QStringLiteral("Canvas"));
    if (windowIndex >= 0)
        box->addItem(windowIndex == 0 ? QStringLiteral("Map") : QStringLiteral("Window %1").arg(windowIndex));
    box->setCurrentIndex(windowIndex >= 0 && coordinates >= 0 ? 1 : 0);
}

void setupGOOwnerCB(QComboBox* box, int owner, int windowCount)
{
    box->clear();
    box->addItem(QStringLiteral("Canvas"));
    box->addItem(QStringLiteral("Map"));
    for (int i = 1; i <= windowCount; ++i)
        box->addItem(QStringLiteral("Window %1").arg(i));
    setCurrentOrFirst(box, owner + 1);
}

void setupHighlightCB(QComboBox* box, int style)
{
    box->clear();
    box->addItems({QStringLiteral("curve"), QStringLiteral("dots"), QStringLiteral("curve and dots"),
                   QStringLiteral("(none)")});
    setCurrentOrFirst(box, style);
}

void setupLineStyleCB(QComboBox* box, int withNone, int index)
{
    setupNamed(box, withNone, index, &RWindow::nameLineStyle);
}

void setupLineWidthCB(QComboBox* box, int withNone, int index)
{
    setupNamed(box, withNone, index, &RWindow::nameLineWidth);
}

void setupSymbolCB(QComboBox* box, int withNone, int index)
{
    setupNamed(box, withNone, index, &RWindow::nameSymbol);
}

QList<RPathTerminalType> setupTerminalTypeCB(QComboBox* box, RPathTerminalType current)
{
    static const Choice<RPathTerminalType> choices[] = {
        {"(none)", tmNone}, {"arrow head", tmArrowHead}, {"filled dot", tmFilledDot}, {"open dot", tmOpenDot},
        {"bar", tmBar}};
    return appendChoices(box, choices, current);
}

QList<RProjector::ProjectionType> setupProjectionCB(QComboBox* box, RProjector::AxisID axis,
                                                    RProjector::ProjectionType current)
{
    const QString low = axis == RProjector::X ? QStringLiteral("left") : QStringLiteral("bottom");
    const QString high = axis == RProjector::X ? QStringLiteral("right") : QStringLiteral("top");
    const QString stretched = QStringLiteral("Stretched %1 part");
    const QString strong = QStringLiteral("Stretched %1 part (strong)");
    box->clear();
    box->addItems({QStringLiteral("Linear"), QStringLiteral("Logarithmic"), stretched.arg(low), strong.arg(low),
                   QStringLiteral("Stretched middle part"), QStringLiteral("Stretched middle part (strong)"),
                   stretched.arg(high), strong.arg(high)});
    const QList<RProjector::ProjectionType> values = {
        RProjector::Linear,         RProjector::Logarithmic,           RProjector::StretchedLow,
        RProjector::StretchedLowStrong, RProjector::StretchedMiddle,   RProjector::StretchedMiddleStrong,
        RProjector::StretchedHigh,  RProjector::StretchedHighStrong};
    selectValue(box, values, current);
    return values;
}

QList<SalinityType> setupSalinityCB(QComboBox* box, SalinityType current)
{
    static const Choice<SalinityType> choices[] = {{"Practical Salinity [psu]", PracticalSalinity},
                                                   {"Absolute Salinity [g/kg]", AbsoluteSalinity}};
    return setupChoices(box, choices, current);
}

QList<QEL::CO2EquConstants> setupOCSEquConstsCB(QComboBox* box, QEL::CO2EquConstants current)
{
    static const Choice<QEL::CO2EquConstants> choices[] = {{"Best Practices Handbook 2007", QEL::co2BestPractices2007},
                                                           {"DOE Handbook 1994", QEL::co2DOE1994},
                                                           {"Millero / Mehrbach", QEL::co2Mehrbach1973Refit1987}};
    return setupChoices(box, choices, current);
}

QList<QEL::pH_Scale> setupOCSpHScaleCB(QComboBox* box, QEL::pH_Scale current)
{
    static const Choice<QEL::pH_Scale> choices[] = {
        {"Total", QEL::pHTotal}, {"SWS", QEL::pHSeawater}, {"Free", QEL::pHFree}};
    return setupChoices(box, choices, current);
}

QList<OCSInputType> setupOCSInputCB(QComboBox* box, DRVDVART::VarType kind, OCSInputType current)
{
    using namespace DRVDVART;
    QList<OCSInputType> values;
    switch (kind) {
    case PH_TCO2TALK:
    case PCO2_TCO2TALK:
    case CO2_TCO2TALK:
    case HCO3_TCO2TALK:
    case CO3_TCO2TALK:
    case FCO2_TCO2TALK:
    case OMEGAC_TCO2TALK:
    case OMEGAA_TCO2TALK:
    case REVELLEFAC_TCO2TALK:
        values = {OCSAlkDic};
        break;
    case CO2_ANYP:
    case CO3_ANYP:
    case FCO2_ANYP:
    case HCO3_ANYP:
    case OMEGAC_ANYP:
    case OMEGAA_ANYP:
    case PCO2_ANYP:
    case PH_ANYP:
    case REVELLEFAC_ANYP:
        values = {OCSAlkDic, OCSAlkPh, OCSAlkFco2, OCSAlkPco2, OCSDicPh, OCSDicFco2, OCSDicPco2, OCSFco2Ph, OCSPco2Ph};
        break;
    case TCO2_ANYP:
        // The total carbon itself is not an input of its own computation.
        values = {OCSAlkPh, OCSAlkFco2, OCSAlkPco2, OCSFco2Ph, OCSPco2Ph};
        break;
    case TALK_ANYP:
        values = {OCSDicPh, OCSDicFco2, OCSDicPco2, OCSFco2Ph, OCSPco2Ph};
        break;
    case FCO2_PCO2:
        values = {OCSPco2};
        break;
    case PCO2_FCO2:
        values = {OCSFco2};
        break;
    default:
        break;
    }
    box->clear();
    if (values.isEmpty())
        return values;
    for (OCSInputType value : values)
        box->addItem(QLatin1String(RDrvdVariable::ocsInputInfo[value].label));
    selectValue(box, values, current);
    return values;
}

QList<double> setupOCSpressCB(QComboBox* box, double pressure)
{
    return setupValueChoices(box,
                             {QStringLiteral("In-situ pressure"), QStringLiteral("Select pressure variable"),
                              QStringLiteral("Enter your pressure value here")},
                             {XCHOICE0, XCHOICE1, XCHOICE2}, pressure);
}

QList<double> setupOCStempCB(QComboBox* box, double temperature)
{
    return setupValueChoices(box,
                             {QStringLiteral("In-situ temperature"), QStringLiteral("Potential temperature"),
                              QStringLiteral("Select temperature variable"),
                              QStringLiteral("Enter your temperature value here")},
                             {XCHOICE0, XCHOICE1, XCHOICE2, XCHOICE3}, temperature);
}

int setupPaletteCB(QComboBox* box, const QStringList& paletteFiles, const QString& currentPalette, int& defaultIndex)
{
    const QString current = currentPalette.contains(QLatin1Char('.')) ? QFileInfo(currentPalette).baseName()
                                                                       : currentPalette;
    defaultIndex = 0;
    box->clear();
    if (paletteFiles.isEmpty()) {
        box->setCurrentIndex(0);
        return 0;
    }
    int currentIndex = -1;
    for (const QString& file : paletteFiles) {
        const QString name = QFileInfo(file).baseName();
        box->addItem(name);
        if (name == current)
            currentIndex = box->count() - 1;
        if (name.toLower() == QLatin1String("qel"))
            defaultIndex = box->count() - 1;
    }
    box->setCurrentIndex(currentIndex >= 0 ? currentIndex : defaultIndex);
    return box->count();
}

QStringList paletteChoices(const QStringList& paletteFiles)
{
    for (const QString& file : paletteFiles)
        if (QFileInfo(file).baseName().compare(RColorScale::dfltPaletteName, Qt::CaseInsensitive) == 0)
            return paletteFiles;
    return QStringList(RColorScale::dfltPaletteName) + paletteFiles;
}

void keepStoredColor(QComboBox* box, QList<int>& ids, const RColorScale* colorScale, int currentId)
{
    if (currentId < 0 || ids.contains(currentId))
        return;
    const QString text = QString::number(currentId);
    if (colorScale && currentId < RColorScale::maxColors)
        box->addItem(colorSwatch(colorScale->colors[currentId], box->iconSize().width()), text);
    else
        box->addItem(text);
    ids << currentId;
    box->setCurrentIndex(box->count() - 1);
}
