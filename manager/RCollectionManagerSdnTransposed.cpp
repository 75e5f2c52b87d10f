// The SeaDataNet transposed spreadsheet: one line per sample and exported variable.

#include "manager/RCollectionManager.h"

#include "collection/QELQualityFlagSet.h"
#include "collection/QELVarPtrList.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "manager/RExportCommand.h"
#include "util/Calendar.h"
#include "util/FilePaths.h"
#include "util/QEL.h"
#include "util/RDateTime.h"
#include "util/RSaveFile.h"
#include "util/TextFiles.h"
#include "util/host/RMainWindowServices.h"

#include <QByteArray>
#include <QVector>

#include <array>
#include <memory>

namespace {

constexpr int stationColumnCount = 22;
constexpr int primaryColumn = 22;
constexpr int firstDecompositionColumn = 27;
constexpr int decompositionCount = 14;
constexpr int dateTimeColumn = 2;

const char* const headerLabels[] = {"Cruise",
                                    "Station",
                                    "yyyy-mm-ddThh:mm:ss.sss",
                                    "Longitude [degrees_east]",
                                    "Latitude [degrees_north]",
                                    "LOCAL_CDI_ID",
                                    "EDMO_code",
                                    "Bot. Depth [m]",
                                    "Instrument Info",
                                    "References",
                                    "Datum",
                                    "Water depth [m]",
                                    "Depth reference",
                                    "Minimum instrument depth [m]",
                                    "Maximum instrument depth [m]",
                                    "Instrument / gear type",
                                    "Station name",
                                    "Originator",
                                    "Project name",
                                    "EDMED references",
                                    "Access restriction",
                                    "CDI-record id",
                                    "***PRIMVAR***",
                                    "QV:SEADATANET",
                                    "Value",
                                    "QV:SEADATANET",
                                    "Units",
                                    "P01_conceptid",
                                    "P01_preflabel",
                                    "S06_preflabel",
                                    "S07_preflabel",
                                    "S27_preflabel",
                                    "S27_altlabel",
                                    "CAS no",
                                    "S02_preflabel",
                                    "S26_preflabel",
                                    "S25_preflabel",
                                    "S03_preflabel",
                                    "S04_preflabel",
                                    "S05_preflabel",
                                    "S21_preflabel"};
static_assert(sizeof(headerLabels) / sizeof(headerLabels[0]) == 41, "the transposed layout has 41 columns");

const QString timePrimaryName = QStringLiteral("time_ISO8601");

// The variable's flag characters in the SeaDataNet scheme, by stored character.
using FlagMap = std::array<char, 256>;
FlagMap seaDataNetFlags(const QELVariable* v)
{
    FlagMap map {};
    const QELQualityFlagSet scheme = v->qfSet();
    for (int c = 0; c < 256; ++c)
        map[c] = scheme.mapTo(static_cast<char>(c), QELQualityFlagSet::SEADATANET);
    return map;
}

inline char mapped(const FlagMap& map, char flag)
{
    return map[static_cast<unsigned char>(flag)];
}

// The code after the last ":" of the first comment code when that is a P01 code; else empty.
QString p01CodeOf(const QELVariable* v)
{
    const QStringList codes = v->codeListFromCommentLabel();
    if (codes.isEmpty() || !codes.first().contains(QLatin1String("SDN:P01::")))
        return QString();
    const QString& first = codes.first();
    return first.mid(first.lastIndexOf(QLatin1Char(':')) + 1);
}

} // namespace

void RCollectionManager::exportAsSdnTransposedSpreadsht()
{
    if (!current || !currView)
        return;
    RMainWindowServices* w = window();
    const QString title = QStringLiteral("Export to SDN Transposed Spreadsheet File ...");
    const QVector<int> stationIds = validStationIds();
    QELVarPtrList metaVars(current->metaVarPtrList());
    const QELVarPtrList dataVars = current->dataVarPtrList(true, true);
    QELVariable* primary = current->primaryVar();
    const int storedCount = current->dataVarCount();
    if (!primary)
        return;
    const bool timePrimary = primary->nameLabel(false) == timePrimaryName;
    std::unique_ptr<RDateTime> reference;
    if (timePrimary)
        reference = std::make_unique<RDateTime>(primary->unitLabel(false).toLocal8Bit().constData());

    // The decompositions are needed for the column map before anything is asked.
    const QString decompositionsPath = w->userDirectory() + QStringLiteral("import/P01_param_decompositions.txt");
    const QStringList decompositions = fileContents(decompositionsPath);
    if (decompositions.isEmpty()) {
        messageBox(w, title,
                   QStringLiteral("The P01 decomposition table %1 cannot be read.")
                       .arg(shortPath(decompositionsPath, 90, true)),
                   QString(), RMainWindowServices::Warning);
        return;
    }

    QString path = QStringLiteral("transposed_data_from_") + current->name() + QStringLiteral(".txt");
    if (!getFileNameDlg(w, title, 3, QStringLiteral("Spreadsheet Files (*.txt)"), current->rootDir(), path, true,
                        QString()))
        return;

    QStringList header;
    for (const char* label : headerLabels)
        header.append(QString::fromLatin1(label));
    header[primaryColumn] = timePrimary ? timePrimaryName : primary->fullLabel(true, false);

    const int slotCount = qMax(0, storedCount - 1);
    QStringList p01Codes;
    for (int k = 0; k < slotCount; ++k)
        p01Codes.append(p01CodeOf(dataVars.at(k + 1)));

    const QStringList columnLabels = decompositions.first().split(QLatin1Char('\t'));
    std::array<int, decompositionCount> columnOf {};
    for (int j = 0; j < decompositionCount; ++j)
        columnOf[j] = columnLabels.indexOf(header.at(firstDecompositionColumn + j));

    QVector<QELVariable*> slotVars(slotCount, nullptr);
    QVector<QByteArray> tails(slotCount);
    QVector<bool> slotIncomplete(slotCount, false);
    for (int line = 1; line < decompositions.size(); ++line) {
        const QString& text = decompositions.at(line);
        const QString code = text.section(QLatin1Char('\t'), 1, 1);
        if (code.isEmpty())
            continue;
        const int k = p01Codes.indexOf(code);
        if (k < 0)
            continue;
        const QStringList fields = text.split(QLatin1Char('\t'));
        QString tail = dataVars.at(k + 1)->unitLabel(true);
        bool incomplete = false;
        for (int j = 0; j < decompositionCount; ++j) {
            tail += QLatin1Char('\t');
            if (columnOf[j] >= 0 && columnOf[j] < fields.size())
                tail += fields.at(columnOf[j]);
            else
                incomplete = true;
        }
        tail += QLatin1Char('\n');
        slotVars[k] = dataVars.at(k + 1);
        tails[k] = tail.toUtf8();
        slotIncomplete[k] = incomplete;
    }
    bool anyIncomplete = false;
    QVector<FlagMap> slotFlags(slotCount);
    for (int k = 0; k < slotCount; ++k) {
        if (!slotVars.at(k))
            continue;
        slotFlags[k] = seaDataNetFlags(slotVars.at(k));
        anyIncomplete = anyIncomplete || slotIncomplete.at(k);
    }
    const FlagMap primaryFlags = seaDataNetFlags(primary);

    std::array<QELVariable*, stationColumnCount> columnVars {};
    for (int c = 0; c < stationColumnCount; ++c)
        columnVars[c]
            = c == dateTimeColumn ? nullptr : metaVars.var(QString::fromLatin1(headerLabels[c]), Qt::CaseInsensitive);

    // Written beside the target and put in its place only when complete.
    RSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        RExportCommand::reportFailed(w, title, QEL::FileOpenErr, path, file.failureReason());
        return;
    }
    const QByteArray headerLine = (header.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
    bool written = file.write(headerLine) == headerLine.size();

    RStation station(current, 10000);
    QByteArray out;
    QByteArray prefix;
    for (int id : stationIds) {
        if (!written)
            break;
        if (station.readData(id) != QEL::NoErr)
            continue;
        QStringList columns;
        for (int c = 0; c < stationColumnCount; ++c) {
            if (c == dateTimeColumn)
                columns.append(station.metaStringIsoDateTime());
            else
                columns.append(columnVars[c] ? station.metaStringValue(columnVars[c], nullptr, -1) : QString());
        }
        const QByteArray stationText = columns.join(QLatin1Char('\t')).toUtf8();
        out.clear();
        const int samples = station.sampleCount();
        for (int i = 0; i < samples; ++i) {
            char flag = '0';
            QString primaryText;
            if (timePrimary) {
                const double value = station.value(primary, i, &flag, false);
                int year, month, day, hour, minute;
                double seconds;
                if (value != QEL::missDOUBLE
                    && convertDate(value, CnvYearsSince, reference.get(), year, month, day, hour, minute, seconds)) {
                    roundToWholeSecond(year, month, day, hour, minute, seconds);
                    primaryText = QStringLiteral("%1T%2").arg(dateString(QEL::IsoDate, year, month, day),
                                                              timeString(QEL::IsoTime, hour, minute, seconds));
                }
            } else {
                primaryText = station.stringValue(primary, i, &flag, -1, false);
            }
            prefix = stationText;
            prefix += '\t';
            prefix += primaryText.toUtf8();
            prefix += '\t';
            prefix += mapped(primaryFlags, flag);
            for (int k = 0; k < slotCount; ++k) {
                QELVariable* v = slotVars.at(k);
                if (!v)
                    continue;
                char valueFlag = '0';
                const QString value = station.stringValue(v, i, &valueFlag, -1, false);
                if (value.isEmpty())
                    continue;
                out += prefix;
                out += '\t';
                out += value.toUtf8();
                out += '\t';
                out += mapped(slotFlags.at(k), valueFlag);
                out += '\t';
                out += tails.at(k);
            }
        }
        // A refused write ends the export: the rest would be refused as well.
        written = file.write(out) == out.size();
    }
    if (!written || !file.commit()) {
        RExportCommand::reportFailed(w, title, QEL::FileWriteErr, path, file.failureReason());
        return;
    }
    messageBox(w, title, QStringLiteral("%1 station(s) exported from collection.").arg(stationIds.size()),
               shortPath(path, 90, true), RMainWindowServices::Information);
    if (anyIncomplete)
        messageBox(w, title, QStringLiteral("Some P01 decompositions are incomplete."), QString(),
                   RMainWindowServices::Warning);
}
